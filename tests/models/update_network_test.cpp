/*
 * Drives an UpdateModel against a local HTTP server and checks what the person would be shown,
 * what ends up on disk and what would be started. A test puts canned replies into routes, builds a
 * model from Environment and calls Check; the tests that go on to Upgrade do so after Check has
 * returned true, on the same model. Prompts and launcher record instead of showing or starting, so
 * their lists are the evidence read afterwards. The server shares the test's thread and answers
 * while the model's blocking calls turn the event loop, so a changed handler can look at the
 * folders or cancel in the middle of a download.
 */
#include "support/qstring_print.h"
#include "support/recorded_prompts.h"
#include "online/test_http_server.h"
#include "models/update_model.h"
#include "online/update_fixture.h"
#include "recorded_launcher.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class UpdateModelTest : public ::testing::Test {
protected:
    TestHttpServer server;
    QNetworkAccessManager network;
    RecordedPrompts prompts;
    RecordedLauncher launcher;
    QTemporaryDir dir;
    // Members are initialized in the order they are declared, so dir has to stand above the paths
    // made from it. The closing slash matters too: file names are appended straight to app, as in
    // app + "old.exe".
    QString app = dir.filePath(u"app/"_s);
    QString downloads = dir.filePath(u"downloads"_s);
    // A new pair for each test. The public half goes into the settings as Base64, the pair signs
    // in SignedArchive, so an archive and the model that reads it agree on the key.
    PublisherKeys keys = GeneratePublisherKeys();
    // The lookup is by the exact text sent, query and percent-encoding included. A path with a
    // space or Chinese characters must therefore be entered here in its encoded form.
    QMap<QString, HttpReply> routes; // by request target

    void SetUp() override {
        WriteTree(app, {{u"old.exe"_s, "MZ old"}, {u"更新日志.txt"_s, "2.29"}});
        QDir().mkpath(downloads);
        // Routes are read when a request arrives, not now, so a test can change them between
        // cases. An unknown target gets a 404, which fails quickly instead of waiting for a
        // time-out.
        server.handler = [this](const HttpRequestSeen& request) {
            return routes.value(QString::fromUtf8(request.target),
                                HttpReply{.status = 404, .reason = "Not Found", .body = "no"});
        };
    }

    UpdateEnvironment Environment(const QString& listPath = u"/list.php"_s) {
        UpdateEnvironment env;
        env.appDir = app;
        env.settings = DefaultNetworkSettings();
        env.settings.updateListAddress = server.Url(listPath);
        env.settings.updatePublicKey = QString::fromLatin1(keys.publicKey.toBase64());
        // SetUp writes no update.ini although it is named here, so the installation also meets a
        // listed file that does not exist.
        env.installedFiles = {u"old.exe"_s, u"更新日志.txt"_s, u"update.ini"_s};
        env.runningProgram = app + u"old.exe"_s;
        env.programVersion = u"2.29"_s;
        env.scriptKind = ScriptKind::PosixShell;
        // Short limits keep the hanging cases quick, but two expected messages quote them: 500 ms
        // appears as 0.5 秒 and 1500 ms as 1.5 秒. Slow replies in the tests are also paced to stay
        // under or run over these values, so change them together.
        env.readTimeoutMs = 500;
        env.listDeadlineMs = 1500;
        env.archiveDeadlineMs = 3000;
        env.downloadDir = downloads;
        return env;
    }

    // The list of version 2.30, announcing the archive's size when one is given.
    void ServeList(const QString& archivePath, qint64 announced = -1) {
        // A negative size leaves the line out, and the list then ends at the marker. With 100 it
        // ends in "@@@@", a line end and "size=100", so the size stands behind the marker, outside
        // the notes shown to the person.
        const QString size = announced < 0 ? QString() : u"\r\nsize=%1"_s.arg(announced);
        // The order is fixed: version, archive address, notes, end marker. The address is put in
        // as given, not percent-encoded, so encoding it is left to the model.
        routes.insert(u"/list.php"_s, {.body = (u"2.30\r\n"_s + server.Url(archivePath) +
                                                u"\r\n新增城市\r\n@@@@"_s + size)
                                                   .toUtf8()});
    }

    QByteArray SignedArchive(const QList<std::pair<QString, QByteArray>>& entries,
                             const QString& version = u"2.30"_s,
                             const QString& program = u"raindesk"_s) {
        // Each call writes to the same path, so the earlier archive is deleted first and the bytes
        // are returned rather than the path. Several archives can thus be held side by side in one
        // table of cases.
        const QString path = dir.filePath(u"served.zip"_s);
        QFile::remove(path);
        EXPECT_EQ(MakeArchive(path, entries, &keys, version, program), QString());
        return ReadAll(path);
    }

    // The list inside update.ini uses backslashes while the archive's entry names use slashes, so
    // installing has to match res\北京.jpg with res/北京.jpg. The list's first line names the program
    // that is expected to be started afterwards.
    const QList<std::pair<QString, QByteArray>> kNewVersion = {
        {u"update.ini"_s, "新版.exe\r\n更新日志.txt\r\nres\\北京.jpg\r\nupdate.ini\r\n"},
        {u"新版.exe"_s, "MZ new"},
        {u"更新日志.txt"_s, "2.30"},
        {u"res/北京.jpg"_s, "jpg"}};
};

// Versions are compared as decimal numbers, not part by part: against the running 2.29, 2.3 is
// newer, while 2.100 equals 2.1 and is older. The cases also show that CR LF, LF and | all
// separate the fields, and that text after the marker, such as the <html>, does not reach the
// memo.
TEST_F(UpdateModelTest, CheckReadsTheListOrSaysWhyNot) {
    struct Case {
        const char* name;
        HttpReply reply;
        // What Check is to return. It is true for a newer version and also for a failed check,
        // which has a reason to show; it is false when there is nothing newer, and then a message
        // box says so.
        bool shown;
        bool enabled;
        QString message; // the one message shown
        QString memo;
    };
    // A check that fails says why in the window, once, and shows no message box on top.
    const Case cases[] = {
        {"same version",
         {.body = "2.29\r\nhttp://h/x.zip\r\n@@@@"},
         false,
         false,
         u"已经是最新版本了"_s,
         u"已经是最新版本"_s},
        {"newer, LF ends",
         {.body = "2.3\nhttp://h/x.zip\n新增城市\n修正\n@@@@\n<html>"},
         true,
         true,
         {},
         u"新增城市\n修正"_s},
        {"older 2.100",
         {.body = "2.100|http://h/x.zip|@@@@"},
         false,
         false,
         u"已经是最新版本了"_s,
         u"已经是最新版本"_s},
        {"not found",
         {.status = 404, .reason = "Not Found", .body = "2.30|x|@@@@"},
         true,
         false,
         {},
         u"检查更新失败：服务器回复 HTTP 404（找不到这个网址）"_s},
        {"no marker",
         {.body = "2.30\r\nhttp://h/x.zip\r\n"},
         true,
         false,
         {},
         u"检查更新失败：更新列表不完整（缺少结束标记@@@@）"_s},
        {"not a number",
         {.body = "inf\r\nhttp://h/x.zip\r\n@@@@"},
         true,
         false,
         {},
         u"检查更新失败：更新列表的版本号“inf”不是数字"_s},
        {"server hangs",
         {.silent = true},
         true,
         false,
         {},
         u"检查更新失败：连接超时（0.5 秒内没有收到数据）"_s},
        {"a list without end",
         {.body = QByteArray(8 << 20, 'x'), .chunkBytes = 64 * 1024, .chunkDelayMs = 1},
         true,
         false,
         {},
         u"检查更新失败：服务器发来的内容超过 64.0 KB 的上限，已停止接收"_s},
        {"a list announced too large",
         {.body = "2.30\r\nhttp://h/x.zip\r\n@@@@", .announcedLength = 1 << 30},
         true,
         false,
         {},
         u"检查更新失败：服务器发来的内容超过 64.0 KB 的上限，已停止接收"_s},
        // Never stalled long enough for the stall time-out, so only the deadline ends it.
        {"one byte at a time",
         {.body = "2.30\r\nhttp://h/x.zip\r\n@@@@", .chunkBytes = 1, .chunkDelayMs = 100},
         true,
         false,
         {},
         u"检查更新失败：1.5 秒内没有完成，已停止"_s},
    };
    // The byte-by-byte case works by its timing: the list is 26 bytes, so at 100 ms each it would
    // need 2.6 seconds. No gap comes near the 500 ms stall limit, yet the whole runs past the 1500
    // ms allowed for the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routes.insert(u"/list.php"_s, c.reply);
        // The recorder belongs to the fixture and outlives the model of each case, so old messages
        // must go before the count is checked.
        prompts.messages.clear();
        UpdateModel model(Environment(), network, prompts, launcher);
        EXPECT_EQ(model.Check(), c.shown);
        EXPECT_EQ(model.upgradeEnabled(), c.enabled);
        EXPECT_EQ(model.memoText(), c.memo);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.messages.isEmpty());
        } else {
            // An ASSERT, because the next line indexes the list and must not run when it is empty.
            ASSERT_EQ(prompts.messages.size(), 1);
            EXPECT_EQ(prompts.messages[0].text, c.message);
        }
    }
}

// Where there is nobody to ask, or the way to the server fails below HTTP, the window says so in
// Chinese, once, and names what the person can change.
TEST_F(UpdateModelTest, ACheckThatCannotReachAServerSaysWhyOnce) {
    QTcpServer closed; // a port that was free a moment ago: nothing listens there now
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Read before closing, since a server that no longer listens reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    // Nothing is written to this path. It only has to turn up in the hint that tells the person
    // which file to edit.
    const QString settingsFile = dir.filePath(u"config/options.ini"_s);
    const struct {
        const char* name;
        QString address;
        // The beginning of the memo, not all of it. Names under .invalid are reserved and never
        // resolve, so such an address is treated as none at all and gives the same first sentence
        // as a fresh installation.
        QString memo;
    } cases[] = {
        {"a fresh installation", DefaultNetworkSettings().updateListAddress,
         u"没有设置检查更新的网址。\n\n请在设置文件“%1”的 [NETWORK] 一节中写上一行\n"
         "UpdateListAddress=更新列表的网址\n保存后重新启动本程序。"_s.arg(
             QDir::toNativeSeparators(settingsFile))},
        {"any host of the reserved domain", u"https://updates.example.invalid/list"_s,
         u"没有设置检查更新的网址。"_s},
        {"nobody listening", u"http://127.0.0.1:%1/list.php"_s.arg(port),
         u"检查更新失败：服务器 127.0.0.1拒绝连接"_s},
        {"not a web address", u"ftp://example.cn/list"_s,
         u"检查更新失败：网址“ftp://example.cn/list”无效（应以 http:// 或 https:// 开头，写明服务器）"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        UpdateEnvironment env = Environment();
        env.settings.updateListAddress = c.address;
        env.settingsFile = settingsFile;
        UpdateModel model(env, network, prompts, launcher);
        EXPECT_TRUE(model.Check());
        EXPECT_FALSE(model.upgradeEnabled());
        EXPECT_TRUE(model.memoText().startsWith(c.memo)) << model.memoText().toStdString();
        // A reason that already says 失败 must not be wrapped in a second one. The cases without an
        // address have none, hence at most one.
        EXPECT_LE(model.memoText().count(u"失败"_s), 1);
        EXPECT_TRUE(prompts.messages.isEmpty());
    }
    // Environment starts out with the test server's address. An empty request list shows that each
    // case really used its own address instead.
    EXPECT_TRUE(server.requests.isEmpty());
}

// The target is compared as raw bytes, so %20 must arrive neither decoded to a space nor encoded
// again to %2520, and the query must survive. The Location is relative and has to be resolved
// against the first address; the server closes after each reply, so the second request comes over
// a new connection.
TEST_F(UpdateModelTest, CheckFollowsARedirectAndSendsItsHeadersOnAnEncodedPath) {
    routes.insert(u"/a%20b/list.php?v=1"_s,
                  {.status = 302, .reason = "Found", .headers = {{"Location", "/final.php"}}});
    routes.insert(u"/final.php"_s, {.body = "2.30\r\nhttp://h/x.zip\r\n@@@@"});
    UpdateModel model(Environment(u"/a%20b/list.php?v=1"_s), network, prompts, launcher);
    EXPECT_TRUE(model.Check());
    EXPECT_TRUE(model.upgradeEnabled());
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].target, "/a%20b/list.php?v=1");
    // The server stores header names in lower case, so they are looked up that way whatever the
    // client wrote.
    EXPECT_EQ(server.requests[0].headers.value("user-agent"), "RaintallyUpdate");
    EXPECT_EQ(server.requests[0].headers.value("accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

TEST_F(UpdateModelTest, ASignedArchiveIsInstalledAndTheNewProgramStartsLast) {
    // Large and slow enough for progress reports while it comes in (they come 100 ms apart).
    QByteArray picture(200000, Qt::Uninitialized);
    // Random bytes hardly compress, so the archive stays about as large as the picture, and the
    // fixed seed makes them the same in each run. They are filled as 32-bit words, 200000 / 4 =
    // 50000 of them, so the size has to be a multiple of four.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
    const QByteArray archive = SignedArchive(
        kNewVersion + QList<std::pair<QString, QByteArray>>{{u"res/大图.jpg"_s, picture}});
    ServeList(u"/pkg/2.30 版.zip"_s, archive.size());
    // The key is the UTF-8 percent-encoded form of the path in the list. Over 200000 bytes in
    // pieces of 32768 make at least 7 pieces, or some 420 ms at 60 ms each: enough for several
    // progress reports, well within the 3000 ms for the archive.
    routes.insert(u"/pkg/2.30%20%E7%89%88.zip"_s,
                  {.body = archive, .chunkBytes = 32768, .chunkDelayMs = 60});
    UpdateModel model(Environment(), network, prompts, launcher);
    ASSERT_TRUE(model.Check());
    // While it comes in, the archive is in the download folder, not in the program's.
    const auto before = Snapshot(app);
    bool seenWhileDownloading = false;
    QObject::connect(&model, &UpdateModel::changed, &model, [&] {
        // Both bounds are strict, so neither the first report nor the one at the end of the
        // download counts. The slot runs inside Upgrade, while the file is still growing.
        if (model.progressPosition() > 0 && model.progressPosition() < archive.size()) {
            seenWhileDownloading = true;
            EXPECT_EQ(Snapshot(app), before);
            EXPECT_EQ(QDir(downloads).entryList(QDir::Files).size(), 1);
        }
    });
    EXPECT_EQ(model.Upgrade(), UpdateModel::Outcome::Installed);
    EXPECT_TRUE(seenWhileDownloading);
    EXPECT_TRUE(QDir(downloads).isEmpty());
    ASSERT_EQ(prompts.messages.size(), 1) << prompts.messages.last().text.toStdString();
    EXPECT_EQ(prompts.messages[0].caption, u"提示"_s);
    // The bar is 1000000 units longer than the download, so a complete download alone does not
    // fill it; the position reaches the maximum only with the installation done.
    EXPECT_EQ(model.progressMaximum(), archive.size() + 1000000);
    EXPECT_EQ(model.progressPosition(), model.progressMaximum());
    // The order counts: the clean-up script is started before the new program.
    EXPECT_EQ(launcher.started, QStringList({u"script:"_s + app + u"update.sh"_s,
                                             u"program:"_s + app + u"新版.exe"_s}));
    const auto now = Snapshot(app);
    EXPECT_EQ(now.value(u"新版.exe"_s), "MZ new");
    EXPECT_EQ(now.value(u"更新日志.txt"_s), "2.30");
    EXPECT_EQ(now.value(u"res/北京.jpg"_s), "jpg");
    EXPECT_FALSE(now.contains(u"old.exe"_s));
    EXPECT_FALSE(now.contains(u"update/update.zip"_s));
}

TEST_F(UpdateModelTest, ARefusedOrFailedDownloadChangesNothing) {
    const QByteArray good = SignedArchive(kNewVersion);
    const QString tamperedPath = dir.filePath(u"tampered.zip"_s);
    WriteAll(tamperedPath, good);
    // No keys are passed, so the manifest and signature remain those of the good archive. "MZ bad"
    // is as long as "MZ new", so the sizes still agree and only the check of the content can
    // notice the change.
    ReplaceZipEntries(tamperedPath, {{u"新版.exe"_s, {}, "MZ bad"}}, nullptr);
    struct Case {
        const char* name;
        HttpReply reply;
        QString why;
        qint64 announced = -1; // the size the list gives
    };
    // The list offers 2.30 in each case, so Check always succeeds and the refusal has to come from
    // Upgrade. An announced size of 100 acts as a limit while receiving, whereas one byte too many
    // is noticed once the archive has come in. The last case promises the full length, sends 100
    // bytes and closes, which must count as a failed transfer and not as a short file.
    const Case cases[] = {
        {"tampered", {.body = ReadAll(tamperedPath)}, u"已被改动"_s},
        // Genuinely signed, but not for this update: whatever the list says, an old version
        // served again or another program's archive is refused.
        {"an old version served again",
         {.body = SignedArchive(kNewVersion, u"2.29"_s)},
         u"升级包的版本（2.29）不比正在使用的版本（2.29）新"_s},
        {"another program's",
         {.body = SignedArchive(kNewVersion, u"3.0"_s, u"otherdesk"_s)},
         u"不是本程序的"_s},
        {"larger than the list says", {.body = good}, u"超过 100 B 的上限"_s, 100},
        {"smaller than the list says",
         {.body = good},
         u"更新列表说是 %1 字节"_s.arg(good.size() + 1),
         good.size() + 1},
        {"escaping",
         {.body = SignedArchive({{u"update.ini"_s, "..\\evil.exe\r\n"}, {u"../evil.exe"_s, "MZ"}})},
         u"上级文件夹"_s},
        {"unsigned",
         {.body =
              [&] {
                  const QString p = dir.filePath(u"unsigned.zip"_s);
                  MakeArchive(p, kNewVersion, nullptr);
                  return ReadAll(p);
              }()},
         u"没有发布者的签名"_s},
        {"not found",
         {.status = 404, .reason = "Not Found"},
         u"下载升级包失败，服务器回复 HTTP 404（找不到这个网址）"_s},
        {"cut short",
         {.body = good.left(100), .announcedLength = good.size()},
         u"下载升级包失败"_s},
    };
    // One snapshot serves all the cases, since none of them may change the folder for the next.
    const auto before = Snapshot(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeList(u"/pkg.zip"_s, c.announced);
        routes.insert(u"/pkg.zip"_s, c.reply);
        prompts.messages.clear();
        UpdateModel model(Environment(), network, prompts, launcher);
        ASSERT_TRUE(model.Check());
        EXPECT_EQ(model.Upgrade(), UpdateModel::Outcome::Failed);
        // The first message is the note before the download, the second the error. A refusal that
        // showed only one of them, or repeated itself, fails here.
        ASSERT_EQ(prompts.messages.size(), 2);
        EXPECT_TRUE(prompts.messages[1].text.startsWith(u"出错："_s));
        EXPECT_TRUE(prompts.messages[1].text.contains(c.why))
            << prompts.messages[1].text.toStdString();
        EXPECT_EQ(Snapshot(app), before);
        EXPECT_TRUE(QDir(downloads).isEmpty());
        EXPECT_TRUE(launcher.started.isEmpty());
    }
}

TEST_F(UpdateModelTest, CancelDuringASlowDownloadLeavesTheInstallationAsItWas) {
    ServeList(u"/slow.zip"_s);
    // 100 pieces at 10 ms make about a second, which leaves time to cancel and stays under the
    // archive's deadline. The body is no archive, so a download that ran on to its end would give
    // Failed, not Cancelled.
    routes.insert(u"/slow.zip"_s,
                  {.body = QByteArray(200000, 'x'), .chunkBytes = 2000, .chunkDelayMs = 10});
    const auto before = Snapshot(app);
    UpdateModel model(Environment(), network, prompts, launcher);
    ASSERT_TRUE(model.Check());
    QString shownWhileRunning;
    QObject::connect(&model, &UpdateModel::changed, &model, [&] {
        // The text is empty until the first progress, so this branch is meant for one pass: it
        // keeps the transfer text first and then cancels, from inside the signal that Upgrade
        // itself sends.
        if (model.progressPosition() > 0 && shownWhileRunning.isEmpty()) {
            shownWhileRunning = model.transferText();
            model.Cancel();
        }
    });
    EXPECT_EQ(model.Upgrade(), UpdateModel::Outcome::Cancelled);
    EXPECT_TRUE(shownWhileRunning.contains(u"/s"_s)) << shownWhileRunning.toStdString();
    // The list gave no size here, so the 200000 can only come from the reply's Content-Length.
    EXPECT_EQ(model.progressMaximum(), 200000 + 1000000);
    EXPECT_EQ(prompts.messages.size(), 1); // only the note before the download, no error
    EXPECT_EQ(Snapshot(app), before);
    EXPECT_TRUE(launcher.started.isEmpty());
}

} // namespace
