/*
 * Shares a formula through ShareModel with a local server and checks the upload as the server
 * received it, the message shown and what stays in the temporary folder. The fixture's Share
 * supplies a fixed formula line, address and user agent, so a test varies only the choice and the
 * server's reply. The received body is taken apart by SplitMultipart and its zip opened again,
 * which checks the package from the receiver's side. The folder the package is built in exists
 * only during the call, so the test that examines it does so from the server's handler.
 */
#include "common/text_codec.h"
#include "support/qstring_print.h"
#include "support/recorded_prompts.h"
#include "online/test_http_server.h"
#include "online/share_package.h"
#include "online/update_fixture.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPath = u"/zb_users/upload/rain_desk/upload.php"_s;

struct Part {
    QByteArray headers;
    QByteArray body;
};

// Cuts a multipart body at its delimiters. For the boundary b and the body "--b", CR LF, "H", an
// empty line, "D", CR LF, "--b--", the second delimiter is at 13. The piece starts at 0 + 3 + 2 =
// 5 and is 13 - 0 - 3 - 4 = 6 bytes long, which leaves the header "H" and the body "D".
QList<Part> SplitMultipart(const QByteArray& contentType, const QByteArray& body) {
    const qsizetype at = contentType.indexOf("boundary=");
    // 9 is the length of "boundary=". The value may be quoted in the header but never is in the
    // body, so quotes are taken off below.
    QByteArray boundary = contentType.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    QList<QByteArray> pieces;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        const qsizetype next = body.indexOf(delimiter, from + delimiter.size());
        // The closing delimiter has no other behind it, so the loop ends there without making a
        // part of it.
        if (next < 0)
            break;
        const QByteArray piece = body.mid(from + delimiter.size() + 2,
                                          next - from - delimiter.size() - 4); // CR LF both ends
        // The first empty line ends the headers. Later ones belong to the body, as a zip may
        // contain the same four bytes.
        const qsizetype split = piece.indexOf("\r\n\r\n");
        parts.append({piece.left(split), piece.mid(split + 4)});
        from = next;
    }
    return parts;
}

class ShareTest : public ::testing::Test {
protected:
    TestHttpServer server;
    QNetworkAccessManager network;
    RecordedPrompts prompts;
    QTemporaryDir temp;
    QTemporaryDir files;
    // The markup is there on purpose: the message must show the tags as plain text, with the line
    // end kept.
    HttpReply reply{.body = "收到，谢谢！\r\n<b>审核后加入</b>"};
    // Made from network and prompts, so it has to be declared after them.
    ShareModel model{network, prompts};

    void SetUp() override {
        // Returns whatever reply holds when the request arrives, so a test changes the answer by
        // assigning the field.
        server.handler = [this](const HttpRequestSeen&) { return reply; };
    }

    bool Share(const ShareChoice& choice) {
        return model.Share(choice, {u"50001|北京|北京|4369|2001|0.811||8|0.711"_s}, temp.path(),
                           server.Url(kPath), u"Raintally/2.29 (raindesk)"_s);
    }

    // What the sharing left in the temporary folder.
    QStringList LeftInTemp() const {
        // Hidden and system entries are included, so a leftover with a leading dot is noticed as
        // well.
        return QDir(temp.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
};

TEST_F(ShareTest, PostsOneZipPartAndShowsTheReplyVerbatim) {
    WriteTree(files.path() + u"/"_s, {{u"a/信息.txt"_s, "attachment that shares the name"},
                                      {u"a/图.png"_s, "png a"},
                                      {u"b/图.png"_s, "png b"}});
    // The attachments are chosen to collide: one has the name of the package's own text file, two
    // have the same name in different folders, and gone.pdf is never created. The missing file
    // must not stop the sharing; it just has no entry in the package.
    ShareChoice choice{.share = true,
                       .memo = u"请收录"_s,
                       .source = u"北京市地方标准"_s,
                       .attachments = {files.filePath(u"a/信息.txt"_s),
                                       files.filePath(u"a/图.png"_s), files.filePath(u"b/图.png"_s),
                                       files.filePath(u"gone.pdf"_s)}};
    EXPECT_TRUE(Share(choice));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"收到，谢谢！\r\n<b>审核后加入</b>"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"信息"_s);
    EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(u' ').toStdString();

    ASSERT_EQ(server.requests.size(), 1);
    const HttpRequestSeen& request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, kPath.toUtf8());
    EXPECT_EQ(request.headers.value("user-agent"), "Raintally/2.29 (raindesk)");
    const QByteArray contentType = request.headers.value("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=")) << contentType.data();
    const QList<Part> parts = SplitMultipart(contentType, request.body);
    ASSERT_EQ(parts.size(), 1);
    // The file name is a number from 1000 to 9999 with .zip behind it, so only its form can be
    // checked.
    EXPECT_TRUE(QRegularExpression(u"Content-Disposition: form-data; name=\"file\"; "
                                   "filename=\"[1-9][0-9]{3}\\.zip\""_s)
                    .match(QString::fromUtf8(parts[0].headers))
                    .hasMatch())
        << parts[0].headers.data();
    EXPECT_TRUE(parts[0].headers.contains("Content-Type: application/zip"));

    const QString zipPath = files.filePath(u"received.zip"_s);
    // The reader opens a path, so the received bytes are written out first. They go to files, not
    // temp, where they would count as a leftover.
    WriteAll(zipPath, parts[0].body);
    QString error;
    const auto zip = ZipReader::Open(zipPath, &error);
    ASSERT_TRUE(zip) << error.toStdString();
    QMap<QString, QByteArray> content;
    for (const ZipEntry& entry : zip->Entries())
        content.insert(entry.name, zip->Read(entry, 1 << 20, nullptr).value_or("?"));
    // The text file is GBK with CR LF line ends. Attachments go into a folder of their own, which
    // keeps the second 信息.txt apart, and the later of the two pictures gets " (2)" before its
    // extension. The whole map is compared, so an extra entry fails too.
    const QMap<QString, QByteArray> expected = {
        {u"信息.txt"_s, ToGbk(u"留言=请收录\r\n出处=北京市地方标准\r\n"
                              "50001|北京|北京|4369|2001|0.811||8|0.711\r\n"_s)},
        {u"附件/信息.txt"_s, "attachment that shares the name"},
        {u"附件/图.png"_s, "png a"},
        {u"附件/图 (2).png"_s, "png b"}};
    EXPECT_EQ(content, expected);
}

TEST_F(ShareTest, FailuresAreShownAndTheFolderIsRemovedInEveryCase) {
    struct Case {
        const char* name;
        HttpReply reply;
        QString message; // the start of it
        QString caption;
    };
    const Case cases[] = {
        {"server error",
         {.status = 500, .reason = "Internal Server Error"},
         u"出错：分享公式失败，服务器回复 HTTP 500（服务器内部错误）"_s,
         u"错误"_s},
        // The server has the whole upload: that may well have worked, and is said so.
        {"received but no answer in time", {.silent = true}, u"公式已全部发出（"_s, u"提示"_s},
    };
    // The idle limit is quoted in the message checked after the loop, 500 ms as 0.5 秒, so the two
    // must be changed together.
    model.SetTimeouts({.idleMs = 500, .deadlineMs = 5000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        prompts.messages.clear();
        // False in both cases, even where the upload arrived whole: without an answer there is no
        // confirmation to report.
        EXPECT_FALSE(Share({.share = true, .memo = u"m"_s}));
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(prompts.messages[0].text.startsWith(c.message))
            << prompts.messages[0].text.toStdString();
        EXPECT_EQ(prompts.messages[0].caption, c.caption);
        EXPECT_TRUE(LeftInTemp().isEmpty()) << LeftInTemp().join(u' ').toStdString();
    }
    // Reads the message the loop left behind, so the silent server must stay the last case.
    EXPECT_TRUE(prompts.messages[0].text.contains(
        u"），但服务器 0.5 秒内没有答复，无法确认服务器是否已收到"_s))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);
}

// The package is built in a folder of its own that nobody else may enter, and a link planted
// under the old fixed name, or anywhere, is never followed when cleaning up.
TEST_F(ShareTest, TheFolderIsPrivateAndAPlantedLinkIsNeverFollowed) {
    QTemporaryDir victim;
    WriteAll(victim.filePath(u"precious.txt"_s), "keep me");
    // The link leads to a folder that holds a file. Had the clean-up gone through it, precious.txt
    // would be gone.
    ASSERT_TRUE(QFile::link(victim.path(), temp.filePath(u"formula_share"_s)));
    QStringList seenDuringUpload;
    QFile::Permissions packagePermissions;
    // Replaces the handler from SetUp, because the folder can be seen only while the upload is
    // under way. Share blocks until the reply is in, so the captured locals are still alive here.
    server.handler = [&](const HttpRequestSeen&) {
        seenDuringUpload = QDir(temp.path()).entryList({u"raindesk-share-*"_s}, QDir::Dirs);
        if (!seenDuringUpload.isEmpty())
            packagePermissions = QFileInfo(temp.filePath(seenDuringUpload[0])).permissions();
        return reply;
    };
    // The second run overwrites what the first one saw. Finding exactly one folder afterwards
    // therefore shows that the first run's folder had already been removed.
    for (int run = 0; run < 2; ++run)
        EXPECT_TRUE(Share({.share = true, .memo = u"m"_s}));
    ASSERT_EQ(seenDuringUpload.size(), 1);
    constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The owner's bits are masked out; a single bit for the group or others makes this fail.
    EXPECT_EQ(packagePermissions & kOthers, QFile::Permissions());
    EXPECT_EQ(ReadAll(victim.filePath(u"precious.txt"_s)), "keep me");
    // The planted link itself is still there as well: it is neither followed nor deleted.
    EXPECT_EQ(LeftInTemp(), QStringList{u"formula_share"_s});
}

TEST_F(ShareTest, NothingIsSentUnlessThePersonChoseToShare) {
    EXPECT_FALSE(ShareChoice{}.share);
    // Everything but the consent is filled in. The call must then end silently, without a request,
    // a message or a folder.
    EXPECT_FALSE(Share({.memo = u"m"_s, .attachments = {files.path()}}));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(LeftInTemp().isEmpty());
}

} // namespace
