/*
 * Pictures the update window while it talks to a small HTTP server on the local machine.
 * UpdateWindowShots points the update list at that server, triggers the menu entry, waits for the
 * upgrade button, and then starts a download that stalls and is cancelled. Server and window share
 * one thread, so a request is answered only while some event loop runs, which is why the waiting
 * is done by processing events and not by sleeping.
 */
#include "update_shots.h"

#include "shooter.h"
#include "ui/main_window.h"
#include "ui/online_services.h"
#include "ui/update_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Reports each launch as failed and starts nothing, so no installer or script can run from the
// tour.
struct NoLauncher : ProcessLauncher {
    bool StartProgram(const QString&) override { return false; }
    bool StartHiddenScript(const QString&, ScriptKind) override { return false; }
};

// The version after the running one, so that the window always has something to offer.
QString NextVersion(const QString& version) {
    // The part after the first point is counted up and padded to its old width: "1.05" becomes
    // "1.06" and "1.09" becomes "1.10". Without a point, "7" becomes "8". What follows the first
    // point must be a plain number.
    const qsizetype point = version.indexOf(u'.');
    if (point < 0)
        return QString::number(version.toInt() + 1);
    const QString minor = version.mid(point + 1);
    return version.left(point) + u'.' +
           QString::number(minor.toInt() + 1).rightJustified(minor.size(), u'0');
}

// Answers the list, and for the archive announces 4 MB but sends only the first 1.5 MB.
void Serve(QTcpServer& server, const QString& version) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, version] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &server, version] {
                // Peeking leaves the bytes in the socket, so a request that arrives in pieces is
                // examined from its start again at the next readyRead, until the blank line that
                // ends its header is there.
                const QByteArray request = socket->peek(4096);
                if (!request.contains("\r\n\r\n"))
                    return;
                socket->readAll();
                if (request.startsWith("GET /list")) {
                    const QByteArray body =
                        (version +
                         u"\r\nhttp://127.0.0.1:%1/update.zip\r\n"_s.arg(server.serverPort()) +
                         version +
                         u" 版更新内容：\r\n1. 新增 5 个城市的暴雨强度公式\r\n"
                         "2. 修正梯形明沟水深的计算\r\n3. 计算书增加管段示意图\r\n"
                         "4. 升级包经数字签名校验后才安装\r\n@@@@"_s)
                            .toUtf8();
                    // The length is taken after the conversion to UTF-8, since it counts bytes and
                    // a Chinese character takes three.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                } else {
                    // The length announced is 4 x 1024 x 1024 bytes, but 24 blocks of 64 KiB make
                    // only 1.5 MiB. The connection stays open, so the client goes on waiting for
                    // the rest.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\n\r\n");
                    auto* pace = new QTimer(socket);
                    QObject::connect(pace, &QTimer::timeout, socket, [socket, pace] {
                        socket->write(QByteArray(64 * 1024, 'x'));
                        // The count lives in a property of the socket, so each download has its
                        // own; an unset property reads as 0.
                        const int sent = socket->property("sent").toInt() + 1;
                        socket->setProperty("sent", sent);
                        if (sent >= 24)
                            pace->stop();
                    });
                    pace->start(20);
                }
            });
        }
    });
}

// Processes events until done() holds or the time is up. The condition is asked once more at the
// end, so one that came true in the last pass still counts.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

void UpdateWindowShots(TFormStormCalc& window, Shooter& shooter) {
    QTcpServer server;
    // Without a port number the system picks a free one, which serverPort() then supplies for the
    // addresses.
    if (!server.listen(QHostAddress::LocalHost)) {
        shooter.Fail(u"update: no local server: "_s + server.errorString());
        return;
    }
    OnlineServices& online = window.Online();
    const NetworkSettings kept = online.Settings();
    NetworkSettings settings = kept;
    settings.updateListAddress = u"http://127.0.0.1:%1/list"_s.arg(server.serverPort());
    online.SetSettings(settings);
    // Nothing of a download that never completes is ever started; it outlives the window.
    static NoLauncher launcher;
    online.SetProcessLauncher(&launcher);
    Serve(server, NextVersion(online.UpdateSetup().programVersion));

    auto* menu = window.findChild<QAction*>(u"Menu_Update"_s);
    if (!menu) {
        shooter.Fail(u"update: no menu entry Menu_Update"_s);
        return;
    }
    menu->trigger();
    // The pointer turns null if the dialog is deleted while events run, so the waits below test it
    // before they touch the dialog or its button.
    QPointer<TFormUpdate> dialog = online.UpdateWindow();
    auto* memo = dialog ? dialog->findChild<QPlainTextEdit*>(u"Memo_WhatNew"_s) : nullptr;
    auto* upgrade = dialog ? dialog->findChild<QPushButton*>(u"Button_OK"_s) : nullptr;
    if (!memo || !upgrade || !WaitUntil([&] { return !dialog || upgrade->isEnabled(); }, 5000) ||
        !dialog) {
        shooter.Fail(u"update-check: the update window found no newer version"_s);
        if (dialog)
            dialog->reject();
    } else {
        shooter.Shot(dialog, u"update-check"_s);
        // The download stalls after its first part: grab it, then 取消.
        QObject::connect(&dialog->Model(), &UpdateModel::changed, dialog, [&dialog, &shooter] {
            // The mark of 1 MiB is reached after 16 of the 24 blocks, so the stalled download is
            // sure to pass it. The signal comes many times, and the property lets only the first
            // one past the mark arrange a picture.
            if (dialog->Model().progressPosition() < 1024 * 1024 ||
                dialog->property("shot").toBool())
                return;
            dialog->setProperty("shot", true);
            // The remaining 8 blocks take about 160 ms at 20 ms each, so after 300 ms the progress
            // has come to rest. Rejecting the dialog then ends the wait below.
            QTimer::singleShot(300, dialog, [&dialog, &shooter] {
                shooter.Shot(dialog, u"update-download"_s);
                dialog->reject();
            });
        });
        upgrade->click();
        if (!WaitUntil([&] { return !dialog || !dialog->isVisible(); }, 5000))
            shooter.Fail(u"update-download: the update window did not close"_s);
    }
    online.SetSettings(kept);
}
