/*
 * Opens the update window from the menu of a real main window and compares what it shows, which
 * messages appear, which programs are started and what happens to the files in a temporary
 * application folder. The test server looks each request up in routes_ when it arrives, so a test
 * can fill or change the routes after init() has started the window, as long as it does so before
 * the transfer. Tests hold the update window in a QPointer, because closing it deletes it and the
 * null pointer is what they wait for. One key pair both signs the archives and supplies the public
 * key in the settings.
 */
#include "models/recorded_launcher.h"
#include "online/test_http_server.h"
#include "online/update_fixture.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/main_window.h"
#include "ui/online_services.h"
#include "ui/update_window.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// OpenUpdateWindow() takes any other memo text as the end of the check, so this must equal the
// window's own text exactly; otherwise the wait would end at once.
const QString kChecking = u"正在检查更新……"_s;

HttpReply Reply(const QByteArray& body, int status = 200) {
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

} // namespace

// The update window in the real main window, against a server on 127.0.0.1 and an application
// folder of the test's own. The transfers block under nested event loops, so what a person does
// during one (取消, closing) is done from timers and signals that fire inside them.
class UpdateWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every data row too, so no row sees the files or
    // recorded messages of another.
    void init();
    void cleanup();
    void checkShowsTheWindowOnlyWhenThereIsSomethingToSay_data();
    void checkShowsTheWindowOnlyWhenThereIsSomethingToSay();
    void closingDuringTheCheckLeavesNoPendingRequest_data();
    void closingDuringTheCheckLeavesNoPendingRequest();
    void withoutAnAddressTheWindowSaysWhereToSetIt();
    void upgradeInstallsASignedArchiveAndItsPicturesArriveAtTheNextStart();
    void refusedArchiveChangesNothing_data();
    void refusedArchiveChangesNothing();
    void aMessageOverTheWindowGivesTheKeyboardBackToIt();
    void cancelDuringASlowDownloadChangesNothing();

private:
    void Start();
    // Serves the list and the archive; the archive's entries are signed with keys_.
    void ServeUpdate(const QList<std::pair<QString, QByteArray>>& entries, bool sign = true);
    // 检查更新... and the end of the check; the window, or null when it closed again.
    TFormUpdate* OpenUpdateWindow();
    // Looks through all descendants by object name and type. A missing control ends the whole run
    // with its name, so callers use the result without a null check; w itself must not be null.
    template <typename T> T* In(QWidget* w, const QString& name) {
        T* child = w->findChild<T*>(name);
        if (!child)
            qFatal("no control %s", qPrintable(name));
        return child;
    }
    // Where a person's key goes: the control that has the focus.
    static void PressEscape(QWidget* w) {
        // focusWidget() is null when no child has taken the focus; the window then gets the key
        // itself.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    }
    // The click returns only after the upgrade has finished, failed or been cancelled, so tests
    // compare files and messages directly after it. Anything that must happen during the transfer
    // has to be connected before this call.
    void ClickUpgrade(TFormUpdate* w) {
        QTest::mouseClick(In<QPushButton>(w, u"Button_OK"_s), Qt::LeftButton);
    }
    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& m : prompts_.messages)
            texts.append(m.text);
        return texts;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString app_;
    // Refers to prompts_ and launcher_, which are declared below and so destroyed earlier;
    // cleanup() therefore has to reset it while they still exist.
    std::unique_ptr<TFormStormCalc> window_;
    RecordedPrompts prompts_;
    RecordedLauncher launcher_;
    std::unique_ptr<TestHttpServer> server_;
    // Maps a request target such as "/update.php" to its reply.
    QMap<QString, HttpReply> routes_;
    // Made once for the test object and shared by all its tests.
    PublisherKeys keys_ = GeneratePublisherKeys();
};

void UpdateWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseTestFolders(*dir_);
    // The trailing slash stays in the path, so the tests can append file names to app_ directly.
    app_ = dir_->filePath(u"bin/"_s);
    WriteTree(app_, {{u"raindesk"_s, "old program"}, {u"更新日志.txt"_s, "2.29"}});
    // The same test object serves all test functions, so earlier recordings have to be cleared.
    // Assigning a new value keeps the object's address.
    prompts_ = RecordedPrompts();
    launcher_ = RecordedLauncher();
    routes_.clear();
    server_ = std::make_unique<TestHttpServer>();
    server_->handler = [this](const HttpRequestSeen& request) {
        // A target without a route gets a 404 at once instead of leaving the request waiting.
        return routes_.value(QString::fromUtf8(request.target), Reply("no", 404));
    };
    Start();
}

void UpdateWindowTest::cleanup() {
    // The window goes first, while the server it may be talking to and the folder it works in
    // still exist.
    window_.reset();
    server_.reset();
    dir_.reset();
}

void UpdateWindowTest::Start() {
    // Assignment alone would create the new window before destroying the old one, and a second
    // Start() within a test would then have two main windows on the same folder.
    window_.reset();
    window_ =
        StartMainWindow(TestFileLocations(*dir_, app_), prompts_, [this](TFormStormCalc& window) {
            OnlineServices& online = window.Online();
            NetworkSettings settings = DefaultNetworkSettings();
            settings.updateListAddress = server_->Url(u"/update.php"_s);
            // The public half of the pair ServeUpdate() signs with; an archive signed by any other
            // key would not match it.
            settings.updatePublicKey = QString::fromLatin1(keys_.publicKey.toBase64());
            online.SetSettings(settings);
            online.SetProcessLauncher(&launcher_);
            UpdateEnvironment& env = online.UpdateSetup();
            // The upgrade test serves an update.ini without 更新日志.txt and expects that file to be
            // deleted, so it has to be listed as installed here.
            env.installedFiles = {u"raindesk"_s, u"更新日志.txt"_s, u"update.ini"_s};
            env.runningProgram = app_ + u"raindesk"_s;
            env.scriptKind = ScriptKind::PosixShell;
            // Must stay well above the 3000 ms limit in
            // closingDuringTheCheckLeavesNoPendingRequest(), or a time-out could pass for a prompt
            // close.
            env.readTimeoutMs = 5000;
        });
}

void UpdateWindowTest::ServeUpdate(const QList<std::pair<QString, QByteArray>>& entries,
                                   bool sign) {
    // Lies beside app_, not in it, so the archive does not show up in snapshots of the application
    // folder.
    const QString zip = dir_->filePath(u"served.zip"_s);
    const QString error = MakeArchive(zip, entries, sign ? &keys_ : nullptr);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    routes_[u"/update.zip"_s] = Reply(ReadAll(zip));
    // The list gives the version, the archive's address and the description up to @@@@. What
    // follows the marker must not reach the memo, which the upgrade test expects to be just 新版本.
    routes_[u"/update.php"_s] = Reply(
        (u"2.30\r\n"_s + server_->Url(u"/update.zip"_s) + u"\r\n新版本@@@@<html>"_s).toUtf8());
}

// Null means that the window closed by itself or that the check did not end within the default
// five seconds of qWaitFor().
TFormUpdate* UpdateWindowTest::OpenUpdateWindow() {
    window_->findChild<QAction*>(u"Menu_Update"_s)->trigger();
    QPointer<TFormUpdate> w = window_->Online().UpdateWindow();
    if (!w)
        return nullptr;
    // The check goes on after trigger() has returned, and waiting here runs the event loop it
    // needs. The window may be deleted meanwhile, so w is tested before its memo is read.
    const bool checked = QTest::qWaitFor(
        [&] { return !w || In<QPlainTextEdit>(w, u"Memo_WhatNew"_s)->toPlainText() != kChecking; });
    return checked ? w.data() : nullptr;
}

void UpdateWindowTest::checkShowsTheWindowOnlyWhenThereIsSomethingToSay_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("windowStays");
    QTest::addColumn<bool>("upgradeEnabled");
    QTest::addColumn<QString>("memoStart");
    QTest::addColumn<QString>("messageStart");
    // Version 2.3 has to rank above 2.29, which the next row treats as current: that holds for
    // decimals (2.30 > 2.29) but not for separate parts, where 3 is below 29.
    QTest::newRow("newer, LF ends, footer")
        << 200
        << QByteArray("2.3\nhttp://h/u.zip\n修正了一处错误\n"
                      "增加了城市\n@@@@<p>footer</p>")
        << true << true << u"修正了一处错误\n增加了城市"_s << QString();
    // Also covers "|" between the fields in place of line breaks.
    QTest::newRow("same version") << 200 << QByteArray("2.29|http://h/u.zip|说明@@@@") << false
                                  << false << QString() << u"已经是最新版本了"_s;
    // A failed check says why in the window, once: no message box on top.
    QTest::newRow("server error") << 500 << QByteArray("oops") << true << false
                                  << u"检查更新失败：服务器回复 HTTP 500（服务器内部错误）"_s
                                  << QString();
    // The version is newer and the address is there, yet without @@@@ the list counts as cut short
    // and no upgrade is offered.
    QTest::newRow("no marker") << 200 << QByteArray("2.30\r\nhttp://h/u.zip\r\n") << true << false
                               << u"检查更新失败：更新列表不完整"_s << QString();
}

void UpdateWindowTest::checkShowsTheWindowOnlyWhenThereIsSomethingToSay() {
    QFETCH(int, status);
    QFETCH(QByteArray, list);
    QFETCH(bool, windowStays);
    QFETCH(bool, upgradeEnabled);
    QFETCH(QString, memoStart);
    QFETCH(QString, messageStart);
    routes_[u"/update.php"_s] = Reply(list, status);
    QPointer<TFormUpdate> w = OpenUpdateWindow();
    QCOMPARE(server_->requests.size(), 1);
    QCOMPARE(server_->requests[0].headers.value("user-agent"), QByteArray("RaintallyUpdate"));
    // An empty messageStart demands that no message appeared. Otherwise value(0) gives an empty
    // text for an empty list, so a missing message fails the check instead of reading past the
    // end.
    if (messageStart.isEmpty())
        QVERIFY2(prompts_.messages.isEmpty(), qPrintable(MessageTexts().join(u'|')));
    else
        QVERIFY2(MessageTexts().value(0).startsWith(messageStart),
                 qPrintable(MessageTexts().join(u'|')));
    if (!windowStays) {
        QTRY_VERIFY(w.isNull()); // closed and gone
        return;
    }
    QVERIFY(w && w->isVisible());
    QVERIFY(w->isModal());
    QCOMPARE(w->windowTitle(), u"自动升级"_s);
    QCOMPARE(In<QPushButton>(w, u"Button_OK"_s)->isEnabled(), upgradeEnabled);
    QVERIFY2(In<QPlainTextEdit>(w, u"Memo_WhatNew"_s)->toPlainText().startsWith(memoStart),
             qPrintable(In<QPlainTextEdit>(w, u"Memo_WhatNew"_s)->toPlainText()));
    // With no check running, 取消 simply closes the window; its deletion may need another turn of
    // the event loop, hence the retrying check.
    QTest::mouseClick(In<QPushButton>(w, u"Button_Cancle"_s), Qt::LeftButton);
    QTRY_VERIFY(w.isNull());
}

void UpdateWindowTest::closingDuringTheCheckLeavesNoPendingRequest_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << u"取消"_s;
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("main window closed") << u"main window closed"_s;
}

void UpdateWindowTest::closingDuringTheCheckLeavesNoPendingRequest() {
    QFETCH(QString, how);
    // Declared before the handler, which captures it by reference and reads it when the timer
    // fires, after it has been set below.
    QPointer<TFormUpdate> w;
    // The server never answers; the person gives up while the request hangs.
    server_->handler = [&](const HttpRequestSeen&) {
        // Started by the arrival of the request, so the person's action falls into the time when
        // the window is waiting for the reply.
        QTimer::singleShot(50, window_.get(), [&] {
            if (how == u"main window closed"_s)
                window_->close();
            else if (w && how == u"Esc"_s)
                PressEscape(w);
            else if (w)
                QTest::mouseClick(In<QPushButton>(w, u"Button_Cancle"_s), Qt::LeftButton);
        });
        HttpReply hang;
        hang.silent = true;
        return hang;
    };
    QElapsedTimer clock;
    clock.start();
    window_->findChild<QAction*>(u"Menu_Update"_s)->trigger();
    w = window_->Online().UpdateWindow();
    QVERIFY(w && w->isVisible());
    // Shows that trigger() returned with the check still open; otherwise the closing below would
    // prove nothing.
    QCOMPARE(In<QPlainTextEdit>(w, u"Memo_WhatNew"_s)->toPlainText(), kChecking);
    QTRY_VERIFY(w.isNull());
    // Gone long before the read time-out (5 s) would have ended the request.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(MessageTexts().join(u'|')));
    QCOMPARE(server_->requests.size(), 1);
}

void UpdateWindowTest::withoutAnAddressTheWindowSaysWhereToSetIt() {
    NetworkSettings settings = window_->Online().Settings();
    // Start() has put in the test server's address; going back to the default is what makes the
    // window treat the address as not set.
    settings.updateListAddress = DefaultNetworkSettings().updateListAddress;
    window_->Online().SetSettings(settings);
    QPointer<TFormUpdate> w = OpenUpdateWindow();
    QVERIFY(w && w->isVisible());
    const QString memo = In<QPlainTextEdit>(w, u"Memo_WhatNew"_s)->toPlainText();
    QVERIFY2(memo.startsWith(u"没有设置检查更新的网址。"_s), qPrintable(memo));
    const QString settingsFile = TestFileLocations(*dir_, app_).OptionsFile;
    QVERIFY2(memo.contains(u"“%1”的 [NETWORK] 一节"_s.arg(QDir::toNativeSeparators(settingsFile))),
             qPrintable(memo));
    QVERIFY(memo.contains(u"UpdateListAddress="_s));
    QVERIFY(!In<QPushButton>(w, u"Button_OK"_s)->isEnabled());
    // Start() keeps the server running, so a check sent to it in spite of the missing address
    // would be seen here.
    QVERIFY(server_->requests.isEmpty());
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(MessageTexts().join(u'|')));
    PressEscape(w);
    QTRY_VERIFY(w.isNull());
}

void UpdateWindowTest::upgradeInstallsASignedArchiveAndItsPicturesArriveAtTheNextStart() {
    // The picture is left out of update.ini on purpose: listed files are in place after the
    // upgrade, while the picture waits under update/ until the next start.
    ServeUpdate({{u"update.ini"_s, "raindesk\r\n说明.txt\r\nupdate.ini\r\n"},
                 {u"raindesk"_s, "new program"},
                 {u"说明.txt"_s, "新版说明"},
                 {u"res/新图.jpg"_s, "picture"}});
    QPointer<TFormUpdate> w = OpenUpdateWindow();
    QVERIFY(w);
    QCOMPARE(In<QPlainTextEdit>(w, u"Memo_WhatNew"_s)->toPlainText(), u"新版本"_s);
    QStringList transferTexts;
    // Connected before the click, because the whole transfer is over when ClickUpgrade() returns.
    connect(&w->Model(), &UpdateModel::changed, this,
            [&] { transferTexts.append(In<QLabel>(w, u"Label_Transfer"_s)->text()); });

    ClickUpgrade(w);

    QCOMPARE(ReadAll(app_ + u"raindesk"_s), QByteArray("new program"));
    QCOMPARE(ReadAll(app_ + u"说明.txt"_s), QByteArray("新版说明"));
    QVERIFY(!QFileInfo::exists(app_ + u"更新日志.txt"_s)); // the old version's list is removed
    // The order counts too: the script is started before the new program.
    QCOMPARE(launcher_.started, (QStringList{u"script:"_s + app_ + u"update.sh"_s,
                                             u"program:"_s + app_ + u"raindesk"_s}));
    QCOMPARE(MessageTexts().size(), 1); // only the note about protection software
    QVERIFY(MessageTexts()[0].startsWith(u"防护软件可能影响自动升级"_s));
    QVERIFY(!transferTexts.isEmpty());
    const qint64 size = ReadAll(dir_->filePath(u"served.zip"_s)).size();
    QVERIFY2(transferTexts.last().contains(u" / "_s) && transferTexts.last().endsWith(u"/s"_s),
             qPrintable(transferTexts.last()));
    auto* bar = In<QProgressBar>(w, u"ProgressBar1"_s);
    QCOMPARE(bar->value(), bar->maximum());
    // The range is the archive's size plus 1000000, so an archive of 2000 bytes gives 1002000. A
    // full bar therefore means more than the last byte received.
    QCOMPARE(qint64(bar->maximum()), size + 1000000);
    QVERIFY(!window_->isVisible()); // the program ends for the new one
    QVERIFY(QFileInfo::exists(app_ + u"update/res/新图.jpg"_s));

    Start(); // the next start picks up the pictures the update left
    QCOMPARE(ReadAll(app_ + u"res/新图.jpg"_s), QByteArray("picture"));
    QVERIFY(!QFileInfo::exists(app_ + u"update"_s));
}

void UpdateWindowTest::refusedArchiveChangesNothing_data() {
    QTest::addColumn<bool>("sign");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<QString>("why");
    QTest::newRow("tampered") << true << true << u"出错："_s;
    QTest::newRow("unsigned") << false << false << u"出错："_s;
}

void UpdateWindowTest::refusedArchiveChangesNothing() {
    QFETCH(bool, sign);
    QFETCH(bool, tamper);
    QFETCH(QString, why);
    ServeUpdate({{u"update.ini"_s, "raindesk\r\n"}, {u"raindesk"_s, "new program"}}, sign);
    // The archive is signed first and one entry replaced afterwards, so the signature no longer
    // fits the contents.
    if (tamper) {
        const QString zip = dir_->filePath(u"served.zip"_s);
        QString error;
        QVERIFY(ReplaceZipEntries(zip, {{u"raindesk"_s, {}, "evil program"}}, &error));
        // The route holds a copy of the bytes, so changing the file alone would still serve the
        // untouched archive.
        routes_[u"/update.zip"_s].body = ReadAll(zip);
    }
    QPointer<TFormUpdate> w = OpenUpdateWindow();
    QVERIFY(w);
    // Taken after the check and before the click, so that only the upgrade's own changes could
    // make a difference.
    const auto before = Snapshot(app_);

    ClickUpgrade(w);

    QCOMPARE(Snapshot(app_), before);
    QVERIFY(launcher_.started.isEmpty());
    // The note before the download, then the refusal.
    QCOMPARE(MessageTexts().size(), 2);
    QVERIFY2(MessageTexts()[1].startsWith(why), qPrintable(MessageTexts()[1]));
    QVERIFY(w && w->isVisible());
    QVERIFY(!In<QPushButton>(w, u"Button_OK"_s)->isEnabled());
    QVERIFY(window_->isVisible());
}

// The messages of an upgrade stand over the update window, not over the main window it blocks:
// once they are closed, Esc reaches the update window again.
void UpdateWindowTest::aMessageOverTheWindowGivesTheKeyboardBackToIt() {
    // Unsigned, so that the upgrade raises a second message after the download.
    ServeUpdate({{u"update.ini"_s, "raindesk\r\n"}, {u"raindesk"_s, "new program"}}, false);
    QPointer<TFormUpdate> w = OpenUpdateWindow();
    QVERIFY(w);
    window_->Prompts().SetScript(nullptr); // real message boxes
    QList<QWidget*> owners;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        // Between messages the active modal widget is the update window; the cast then gives null
        // and the tick does nothing. An accepted box is gone by the next tick, so each is recorded
        // once.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            owners.append(box->parentWidget());
            box->accept();
        }
    });
    closer.start(20);
    ClickUpgrade(w); // the note before the download, then the refusal of the unsigned archive
    closer.stop();
    // Put back before the comparisons, since a failed one leaves the function at once.
    window_->Prompts().SetScript(&prompts_);
    QCOMPARE(owners, (QList<QWidget*>{w.data(), w.data()}));
    QVERIFY(w && w->isVisible());
    PressEscape(w);
    QTRY_VERIFY(w.isNull());
}

void UpdateWindowTest::cancelDuringASlowDownloadChangesNothing() {
    // Random bytes hardly compress, so the archive stays near 256 KB and the download lasts long
    // enough to cancel. The fixed seed gives the same bytes in each run, and the fill covers the
    // whole buffer: 262144 / 4 = 65536 words.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    ServeUpdate({{u"update.ini"_s, "raindesk\r\n"}, {u"raindesk"_s, noise}});
    // Changes the stored reply in place, so it has to follow ServeUpdate(), which would replace
    // it.
    HttpReply& archive = routes_[u"/update.zip"_s];
    archive.chunkBytes = 8192;
    archive.chunkDelayMs = 40; // about 1.3 s for the whole archive
    QPointer<TFormUpdate> w = OpenUpdateWindow();
    QVERIFY(w);
    const auto before = Snapshot(app_);
    bool clicked = false;
    connect(In<QProgressBar>(w, u"ProgressBar1"_s), &QProgressBar::valueChanged, this,
            [&](int value) {
                // A value of 0 is no progress yet, and the flag keeps later chunks from clicking
                // again.
                if (value > 0 && !clicked) {
                    clicked = true;
                    // Delays the click until the progress signal has returned, so the window is
                    // not closed from inside its own update; with w as context it is dropped if
                    // the window is already gone.
                    QTimer::singleShot(0, w, [&] {
                        QTest::mouseClick(In<QPushButton>(w, u"Button_Cancle"_s), Qt::LeftButton);
                    });
                }
            });
    QElapsedTimer clock;
    clock.start();

    ClickUpgrade(w);

    QVERIFY(clicked);
    // The full download needs about 32 chunks of 40 ms, or 1.28 s, so ending within a second shows
    // that it was cut off.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Snapshot(app_), before);
    QVERIFY(launcher_.started.isEmpty());
    QCOMPARE(MessageTexts().size(), 1); // the note before the download, nothing after 取消
    QTRY_VERIFY(w.isNull());
    QVERIFY(window_->isVisible());
}

QTEST_MAIN(UpdateWindowTest)
#include "update_window_test.moc"
