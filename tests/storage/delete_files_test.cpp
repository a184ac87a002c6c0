#include "storage/files/delete_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Files go to the recycle bin, so the bin and the home it belongs to are a temporary folder of
// the test's own: nothing lands in the trash of whoever runs the tests.
class DeleteFilesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedHome_ = qgetenv("HOME");
        savedData_ = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", dir_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath(u"data"_s).toLocal8Bit());
        QDir(dir_.path()).mkpath(u"work/sub.tmp"_s);
    }
    void TearDown() override {
        qputenv("HOME", savedHome_);
        if (savedData_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedData_);
    }

    QString Work(const QString& name) const { return dir_.filePath(u"work/"_s + name); }
    void Touch(const QString& name) const {
        QFile f(Work(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    bool Exists(const QString& name) const { return QFileInfo::exists(Work(name)); }
    bool InTrash(const QString& name) const {
        return QFileInfo::exists(dir_.filePath(u"data/Trash/files/"_s + name));
    }

private:
    QTemporaryDir dir_;
    QByteArray savedHome_;
    QByteArray savedData_;
};

TEST_F(DeleteFilesTest, DeletesMatchingFilesAndNoDirectories) {
    for (const QString& name : {u"a.tmp"_s, u"bb.tmp"_s, u"c.txt"_s, u"a.tmp.keep"_s})
        Touch(name);
    EXPECT_TRUE(DeleteFiles(Work(u"*.tmp"_s)));
    EXPECT_FALSE(Exists(u"a.tmp"_s));
    EXPECT_FALSE(Exists(u"bb.tmp"_s));
    EXPECT_TRUE(Exists(u"c.txt"_s));
    EXPECT_TRUE(Exists(u"a.tmp.keep"_s));
    EXPECT_TRUE(QFileInfo(Work(u"sub.tmp"_s)).isDir());
#ifdef Q_OS_LINUX
    EXPECT_TRUE(InTrash(u"a.tmp"_s)); // the freedesktop.org bin of the (temporary) home
#endif
}

TEST_F(DeleteFilesTest, QuestionMarkIsOneCharacterAndBracketsAreLiteral) {
    for (const QString& name : {u"x1.dat"_s, u"x12.dat"_s, u"[1].dat"_s, u"1.dat"_s})
        Touch(name);
    EXPECT_TRUE(DeleteFiles(Work(u"x?.dat"_s)));
    EXPECT_FALSE(Exists(u"x1.dat"_s));
    EXPECT_TRUE(Exists(u"x12.dat"_s));
    EXPECT_TRUE(DeleteFiles(Work(u"[1].dat"_s)));
    EXPECT_FALSE(Exists(u"[1].dat"_s));
    EXPECT_TRUE(Exists(u"1.dat"_s));
}

TEST_F(DeleteFilesTest, NothingToDeleteIsSuccess) {
    EXPECT_TRUE(DeleteFiles(Work(u"*.none"_s)));
    EXPECT_TRUE(DeleteFiles(Work(u"missing.txt"_s)));
    EXPECT_TRUE(DeleteFiles(Work(u"sub.tmp"_s))); // a directory is not a file to delete
    EXPECT_TRUE(QFileInfo(Work(u"sub.tmp"_s)).isDir());
}

#ifdef Q_OS_LINUX
// A file that neither the bin nor a plain removal can take, even for root.
TEST_F(DeleteFilesTest, AFileThatStaysGivesFalse) {
    EXPECT_FALSE(DeleteFiles(u"/proc/self/status"_s));
}
#endif

} // namespace
