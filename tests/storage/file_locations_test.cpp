#include "storage/files/file_locations.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(FileLocations, UserFilesBesideAWritableProgramFolder) {
    QTemporaryDir dir;
    const QString exe = dir.filePath(u"bin"_s);
    QDir().mkpath(exe);
    const FileLocations l =
        ResolveFileLocations(exe, dir.filePath(u"config"_s), dir.filePath(u"data"_s));
    EXPECT_EQ(l.AppDir, exe + u"/"_s);
    EXPECT_EQ(l.OptionsFile, dir.filePath(u"config/tessaly/RainDesk/options.ini"_s));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"config/tessaly/RainDesk"_s)).isDir());
    EXPECT_TRUE(l.userFilesBesideProgram);
    EXPECT_EQ(l.UserFormulaFile, exe + u"/自定义暴雨强度公式.txt"_s);
    EXPECT_EQ(l.CustomPipeFile, exe + u"/自定义管道.ini"_s);
    // Not installed: the manual beside the program, and pictures in res/, where updates bring them.
    EXPECT_EQ(l.PictureFolder, exe + u"/res/"_s);
    EXPECT_EQ(l.ManualFolder, exe + u"/"_s);
}

TEST(FileLocations, UserFilesInTheDataFolderWhenTheProgramFolderIsNotWritable) {
    // A folder that cannot take files stands in for a system-wide install; a missing one does so
    // also for root, to whom every existing folder is writable.
    QTemporaryDir dir;
    const FileLocations l = ResolveFileLocations(
        dir.filePath(u"not-there"_s), dir.filePath(u"config"_s), dir.filePath(u"data"_s));
    EXPECT_FALSE(l.userFilesBesideProgram);
    EXPECT_EQ(l.UserFormulaFile, dir.filePath(u"data/自定义暴雨强度公式.txt"_s));
    EXPECT_EQ(l.CustomPipeFile, dir.filePath(u"data/自定义管道.ini"_s));
    EXPECT_TRUE(QFileInfo(dir.filePath(u"data"_s)).isDir());
}

// An installed program keeps no user files beside itself, even where it may write (as root in
// /usr/bin, which the package manager then leaves behind); a portable copy in a folder of the
// user's own keeps them there. A folder of another user counts as the system's: as root, a folder
// given to "nobody"; otherwise /tmp, which belongs to root.
TEST(FileLocations, AProgramInASystemFolderKeepsUserFilesInTheDataFolder) {
    QTemporaryDir dir;
    const QString own = dir.filePath(u"portable"_s);
    const QString others = dir.filePath(u"others"_s);
    QDir().mkpath(own);
    QDir().mkpath(others);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
    const struct {
        QString folder;
        bool beside;
    } cases[] = {
        {own, true},
        {u"/usr/bin"_s, false},
        {u"/opt/raindesk"_s, false},
        {root ? others : u"/tmp"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(IsSystemFolder(c.folder), !c.beside);
        const FileLocations l =
            ResolveFileLocations(c.folder, dir.filePath(u"config"_s), dir.filePath(u"data"_s));
        EXPECT_EQ(l.userFilesBesideProgram, c.beside);
        EXPECT_EQ(l.UserFormulaFile,
                  (c.beside ? c.folder : dir.filePath(u"data"_s)) + u"/自定义暴雨强度公式.txt"_s);
    }
}

// The user files an earlier version left beside an installed program are not lost: each is
// copied into the data folder where it has none of its own, and the original stays.
TEST(FileLocations, UserFilesLeftBesideAnInstalledProgramAreCopiedOnce) {
    QTemporaryDir dir;
    FileLocations l;
    l.AppDir = dir.filePath(u"bin/"_s);
    l.UserFilesDir = dir.filePath(u"data/"_s);
    QDir().mkpath(l.AppDir);
    QDir().mkpath(l.UserFilesDir);
    WriteAll(l.AppDir + u"自定义管道.ini"_s, "[old]\r\n");
    WriteAll(l.AppDir + u"自定义暴雨强度公式.txt"_s, "// old\r\n");
    WriteAll(l.UserFilesDir + u"自定义暴雨强度公式.txt"_s, "// mine\r\n");
    CopyUserFilesLeftBesideProgram(l);
    EXPECT_EQ(ReadAll(l.UserFilesDir + u"自定义管道.ini"_s), "[old]\r\n");
    EXPECT_EQ(ReadAll(l.UserFilesDir + u"自定义暴雨强度公式.txt"_s), "// mine\r\n");
    EXPECT_TRUE(QFile::exists(l.AppDir + u"自定义管道.ini"_s));
    EXPECT_EQ(QDir(l.UserFilesDir).entryList(QDir::Files).size(), 2);
}

// A picture whose copy cannot replace its target (here a folder of that name stands in the way,
// as a full disk or a locked file would) keeps the old one, stays in update/ for the next start,
// and takes nothing else of update/ with it.
TEST(FileLocations, APictureThatCannotBeMovedLosesNothing) {
    QTemporaryDir dir;
    const FileLocations l =
        ResolveFileLocations(dir.path(), dir.filePath(u"config"_s), dir.filePath(u"data"_s));
    QDir().mkpath(l.UpdateFolder + u"res"_s);
    QDir().mkpath(l.PictureFolder + u"blocked.png/inside"_s);
    for (const QString& name : {u"res/blocked.png"_s, u"res/b.png"_s, u"notes.txt"_s}) {
        QFile f(l.UpdateFolder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new");
    }
    MovePicturesLeftByUpdate(l);
    EXPECT_TRUE(QFileInfo(l.PictureFolder + u"blocked.png/inside"_s).isDir());
    EXPECT_TRUE(QFileInfo::exists(l.UpdateFolder + u"res/blocked.png"_s));
    EXPECT_FALSE(QFileInfo::exists(l.PictureFolder + u"blocked.png.part"_s));
    EXPECT_TRUE(QFileInfo::exists(l.PictureFolder + u"b.png"_s));
    EXPECT_FALSE(QFileInfo::exists(l.UpdateFolder + u"res/b.png"_s));
    EXPECT_TRUE(QFileInfo::exists(l.UpdateFolder + u"notes.txt"_s));
}

TEST(FileLocations, PicturesLeftByAnUpdateMoveIntoThePictureFolder) {
    QTemporaryDir dir;
    const FileLocations l =
        ResolveFileLocations(dir.path(), dir.filePath(u"config"_s), dir.filePath(u"data"_s));
    QDir().mkpath(l.UpdateFolder + u"res/广东"_s);
    QDir().mkpath(l.PictureFolder);
    for (const QString& name : {u"res/广东/广州.png"_s, u"res/a.jpg"_s}) {
        QFile f(l.UpdateFolder + name);
        f.open(QIODevice::WriteOnly);
        f.write("new");
    }
    {
        QFile old(l.PictureFolder + u"a.jpg"_s);
        old.open(QIODevice::WriteOnly);
        old.write("old");
    }
    MovePicturesLeftByUpdate(l);
    EXPECT_FALSE(QFileInfo::exists(l.UpdateFolder));
    QFile a(l.PictureFolder + u"a.jpg"_s);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "new");
    EXPECT_TRUE(QFileInfo::exists(l.PictureFolder + u"广东/广州.png"_s));
}

// Installed by the package, the program finds the manual with the package's documents and the
// pictures in its data folder, and the pictures an update leaves beside the program (where the
// archive brings them) move there; without those folders it keeps today's portable layout.
TEST(FileLocations, AnInstalledProgramFindsManualAndPicturesUnderShare) {
    QTemporaryDir dir;
    const QString usr = dir.filePath(u"usr"_s);
    QDir().mkpath(usr + u"/bin"_s);
    QDir().mkpath(usr + u"/share/doc/raindesk"_s);
    const FileLocations l =
        ResolveFileLocations(usr + u"/bin"_s, dir.filePath(u"config"_s), dir.filePath(u"data"_s));
    EXPECT_EQ(l.ManualFolder, usr + u"/share/doc/raindesk/"_s);
    EXPECT_EQ(l.PictureFolder, usr + u"/share/raindesk/res/"_s);
    EXPECT_EQ(l.UpdateFolder, usr + u"/bin/update/"_s);

    QDir().mkpath(l.UpdateFolder + u"res"_s);
    WriteAll(l.UpdateFolder + u"res/广东-广州.jpg"_s, "new");
    MovePicturesLeftByUpdate(l);
    EXPECT_EQ(ReadAll(usr + u"/share/raindesk/res/广东-广州.jpg"_s), "new");
    EXPECT_FALSE(QFileInfo::exists(l.UpdateFolder));
}
