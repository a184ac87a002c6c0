/*
 * Runs the real update window against a small local HTTP server and saves one picture after the
 * check and one during the download. The server, the network manager, the prompts and the launcher
 * are locals of one function, and the window is handed references to them, so that function waits
 * up to five seconds for the window to delete itself before it returns. Server and window share
 * one thread, so requests are answered only while an event loop runs.
 */
#include "ui/update_window_tour.h"

#include "ui/update_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Answers no to a confirmation and shows nothing, so no modal box can hold up the run.
struct QuietPrompts : UserPrompts {
    void ShowMessage(const QString&, const QString&, MessageIcon) override {}
    bool Confirm(const QString&, const QString&) override { return false; }
    void ShowBalloon(const QString&, const QString&, int) override {}
    void HideBalloon() override {}
    void FocusControl(const QString&) override {}
};

struct NoLauncher : ProcessLauncher {
    bool StartProgram(const QString&) override { return false; }
    bool StartHiddenScript(const QString&, ScriptKind) override { return false; }
};

// Answers the list, and for the archive announces 4 MB but sends only the first part.
void Serve(QTcpServer& server) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &server] {
                // Peeking leaves the bytes in the socket, so a request that arrives in pieces is
                // looked at again from its start until the blank line after its headers is there.
                const QByteArray request = socket->peek(4096);
                if (!request.contains("\r\n\r\n"))
                    return;
                socket->readAll();
                if (request.startsWith("GET /list")) {
                    const QByteArray body =
                        "2.30\r\nhttp://127.0.0.1:" + QByteArray::number(server.serverPort()) +
                        "/update.zip\r\n" +
                        u"2.30 版更新内容：\r\n1. 新增 5 个城市的暴雨强度公式\r\n"
                        "2. 修正梯形明沟水深的计算\r\n3. 计算书增加管段示意图\r\n"
                        "4. 升级包经数字签名校验后才安装\r\n@@@@"_s.toUtf8();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                } else {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\n\r\n");
                    auto* pace = new QTimer(socket);
                    // 24 chunks of 64 KB every 20 ms make 1.5 MB in about half a second; then the
                    // socket stays open and silent, well short of the announced 4 MB.
                    QObject::connect(pace, &QTimer::timeout, socket, [socket, pace] {
                        socket->write(QByteArray(64 * 1024, 'x'));
                        if (socket->property("sent").toInt() + 1 >= 24)
                            pace->stop();
                        socket->setProperty("sent", socket->property("sent").toInt() + 1);
                    });
                    pace->start(20);
                }
            });
        }
    });
}

// Returns when the condition holds or the time is up, without telling which.
void WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

void UpdateWindowScreenshots(QWidget* parent, const QString& dir) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return;
    Serve(server);
    QTemporaryDir app;
    QNetworkAccessManager network;
    QuietPrompts prompts;
    NoLauncher launcher;
    UpdateEnvironment env;
    env.appDir = app.path() + u'/';
    env.settings = DefaultNetworkSettings();
    env.settings.updateListAddress = u"http://127.0.0.1:%1/list"_s.arg(server.serverPort());
    env.programVersion = u"2.29"_s;

    // It deletes itself once closed.
    QPointer<TFormUpdate> window = new TFormUpdate(env, network, prompts, launcher, parent);
    window->Start();
    auto* memo = window->findChild<QPlainTextEdit*>(u"Memo_WhatNew"_s);
    WaitUntil([&] { return memo->toPlainText() != u"正在检查更新……"_s; }, 5000);
    QApplication::processEvents();
    window->grab().save(QDir(dir).filePath(u"update-check.png"_s));

    // The download stalls after its first part: grab it, then 取消.
    QObject::connect(&window->Model(), &UpdateModel::changed, window, [&window, dir] {
        if (window->Model().progressPosition() < 1024 * 1024)
            return;
        // The 300 ms leave room for the eight chunks between 1 MB and 1.5 MB, about 160 ms at that
        // pace. The window is the context object, so shots still pending when it is deleted do not
        // run.
        QTimer::singleShot(300, window, [&window, dir] {
            window->grab().save(QDir(dir).filePath(u"update-download.png"_s));
            window->reject();
        });
    });
    // The click calls Upgrade directly and returns only after it has ended, so the handler above
    // must be connected first.
    window->findChild<QPushButton*>(u"Button_OK"_s)->click();
    WaitUntil([&] { return window.isNull(); }, 5000);
}
