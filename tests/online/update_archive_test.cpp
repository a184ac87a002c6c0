/*
 * Checks the steps between a downloaded zip and a replaced program: verifying the signed archive,
 * keeping paths inside the folder, installing with a way back, and cleaning up by script.
 * ArchiveTest alters real zip files and reads them back, while InstallTest hands InstallUpdate a
 * VerifiedArchive built in memory, so the installer's own checks are met without the signature in
 * front of them. Most refusals are judged twice, by a part of the message and by comparing a
 * Snapshot of the folder with the one taken before.
 */
#include "common/text_codec.h"
#include "support/qstring_print.h"
#include "online/archive_paths.h"
#include "online/cleanup_script.h"
#include "online/update_installer.h"
#include "online/update_fixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kList = "update.ini";

class ArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PublisherKeys keys = GeneratePublisherKeys();
    QString zipPath = dir.filePath(u"update.zip"_s);

    // An empty key stands for the fixture's own public key, so only the case with a foreign key
    // has to name one.
    std::optional<VerifiedArchive> Verify(QString* error, const QByteArray& key = {}) {
        return ReadVerifiedArchive(zipPath, key.isEmpty() ? keys.publicKey : key, error);
    }
};

TEST_F(ArchiveTest, OnlyAWholeArchiveSignedByThePublisherPasses) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> entries;
        bool sign;
        // Runs on the finished zip. What it changes is therefore not covered by the signature,
        // unless it signs anew as resign does.
        std::function<bool(const QString&)> afterSigning; // nullptr: leave as signed
        bool otherKey;
        QString why; // empty: passes; else a part of the refusal
    };
    // The list uses a backslash and the entry a slash for the same file. "MZ new" is six bytes
    // long, which the tampered case relies on.
    const QList<std::pair<QString, QByteArray>> good = {
        {u"update.ini"_s, "a.exe\r\nres\\b.jpg\r\n"},
        {u"a.exe"_s, "MZ new"},
        {u"res/b.jpg"_s, "jpg"}};
    // The signed manifest of good, its header and identity lines replaced.
    auto manifest = [&good](const QByteArray& head) {
        QMap<QString, QByteArray> files;
        for (const auto& [name, bytes] : good)
            files.insert(name, bytes);
        QByteArray text = BuildManifest({u"raindesk"_s, u"2.30"_s}, files);
        // Matches the first three lines exactly as BuildManifest writes them. Should that text
        // change, nothing would be replaced here and the cases for a missing or malformed version
        // would fail because their archives pass.
        text.replace("raindesk-update-manifest 2\nprogram raindesk\nversion 2.30\n", head);
        return text;
    };
    auto resign = [this](const QByteArray& text) {
        // The text is captured by value because the function runs later, in the loop, when the
        // argument is gone.
        return [this, text](const QString& p) { return PutSignedManifest(p, text, keys); };
    };
    // "MZ bad" keeps the signed length and is caught by its content, while "MZ newer" is two bytes
    // longer and is caught by its size. A.exe and a.exe would be one file where case does not
    // count, so the pair is refused. The last case declares 268435457 bytes, one more than 256
    // MiB, for a file that is not in the archive; the limit has to be what stops it, not the
    // missing entry.
    const Case cases[] = {
        {"signed", good, true, nullptr, false, {}},
        {"unsigned", good, false, nullptr, false, u"没有发布者的签名"_s},
        {"other key", good, true, nullptr, true, u"签名无效"_s},
        {"tampered", good, true,
         [](const QString& p) {
             return ReplaceZipEntries(p, {{u"a.exe"_s, {}, "MZ bad"}}, nullptr);
         },
         false, u"已被改动"_s},
        {"added", good, true,
         [](const QString& p) {
             return ReplaceZipEntries(p, {{u"b.dll"_s, {}, "x"}}, nullptr);
         },
         false, u"“b.dll”不在签名的文件清单中"_s},
        {"removed", good, true, [](const QString& p) { return RemoveEntry(p, "res/b.jpg"); }, false,
         u"“res/b.jpg”不在升级包里"_s},
        {"parent part", {{u"../outside.txt"_s, "x"}}, true, nullptr, false, u"上级文件夹"_s},
        {"absolute", {{u"/tmp/outside.txt"_s, "x"}}, true, nullptr, false, u"绝对路径"_s},
        {"drive letter", {{u"C:/Windows/x.dll"_s, "x"}}, true, nullptr, false, u"盘符"_s},
        {"link", good, true, [](const QString& p) { return AddLinkEntry(p, "res/c.jpg", "/etc"); },
         false, u"是链接"_s},
        {"case twins", {{u"A.exe"_s, "1"}, {u"a.exe"_s, "2"}}, true, nullptr, false, u"两次"_s},
        {"longer than signed", good, true,
         [](const QString& p) {
             return ReplaceZipEntries(p, {{u"a.exe"_s, {}, "MZ newer"}}, nullptr);
         },
         false, u"大小与文件清单不符"_s},
        // Signed by the publisher's key all the same: an archive made before the version was
        // signed can no longer be installed.
        {"old format without a version", good, true,
         resign(manifest("raindesk-update-manifest 1\n")), false, u"没有版本号"_s},
        {"no version line", good, true,
         resign(manifest("raindesk-update-manifest 2\nprogram raindesk\n")), false,
         u"没有版本号"_s},
        {"version not a number", good, true,
         resign(manifest("raindesk-update-manifest 2\nprogram raindesk\nversion 2.30a\n")), false,
         u"不是数字"_s},
        {"declares more than the bound", good, true,
         resign(manifest("raindesk-update-manifest 2\nprogram raindesk\nversion 2.30\n") +
                QByteArray(64, '0') + " 268435457 big.dll\n"),
         false, u"上限"_s},
    };
    // The foreign key is a valid one from a second pair, so the refusal is about who signed and
    // not about a malformed key.
    const PublisherKeys other = GeneratePublisherKeys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(zipPath);
        ASSERT_EQ(MakeArchive(zipPath, c.entries, c.sign ? &keys : nullptr), QString());
        if (c.afterSigning) {
            // An alteration that could not be made stops the test, since the case would otherwise
            // check an untouched archive.
            ASSERT_TRUE(c.afterSigning(zipPath));
        }
        QString error;
        const auto archive = Verify(&error, c.otherKey ? other.publicKey : QByteArray());
        if (c.why.isEmpty()) {
            ASSERT_TRUE(archive.has_value()) << error.toStdString();
            EXPECT_EQ(archive->identity, (UpdateIdentity{u"raindesk"_s, u"2.30"_s}));
            EXPECT_EQ(archive->files.value(u"a.exe"_s), "MZ new");
            // The manifest describes the files and is not one of them; otherwise it would be
            // handed on to be installed.
            EXPECT_FALSE(archive->files.contains(QLatin1String(kManifestName)));
        } else {
            EXPECT_FALSE(archive.has_value());
            EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
            // Each refusal must also tell the person that nothing was changed.
            EXPECT_TRUE(error.contains(u"未作任何改动"_s)) << error.toStdString();
        }
    }
}

TEST(ArchivePaths, EveryWayOutIsRefused) {
    // Beyond plain parent parts, the list holds ways that are easy to miss: D:x.exe is relative to
    // the current folder of drive D, a.txt:stream names a second stream of a file on Windows, and
    // both contain a colon. Empty and single-dot parts are refused rather than tidied up.
    for (const QString& bad :
         {u"..\\outside.txt"_s, u"res/../../x"_s, u"\\x.exe"_s, u"/x"_s, u"D:x.exe"_s,
          u"a.txt:stream"_s, u"res//x"_s, u"./x"_s, u""_s, u"a\nb"_s}) {
        QString error;
        EXPECT_FALSE(InsideRelativePath(bad, &error).has_value()) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // Backslashes come back as slashes, so one form is used from here on. Passing nullptr for the
    // error is allowed.
    EXPECT_EQ(InsideRelativePath(u"res\\北京-北京.jpg"_s, nullptr), u"res/北京-北京.jpg"_s);
    // Two dots are refused only as a whole part of the path, not inside a name.
    EXPECT_EQ(InsideRelativePath(u"a..b.txt"_s, nullptr), u"a..b.txt"_s);
}

// The public half of the key pair that the archive fuzzer's signed seeds are signed with.
QByteArray FuzzSeedPublicKey() {
    // The same seed gives the same pair each time, so no key file has to be kept. It must be
    // exactly crypto_sign_SEEDBYTES long, 32 bytes, which is checked before it is used.
    const QByteArray seed = "raindesk-archive-fuzzer-key-seed";
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    // sodium_init returns 1 when the library was already initialized and -1 on failure, hence the
    // test for at least 0.
    EXPECT_EQ(sodium_init() >= 0 && seed.size() == crypto_sign_SEEDBYTES, true);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                             reinterpret_cast<unsigned char*>(secretKey.data()),
                             reinterpret_cast<const unsigned char*>(seed.constData()));
    return publicKey;
}

// An archive that is not the publisher's costs no more than its manifest, whatever it declares:
// the fuzzer's seeds are refused before what they declare is allocated or unpacked, and its
// signed seed passes, so that the fuzzer gets past the signature.
TEST(ArchiveSeeds, RefusedBeforeWhatTheyDeclareIsRead) {
    struct Case {
        const char* file;
        QString why; // empty: passes
    };
    // The messages quote the declared sizes: 4611686018427387904 is 2 to the power of 62, and
    // 62914587 is 27 bytes over 60 MiB. Both are declared for the manifest, the first entry
    // needed, so reading has to stop before anything is checked against a signature.
    const Case cases[] = {
        {"huge-declared.zip", u"“update-manifest.txt”过大（4611686018427387904 字节"_s},
        {"bomb.zip", u"“update-manifest.txt”过大（62914587 字节"_s},
        {"signed.zip", {}},
    };
    const QByteArray key = FuzzSeedPublicKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        // ARCHIVE_SEEDS comes from the build and names the folder of the seeds.
        const auto archive = ReadVerifiedArchive(
            QString::fromUtf8(ARCHIVE_SEEDS) + u'/' + QString::fromUtf8(c.file), key, &error);
        if (c.why.isEmpty()) {
            ASSERT_TRUE(archive.has_value()) << error.toStdString();
            EXPECT_FALSE(archive->names.isEmpty());
        } else {
            EXPECT_FALSE(archive.has_value());
            EXPECT_TRUE(error.contains(c.why)) << error.toStdString();
        }
    }
}

TEST(RemoveTree, NeverFollowsALink) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    // Three kinds of link are tried: one to a folder deep in the tree, one to a file at its top,
    // and one that is itself the path to be removed.
    const QString root = dir.filePath(u"tree/"_s);
    WriteTree(root, {{u"a.txt"_s, "a"}, {u"sub/b.txt"_s, "b"}});
    WriteTree(outside.path() + u'/', {{u"keep.txt"_s, "keep"}});
    ASSERT_TRUE(QFile::link(outside.path(), root + u"sub/link"_s));
    ASSERT_TRUE(QFile::link(outside.filePath(u"keep.txt"_s), root + u"file-link"_s));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(u"top-link"_s)));
    const auto before = Snapshot(outside.path());

    // Given a link, the function removes the link and leaves the folder it leads to.
    EXPECT_TRUE(RemoveTreeWithoutFollowingLinks(dir.filePath(u"top-link"_s)));
    EXPECT_TRUE(RemoveTreeWithoutFollowingLinks(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    // isSymLink looks at the link itself, whereas exists would look at what it leads to.
    EXPECT_FALSE(QFileInfo(dir.filePath(u"top-link"_s)).isSymLink());
    EXPECT_EQ(Snapshot(outside.path()), before);
}

// An installed version in a temporary application folder and a new one to put in its place.
class InstallTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString app = dir.filePath(u"app/"_s);
    const QMap<QString, QByteArray> oldFiles = {
        {u"old.exe"_s, "MZ old"}, {u"res/a.jpg"_s, "old a"}, {u"keep.txt"_s, "user file"}};

    // keep.txt is missing from the installed files in Target, which makes it the person's own
    // file: no installation may touch it.
    void SetUp() override { WriteTree(app, oldFiles); }

    InstallTarget Target(ScriptKind kind = ScriptKind::PosixShell) const {
        return {.appDir = app,
                .installedFiles = {u"old.exe"_s, u"res\\a.jpg"_s, u"update.ini"_s},
                .runningProgram = app + u"old.exe"_s,
                .programVersion = u"2.29"_s,
                .scriptKind = kind};
    }

    // Puts the archive together without a zip or signature, so it can hold names that
    // ReadVerifiedArchive would refuse. The list comes first in names; the others follow in the
    // sorted order of the map.
    static VerifiedArchive Archive(const QByteArray& list, const QMap<QString, QByteArray>& extra) {
        VerifiedArchive a;
        a.identity = {u"raindesk"_s, u"2.30"_s};
        a.names.append(u"update.ini"_s);
        a.files.insert(u"update.ini"_s, list);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
            a.names.append(it.key());
            a.files.insert(it.key(), it.value());
        }
        return a;
    }
};

TEST_F(InstallTest, NewFilesReplaceTheOldInListOrderAndTheProgramStartsLast) {
    const auto archive = Archive("新版.exe\r\nres\\b.jpg\r\nsub\\dir\\c.txt\r\nupdate.ini\r\n",
                                 {{u"新版.exe"_s, "MZ new"},
                                  {u"res/b.jpg"_s, "b"},
                                  {u"sub/dir/c.txt"_s, "c"},
                                  {u"res/later.jpg"_s, "later"}});
    const InstallResult r = InstallUpdate(archive, Target());
    ASSERT_TRUE(r.installed) << r.message.toStdString();
    // The program to start is the one on the first line of the list.
    EXPECT_EQ(r.programToStart, app + u"新版.exe"_s);
    EXPECT_EQ(r.cleanupScript, app + u"update.sh"_s);
    const auto now = Snapshot(app);
    EXPECT_EQ(now.value(u"新版.exe"_s), "MZ new");
    EXPECT_EQ(now.value(u"sub/dir/c.txt"_s), "c");
    EXPECT_EQ(now.value(u"res/b.jpg"_s), "b");
    EXPECT_EQ(now.value(u"keep.txt"_s), "user file");
    EXPECT_TRUE(now.contains(u"update.ini"_s));
    EXPECT_FALSE(now.contains(u"old.exe"_s));
    EXPECT_FALSE(now.contains(u"res/a.jpg"_s));
    // Kept aside for the clean-up script, which deletes the old program once it has ended.
    EXPECT_EQ(now.value(u"update-old/old.exe"_s), "MZ old");
    EXPECT_TRUE(ReadAll(r.cleanupScript).contains((app + u"update-old/old.exe"_s).toUtf8()));
    // A picture the list does not name waits in the update folder for the next start.
    EXPECT_EQ(now.value(u"update/res/later.jpg"_s), "later");
    // The file was moved out of the update folder, not copied.
    EXPECT_FALSE(now.contains(u"update/新版.exe"_s));
    // A journal left behind would make the next start take this for an interrupted installation.
    EXPECT_FALSE(now.contains(u"update-journal.txt"_s));
    EXPECT_FALSE(now.contains(u"update.lock"_s));
}

// Whatever the update list announced, only what the signature vouches for counts.
TEST_F(InstallTest, OnlyANewerVersionOfThisProgramIsInstalled) {
    struct Case {
        const char* name;
        UpdateIdentity identity;
        QString why; // empty: installed
    };
    // Again decimal numbers: 2.100 is 2.1 and older than 2.29, while 2.3 is newer. The other
    // program is refused although its 3.0 is higher. The case that installs has to stay last,
    // because it changes the folder the others are compared with.
    const Case cases[] = {
        {"the running version again",
         {u"raindesk"_s, u"2.29"_s},
         u"不比正在使用的版本（2.29）新"_s},
        {"an older one", {u"raindesk"_s, u"2.100"_s}, u"不比正在使用的版本（2.29）新"_s},
        {"another program", {u"otherdesk"_s, u"3.0"_s}, u"“otherdesk”的，不是本程序的"_s},
        {"newer", {u"raindesk"_s, u"2.3"_s}, {}},
    };
    const auto before = Snapshot(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto archive = Archive("新版.exe\r\n", {{u"新版.exe"_s, "MZ new"}});
        archive.identity = c.identity;
        const InstallResult r = InstallUpdate(archive, Target());
        EXPECT_EQ(r.installed, c.why.isEmpty()) << r.message.toStdString();
        if (!c.why.isEmpty()) {
            EXPECT_TRUE(r.message.contains(c.why)) << r.message.toStdString();
            EXPECT_TRUE(r.message.contains(u"未作任何改动"_s)) << r.message.toStdString();
            EXPECT_EQ(Snapshot(app), before);
        }
    }
}

// The process is killed (a child stops dead after a given move) and the next start repairs the
// folder: back to the old version, or forward when the new program is the one that starts.
TEST_F(InstallTest, AnInterruptedInstallationIsRepairedAtTheNextStart) {
    // In this style the child is forked and goes on with the parent's temporary folder. The
    // "threadsafe" style would run the test again from its start, with a folder of its own, and
    // the parent would find nothing to repair.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The folder after a repair that went forward. Snapshot also lists folders, with a closing
    // slash and no bytes, and the comparison leaves no room for a journal, script or update
    // folder.
    const QMap<QString, QByteArray> newVersion = {
        {u"新版.exe"_s, "MZ new"},
        {u"res/"_s, {}},
        {u"res/b.jpg"_s, "b"},
        {u"update.ini"_s, "新版.exe\r\nres\\b.jpg\r\nupdate.ini\r\n"},
        {u"keep.txt"_s, "user file"}};
    struct Case {
        const char* name;
        QString killedAfter; // the move after which the process dies
        QString restarted;   // the program that starts next
        UpdateRepair::Outcome outcome;
        QString says;
    };
    // The last two cases are killed at the same point and differ only in the program that starts
    // next. The old one running means going back, the new one means finishing.
    const Case cases[] = {
        {"after the old program was moved aside", u"old.exe"_s, u"old.exe"_s,
         UpdateRepair::Outcome::RolledBack, u"已恢复原来的版本"_s},
        {"after the new program was moved in", u"新版.exe"_s, u"old.exe"_s,
         UpdateRepair::Outcome::RolledBack, u"已恢复原来的版本"_s},
        {"after the last move, the old program starts", u"update.ini"_s, u"old.exe"_s,
         UpdateRepair::Outcome::RolledBack, u"已恢复原来的版本"_s},
        {"after the last move, the new program starts", u"update.ini"_s, u"新版.exe"_s,
         UpdateRepair::Outcome::RolledForward, u"已完成安装"_s},
    };
    const auto before = Snapshot(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto archive = Archive("新版.exe\r\nres\\b.jpg\r\nupdate.ini\r\n",
                                     {{u"新版.exe"_s, "MZ new"}, {u"res/b.jpg"_s, "b"}});
        InstallTarget target = Target();
        // Called after each move, in the child. _Exit runs no destructors or exit handlers, so the
        // temporary folder, the journal and the lock stay as a sudden death leaves them.
        target.afterMove = [&c](const QString& path) {
            if (path == c.killedAfter)
                std::_Exit(9);
        };
        EXPECT_EXIT(InstallUpdate(archive, target), ::testing::ExitedWithCode(9), "");
        EXPECT_FALSE(QFileInfo::exists(app + u"old.exe"_s)); // the folder is as the kill left it

        const UpdateRepair repair = RepairInterruptedUpdate(app, app + c.restarted);
        EXPECT_EQ(repair.outcome, c.outcome);
        EXPECT_TRUE(repair.message.contains(c.says)) << repair.message.toStdString();
        if (c.outcome == UpdateRepair::Outcome::RolledBack) {
            EXPECT_EQ(Snapshot(app), before);
        } else {
            EXPECT_EQ(Snapshot(app), newVersion);
        }
        // A second call must find nothing, which shows that the repair also removed its own
        // traces.
        EXPECT_EQ(RepairInterruptedUpdate(app, app + c.restarted).outcome,
                  UpdateRepair::Outcome::Nothing);
        // Puts the old version back, since a case that went forward leaves the new one.
        RemoveTreeWithoutFollowingLinks(app);
        WriteTree(app, oldFiles);
    }
}

TEST_F(InstallTest, AFailedStepPutsTheOldVersionBackAndSaysSo) {
    // The third file needs a folder called sub, and a file is in the way. By then the first two
    // files of the list have had their turn, so there is something to undo.
    WriteAll(app + u"sub"_s, "a file where a folder must go");
    const auto before = Snapshot(app);
    const auto archive =
        Archive("新版.exe\r\nres\\b.jpg\r\nsub\\dir\\c.txt\r\n",
                {{u"新版.exe"_s, "MZ new"}, {u"res/b.jpg"_s, "b"}, {u"sub/dir/c.txt"_s, "c"}});
    const InstallResult r = InstallUpdate(archive, Target());
    EXPECT_FALSE(r.installed);
    EXPECT_TRUE(r.message.contains(u"已恢复原来的版本"_s)) << r.message.toStdString();
    // An empty path keeps a caller from starting a program that has been taken away again.
    EXPECT_TRUE(r.programToStart.isEmpty());
    // Nothing of the new version is left behind to be picked up at the next start.
    EXPECT_EQ(Snapshot(app), before);
}

TEST_F(InstallTest, ListLinesAndLinksThatLeadOutChangeNothing) {
    QTemporaryDir outside;
    const auto before = Snapshot(app);
    struct Case {
        const char* name;
        QByteArray list;
        QString why;
    };
    const Case cases[] = {
        {"parent part", "新版.exe\r\n..\\outside.txt\r\n", u"上级文件夹"_s},
        {"drive letter", "新版.exe\r\nC:\\Windows\\x.dll\r\n", u"盘符"_s},
        {"not in archive", "新版.exe\r\nmissing.dll\r\n", u"不在升级包里"_s},
        {"no list", {}, u"没有 update.ini"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ../outside.txt is in the archive on purpose: the refusal must be about where the path
        // leads and not about a missing file.
        auto archive = Archive(c.list, {{u"新版.exe"_s, "MZ new"}, {u"../outside.txt"_s, "x"}});
        // An empty list stands for an archive without update.ini, so the entry itself is taken
        // out.
        if (c.list.isEmpty())
            archive.files.remove(u"update.ini"_s);
        const InstallResult r = InstallUpdate(archive, Target());
        EXPECT_FALSE(r.installed);
        EXPECT_TRUE(r.message.contains(c.why)) << r.message.toStdString();
        EXPECT_EQ(Snapshot(app), before);
    }
    // Made after the loop so that the cases above compare against a folder without it. The path
    // linked\x.dll looks harmless as text, and only the folder on disk shows that it leads
    // outside.
    ASSERT_TRUE(QFile::link(outside.path(), app + u"linked"_s));
    const auto linked = Snapshot(app);
    const InstallResult r =
        InstallUpdate(Archive("linked\\x.dll\r\n", {{u"linked/x.dll"_s, "x"}}), Target());
    EXPECT_FALSE(r.installed);
    EXPECT_TRUE(r.message.contains(u"链接"_s)) << r.message.toStdString();
    EXPECT_EQ(Snapshot(app), linked);
    EXPECT_TRUE(Snapshot(outside.path()).isEmpty());
}

TEST(CleanupScript, ShellScriptRemovesTheOldProgramTheFolderAndItself) {
    if (QStandardPaths::findExecutable(u"sh"_s).isEmpty())
        GTEST_SKIP() << "no sh";
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"update-old/"_s);
    // The apostrophe would end a single-quoted string in the shell, and the Chinese character
    // checks the encoding; both have to come through the quoting.
    const QString program = folder + u"it's 旧.exe"_s;
    WriteTree(folder, {{u"it's 旧.exe"_s, "MZ"}, {u"res/a.jpg"_s, "a"}});
    // Without write permission a plain rm may stop and ask, so the script has to delete without a
    // question.
    QFile::setPermissions(program, QFile::ReadOwner);
    const QString script = dir.filePath(u"update.sh"_s);
    WriteAll(script, CleanupScriptText(ScriptKind::PosixShell, program, folder));
    ASSERT_EQ(QProcess::execute(u"sh"_s, {script}), 0);
    EXPECT_FALSE(QFileInfo::exists(program));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(script));
}

TEST(CleanupScript, BatchForcesWaitsGivesUpAndDeletesItself) {
    const QByteArray bat = CleanupScriptText(ScriptKind::WindowsBatch, u"C:/程序/100%/旧.exe"_s,
                                             u"C:/程序/update-old/"_s);
    // A percent sign starts a variable in a batch file and is doubled to stand for itself. Slashes
    // become backslashes, and the text is GBK.
    const QByteArray x = ToGbk(u"\"C:\\程序\\100%%\\旧.exe\""_s);
    // Deleting fails while the old program still runs, so the script tries again up to 60 times.
    // Two pings are about a second apart, which makes it give up after roughly a minute. The
    // folder's closing slash is dropped, so no backslash stands before the quote, and %~f0 is the
    // script's own path, deleted last.
    const QByteArray expected = "@echo on\r\n"
                                "set tries=0\r\n"
                                ":try\r\n"
                                "del /f /q " +
                                x +
                                "\r\n"
                                "if not exist " +
                                x +
                                " goto done\r\n"
                                "set /a tries+=1\r\n"
                                "if %tries% geq 60 goto done\r\n"
                                "ping -n 2 127.0.0.1 >nul\r\n"
                                "goto try\r\n"
                                ":done\r\n"
                                "rmdir /s /q " +
                                ToGbk(u"\"C:\\程序\\update-old\""_s) +
                                "\r\n"
                                "del /f /q \"%~f0\"\r\n";
    EXPECT_EQ(bat, expected);
}

TEST(EmbeddedInstalledFiles, ListsTheInstalledVersionInOrder) {
    const QStringList files = EmbeddedInstalledFiles();
    // The count, an entry near the top and both ends are checked, so a change to the embedded list
    // has to be made here too. Paths keep their backslashes, as in update.ini.
    ASSERT_EQ(files.size(), 14);
    EXPECT_EQ(files.first(), u"澜衡雨强通Ver2.29.exe"_s);
    EXPECT_EQ(files[2], u"res\\北京-北京.jpg"_s);
    EXPECT_EQ(files.last(), u"update.ini"_s);
}

} // namespace
