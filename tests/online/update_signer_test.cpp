#include "online/update_fixture.h"
#include "support/qstring_print.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

int RunSigner(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(QString::fromUtf8(UPDATE_SIGNER), arguments);
    process.waitForFinished(30000);
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(UpdateSigner, MakesKeysAndSignsAnArchiveTheProgramAccepts) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(u"publisher.secret"_s);
    const QString pub = dir.filePath(u"publisher.public"_s);
    const QString zip = dir.filePath(u"2.30.zip"_s);
    ASSERT_EQ(RunSigner({u"keygen"_s, secret, pub}), 0);
    EXPECT_EQ(QFile::permissions(secret) & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_NE(RunSigner({u"keygen"_s, secret, pub}), 0); // a secret key is never overwritten
    ASSERT_EQ(MakeArchive(zip, {{u"update.ini"_s, "a.exe\r\n"}, {u"a.exe"_s, "MZ"}}, nullptr),
              QString());
    EXPECT_NE(RunSigner({u"verify"_s, pub, zip}), 0);
    // The version is signed with the files; without one, or with one that is no number, nothing
    // is signed.
    EXPECT_NE(RunSigner({u"sign"_s, secret, zip}), 0);
    // A version typed with a line break (as a script's $(cat VERSION) gives it) would be signed
    // into a manifest the program cannot read.
    for (const QString& bad :
         {u"2.30a"_s, u"2.30\n"_s, u"2.30\r\n"_s, u"2.30 "_s, u" 2.30"_s, u"2.30\nversion 9"_s}) {
        EXPECT_NE(RunSigner({u"sign"_s, secret, zip, bad}), 0) << bad.toStdString();
        EXPECT_NE(RunSigner({u"verify"_s, pub, zip}), 0) << bad.toStdString();
    }
    ASSERT_EQ(RunSigner({u"sign"_s, secret, zip, u"2.30"_s}), 0);
    QByteArray said;
    EXPECT_EQ(RunSigner({u"verify"_s, pub, zip}, &said), 0);
    EXPECT_EQ(said, "raindesk 2.30: 2 files verified\n");

    const auto key = DecodeKey(QString::fromLatin1(ReadAll(pub)), 32);
    ASSERT_TRUE(key.has_value());
    QString error;
    const auto archive = ReadVerifiedArchive(zip, *key, &error);
    ASSERT_TRUE(archive.has_value()) << error.toStdString();
    EXPECT_EQ(archive->identity, (UpdateIdentity{u"raindesk"_s, u"2.30"_s}));
    EXPECT_EQ(archive->names, QList<QString>({u"update.ini"_s, u"a.exe"_s}));
    // Signing again after a change replaces the manifest instead of adding a second one.
    ASSERT_TRUE(ReplaceZipEntries(zip, {{u"a.exe"_s, {}, "MZ 2"}}, nullptr));
    EXPECT_NE(RunSigner({u"verify"_s, pub, zip}), 0);
    ASSERT_EQ(RunSigner({u"sign"_s, secret, zip, u"2.31"_s}), 0);
    EXPECT_EQ(RunSigner({u"verify"_s, pub, zip}, &said), 0);
    EXPECT_EQ(said, "raindesk 2.31: 2 files verified\n");
}

} // namespace
