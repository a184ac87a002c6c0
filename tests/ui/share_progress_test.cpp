/*
 * Runs the sharing that follows a save from start to end: a plain widget plays the editor, a
 * ShareController posts to a local test server, and the prompts are recorded. Share does not
 * return until the upload has ended, so the tests watch or cancel the working window from the
 * server's handler, which must be set first. Afterwards they compare the return value, the
 * recorded messages, the requests received and the package folders left in the temporary folder.
 */
#include "common/text_codec.h"
#include "online/test_http_server.h"
#include "online/zip_archive.h"
#include "support/file_bytes.h"
#include "support/recorded_prompts.h"
#include "ui/share_progress_dialog.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Also notes whether the working window still showed when a message came.
struct WatchingPrompts : RecordedPrompts {
    // Not owned; it must be set before the first message, because ShowMessage searches it for the
    // dialog.
    QWidget* editor = nullptr;
    QList<bool> workingWindowShown;
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        auto* dialog = editor->findChild<ShareProgressDialog*>();
        // A dialog already destroyed and one merely hidden both count as not showing.
        workingWindowShown.append(dialog && dialog->isVisible());
        RecordedPrompts::ShowMessage(text, caption, icon);
    }
};

// The zip inside a multipart body of one part.
QMap<QString, QByteArray> PostedZip(const QByteArray& body, const QString& scratch) {
    // A zip begins with this local header signature, so its first occurrence skips the part's own
    // headers.
    const qsizetype start = body.indexOf("PK\x03\x04");
    // The closing boundary is searched from the back, as compressed data may hold the same bytes
    // by chance.
    const qsizetype end = body.lastIndexOf("\r\n--");
    WriteAll(scratch, body.mid(start, end - start));
    QMap<QString, QByteArray> content;
    const auto zip = ZipReader::Open(scratch, nullptr);
    if (!zip)
        return content;
    // An entry that cannot be read stays in the map as "?", so the comparison fails without losing
    // its name.
    for (const ZipEntry& entry : zip->Entries())
        content.insert(entry.name, zip->Read(entry, 1 << 20, nullptr).value_or("?"));
    return content;
}

// The only formula of the two handed over by Share that may turn up in the posted package.
const QString kSaved = u"50002|江苏|南京|4369|1|2||3|4"_s;

} // namespace

// What the formula editor calls after a save, against a server on 127.0.0.1.
class ShareProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sharesOnlyTheSavedFormulaWhileTheWorkingWindowShows();
    void cancelStopsTheUploadAtOnce_data();
    void cancelStopsTheUploadAtOnce();
    void untickedBoxSendsNothing();

private:
    // True once the server has answered; false when the upload is cancelled or the box is
    // unticked.
    bool Share(const ShareChoice& choice) {
        return ShareSavedFormulaWithProgress(
            editor_.get(), *controller_, choice,
            {u"// 我的公式"_s, u"50001|江苏|常州|4369|1|2||3|4"_s, u"0|123"_s, kSaved});
    }
    // Package folders the sharing left behind.
    QStringList PackagesLeft() const {
        // The name filter passes over the attachment and posted.zip, which lie in the same folder.
        return QDir(temp_->path())
            .entryList({u"raindesk-share-*"_s}, QDir::AllEntries | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> temp_;
    std::unique_ptr<TestHttpServer> server_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<QWidget> editor_;
    WatchingPrompts prompts_;
    std::unique_ptr<ShareController> controller_;
};

void ShareProgressTest::init() {
    temp_ = std::make_unique<QTemporaryDir>();
    server_ = std::make_unique<TestHttpServer>();
    network_ = std::make_unique<QNetworkAccessManager>();
    editor_ = std::make_unique<QWidget>();
    editor_->show();
    // The assignment also clears the editor pointer, so that is set afterwards.
    prompts_ = WatchingPrompts();
    prompts_.editor = editor_.get();
    controller_ = std::make_unique<ShareController>(*network_, prompts_);
    NetworkSettings settings = DefaultNetworkSettings();
    settings.shareAddress = server_->Url(u"/zb_users/upload/rain_desk/upload.php"_s);
    controller_->SetSettings(settings);
    // Packages are built where PackagesLeft looks for them.
    controller_->SetTempDir(temp_->path());
}

void ShareProgressTest::cleanup() {
    // The controller works with the network manager and the prompts, so it goes before them; the
    // folder goes last.
    controller_.reset();
    editor_.reset();
    network_.reset();
    server_.reset();
    temp_.reset();
}

void ShareProgressTest::sharesOnlyTheSavedFormulaWhileTheWorkingWindowShows() {
    bool workingDuringUpload = false;
    server_->handler = [&](const HttpRequestSeen&) {
        auto* dialog = editor_->findChild<ShareProgressDialog*>();
        workingDuringUpload = dialog && dialog->isVisible() && dialog->isModal();
        HttpReply reply;
        reply.body = "收到，谢谢！\r\n<b>审核后加入</b>";
        return reply;
    };
    // Named like the package's own text file, so the two would collide if attachments were not put
    // under 附件/.
    const QString attachment = temp_->filePath(u"信息.txt"_s);
    WriteAll(attachment, "an attachment of the same name");

    QVERIFY(Share({.share = true,
                   .memo = u"请收录"_s,
                   .source = u"江苏省标准"_s,
                   .attachments = {attachment}}));

    QVERIFY(workingDuringUpload);
    QCOMPARE(prompts_.messages.size(), 1);
    // The answer is shown as received, with its line break and its tags untouched.
    QCOMPARE(prompts_.messages[0].text, u"收到，谢谢！\r\n<b>审核后加入</b>"_s);
    QCOMPARE(prompts_.messages[0].caption, u"信息"_s);
    QCOMPARE(prompts_.workingWindowShown, QList<bool>{false}); // the answer is not hidden behind it
    QVERIFY(PackagesLeft().isEmpty());
    QCOMPARE(server_->requests.size(), 1);
    const QMap<QString, QByteArray> posted =
        PostedZip(server_->requests[0].body, temp_->filePath(u"posted.zip"_s));
    // The text is GBK with a CRLF after each line, while the attachment keeps its bytes. Whole
    // maps are compared, so an extra entry or the 常州 formula in the text would fail.
    const QMap<QString, QByteArray> expected = {
        {u"信息.txt"_s, ToGbk(u"留言=请收录\r\n出处=江苏省标准\r\n"_s + kSaved + u"\r\n"_s)},
        {u"附件/信息.txt"_s, "an attachment of the same name"}};
    QCOMPARE(posted, expected);
}

void ShareProgressTest::cancelStopsTheUploadAtOnce_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("取消") << false;
    QTest::newRow("Esc") << true;
}

void ShareProgressTest::cancelStopsTheUploadAtOnce() {
    QFETCH(bool, escape);
    server_->handler = [&](const HttpRequestSeen&) {
        // The delay lets the handler return first; the timer then fires while Share is still
        // waiting for an answer.
        QTimer::singleShot(50, editor_.get(), [&] {
            auto* dialog = editor_->findChild<ShareProgressDialog*>();
            if (!dialog || !dialog->isVisible())
                return;
            // Escape goes to the focused control, as from a real keyboard, and has to reach the
            // dialog from there.
            if (escape)
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog,
                                Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton*>(u"Button_ShareCancel"_s),
                                  Qt::LeftButton);
        });
        HttpReply hang;
        // With no answer coming, only the cancel can make Share return early.
        hang.silent = true;
        return hang;
    };
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Share({.share = true, .memo = u"m"_s, .source = {}, .attachments = {}}));
    // At once, not after a time-out, and nothing to report: the person chose to stop.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(prompts_.messages.isEmpty());
    QVERIFY(PackagesLeft().isEmpty());
    // One request did arrive, so the cancel hit an upload under way and not one yet to start.
    QCOMPARE(server_->requests.size(), 1);
}

void ShareProgressTest::untickedBoxSendsNothing() {
    server_->handler = [](const HttpRequestSeen&) { return HttpReply(); };
    QVERIFY(!Share({.share = false, .memo = u"m"_s, .source = u"s"_s, .attachments = {}}));
    // Gives a request sent late the time to arrive before the list is checked.
    QTest::qWait(50);
    QVERIFY(server_->requests.isEmpty());
    QVERIFY(prompts_.messages.isEmpty());
    QVERIFY(PackagesLeft().isEmpty());
    QVERIFY(!editor_->findChild<ShareProgressDialog*>());
}

QTEST_MAIN(ShareProgressTest)
#include "share_progress_test.moc"
