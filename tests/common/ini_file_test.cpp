/*
 * Exercises the settings files and the text layer below them on real files: parsing and editing
 * ini text, detecting encodings, splitting lines, and reading and replacing files. Each test that
 * needs files makes its own temporary folder, so the tests share no state and can run in any
 * order. Many compare raw bytes, because a save has to leave untouched lines, line ends and the
 * encoding as they were. The special files are made with POSIX calls and /dev/zero is read, so a
 * Unix system is needed.
 */
#include "common/ini_file.h"
#include "common/text_codec.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

TEST(IniFile, ReadsLikeTheProfileFunctions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"options.ini"_s);
    // Mixes what a hand-edited file may hold: a comment, spaces around "=", a quoted value, and
    // both CR LF and bare LF.
    WriteAll(path, ToGbk(u"; note\r\n[LastData]\r\n 重现期 = 5 \r\n明沟宽=\"0.40\"\r\n"
                         u"管材序号=abc\r\n[options]\n显示适用范围图示=2\n"_s));
    const IniFile ini = IniFile::Load(path);
    // Names come back as spelled in the file, while the lookups below find them in another case.
    EXPECT_EQ(ini.SectionNames(), (QStringList{u"LastData"_s, u"options"_s}));
    EXPECT_EQ(ini.ReadString(u"LASTDATA"_s, u"重现期"_s, u"x"_s), u"5"_s);
    // The quotes around the value are dropped, as the spaces around the 5 were.
    EXPECT_EQ(ini.ReadString(u"LASTDATA"_s, u"明沟宽"_s, u"x"_s), u"0.40"_s);
    EXPECT_EQ(ini.ReadString(u"LASTDATA"_s, u"市"_s, u"def"_s), u"def"_s);
    EXPECT_EQ(ini.ReadInteger(u"LASTDATA"_s, u"管材序号"_s, -1), -1); // not a number: default
    // The stored value is 2, so true is not tied to 1.
    EXPECT_TRUE(ini.ReadBool(u"OPTIONS"_s, u"显示适用范围图示"_s, false));
    EXPECT_FALSE(ini.ReadBool(u"OPTIONS"_s, u"missing"_s, false));
}

TEST(IniFile, WritingKeepsOtherLinesAndEncoding) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"options.ini"_s);
    const QString original = u"; keep me\r\n[OPTIONS]\r\n显示适用范围图示=1\r\n\r\n"
                             u"[OTHER]\r\nx=1\r\n"_s;
    WriteAll(path, ToGbk(original));
    IniFile ini = IniFile::Load(path);
    // "options" finds "[OPTIONS]", and the line is changed where it stands; false is stored as 0.
    ini.WriteBool(u"options"_s, u"显示适用范围图示"_s, false);
    // A new key goes after the last key of its section, before the blank line that parts it from
    // the next one.
    ini.WriteString(u"OPTIONS"_s, u"新键"_s, u"值"_s);
    // A section the file lacks is added at the end.
    ini.WriteInteger(u"LASTDATA"_s, u"计算类型序号"_s, 3);
    QString error;
    ASSERT_TRUE(ini.Save(path, &error)) << error.toStdString();
    // Comparing bytes also covers the comment, the blank line, CR LF and GBK, none of which
    // reading the values back would show.
    EXPECT_EQ(ReadAll(path),
              ToGbk(u"; keep me\r\n[OPTIONS]\r\n显示适用范围图示=0\r\n新键=值\r\n\r\n"
                    u"[OTHER]\r\nx=1\r\n[LASTDATA]\r\n计算类型序号=3\r\n"_s));
    const IniFile again = IniFile::Load(path);
    EXPECT_EQ(again.ReadInteger(u"LASTDATA"_s, u"计算类型序号"_s, 1), 3);
    EXPECT_EQ(again.ReadString(u"OPTIONS"_s, u"新键"_s, QString()), u"值"_s);
}

TEST(IniFile, EraseSectionRemovesOnlyIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pipes.ini"_s);
    WriteAll(path, "[A]\r\nDiamter=1|2\r\n[B]\r\nDiamter=3\r\n");
    IniFile ini = IniFile::Load(path);
    ini.EraseSection(u"a"_s);
    // The section goes with its heading and its keys; "[B]" has the same key and keeps it.
    EXPECT_EQ(ini.Lines(), (QStringList{u"[B]"_s, u"Diamter=3"_s}));
}

struct EncodingCase {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
};

TEST(TextCodec, DetectsAndKeepsEncodings) {
    const QString text = u"// 我的公式\r\n50001|湖北|黄石|4369|2417|0.79||7|0.7655\r\n"_s;
    // Plain ASCII is the same in GBK and UTF-8, so the bytes cannot decide it; the expected answer
    // is GBK.
    const EncodingCase cases[] = {
        {"gbk", ToGbk(text), TextEncoding::Gbk},
        {"utf8", text.toUtf8(), TextEncoding::Utf8},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TextEncoding::Utf8Bom},
        {"utf16le bom", EncodeText(text, TextEncoding::Utf16LeBom), TextEncoding::Utf16LeBom},
        {"ascii", QByteArray("0|1|2\r\n"), TextEncoding::Gbk},
    };
    for (const auto& c : cases) {
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
        // Encoding what was decoded must give the same bytes, including the byte order mark where
        // there was one.
        EXPECT_EQ(EncodeText(decoded.text, decoded.encoding), c.bytes) << c.name;
    }
}

TEST(TextCodec, SplitsOnAnyLineEnd) {
    // CR LF counts as one line end, while a CR or LF alone also ends a line.
    EXPECT_EQ(SplitLines(u"a\r\nb\rc\nd"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    // The final line end opens no further line: two line ends make two lines, not three.
    EXPECT_EQ(SplitLines(u"a\r\n\r\n"_s), (QStringList{u"a"_s, u""_s}));
    EXPECT_TRUE(SplitLines(QString()).isEmpty());
    // Each line gets its own line end, the last one too, so splitting the result gives the same
    // list again.
    EXPECT_EQ(JoinLinesCrLf({u"a"_s, u""_s}), u"a\r\n\r\n"_s);
}

TEST(TextCodec, AtomicWriteReportsFailureAndKeepsOldFile) {
    QTemporaryDir dir;
    QString error;
    // Missing folders are not created; the write fails and says why.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(u"no/such/dir/f.txt"_s), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A save replaces only a regular file or makes a new one: a device, a FIFO or a folder in its
// place (itself or behind a link) stays as it was, where a replacing write would have turned it
// into a regular file (as root, /dev/null). A replaced file keeps its permissions.
TEST(TextCodec, AtomicWriteReplacesOnlyRegularFilesAndKeepsTheirPermissions) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(u"null"_s);
    // Making a device node usually takes root. Without that right the table below uses the FIFO a
    // second time.
    const bool haveDevice =
        mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const QString regular = dir.filePath(u"options.ini"_s);
    WriteAll(regular, "old");
    // 0640 differs from the usual modes of a new file, 0644 or 0600, so a replacement that lost
    // the permissions would show.
    ASSERT_EQ(chmod(QFile::encodeName(regular).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(u"to-fifo"_s)));
    ASSERT_TRUE(QFile::link(regular, dir.filePath(u"to-regular"_s)));
    const QString notRegular = u"不是普通文件（设备、管道等），不写入"_s;
    const struct {
        QString path;
        QString error; // empty: written
    } cases[] = {
        {fifo, notRegular},
        {dir.filePath(u"to-fifo"_s), notRegular},
        {haveDevice ? device : fifo, notRegular},
        {dir.path(), u"这是一个文件夹，不是普通文件，不写入"_s},
        {regular, {}},
        {dir.filePath(u"to-regular"_s), {}},
        {dir.filePath(u"new.ini"_s), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        EXPECT_EQ(WriteFileAtomically(c.path, "new", &error), c.error.isEmpty());
        EXPECT_EQ(error, c.error);
        if (!c.error.isEmpty()) {
            struct stat st {};
            // lstat looks at the path itself, not at a link's target: had the write replaced
            // "to-fifo", a regular file would stand there.
            ASSERT_EQ(lstat(QFile::encodeName(c.path).constData(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
    }
    EXPECT_EQ(ReadAll(regular), QByteArray("new"));
    // Still a link, so the write went to the file behind it.
    EXPECT_TRUE(QFileInfo(dir.filePath(u"to-regular"_s)).isSymLink());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(regular).constData(), &st), 0);
    // The mask removes the file type and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Two windows saving one settings or pipe file: each change goes into the file as it is then,
// under the file's lock, so that neither loses the other's; a change that refuses or a file
// that cannot be read writes nothing.
TEST(IniFile, UpdateMergesIntoTheFileAsItIsNowUnderItsLock) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"options.ini"_s);
    // The file does not exist yet, which gives an empty IniFile rather than a failure.
    IniFile mine = IniFile::Load(path); // this window's reading, before the other one saved
    WriteAll(path, ToGbk(u"[NETWORK]\r\nwebsite=x\r\n"_s));
    QString error;
    bool lockedMeanwhile = false;
    const std::optional<IniFile> saved = IniFile::Update(
        path,
        [&](IniFile& ini, QString*) {
            // Trying the lock from inside the change, without waiting, must fail, which shows that
            // Update holds it while the change runs.
            QLockFile other(path + u".lock"_s);
            lockedMeanwhile = !other.tryLock(0);
            ini.WriteString(u"LASTDATA"_s, u"重现期"_s, u"5"_s);
            return true;
        },
        &error);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_TRUE(lockedMeanwhile);
    // [NETWORK] was saved after the first reading and is still there, so Update read the file
    // again before changing it.
    EXPECT_EQ(ReadAll(path), ToGbk(u"[NETWORK]\r\nwebsite=x\r\n[LASTDATA]\r\n重现期=5\r\n"_s));
    EXPECT_EQ(saved->Lines(), IniFile::Load(path).Lines());
    EXPECT_FALSE(QFile::exists(path + u".lock"_s));
    // The earlier reading stays empty. Saving that object instead would have lost [NETWORK].
    EXPECT_TRUE(mine.Lines().isEmpty());

    // Changes the object first and refuses afterwards, so the test would notice an edit that
    // reached the file all the same.
    const auto refuse = [](IniFile& ini, QString* why) {
        ini.WriteString(u"A"_s, u"b"_s, u"c"_s);
        *why = u"changed elsewhere"_s;
        return false;
    };
    EXPECT_FALSE(IniFile::Update(path, refuse, &error));
    EXPECT_EQ(error, u"changed elsewhere"_s);
    EXPECT_EQ(IniFile::Load(path).Lines(), saved->Lines());
    // This change agrees, but a folder cannot be read as a settings file, so Update fails by
    // itself and puts the reason in brackets.
    EXPECT_FALSE(IniFile::Update(
        dir.path(), [](IniFile&, QString*) { return true; }, &error));
    EXPECT_EQ(error, u"文件无法读取（不是普通文件，不读取），为免覆盖其中的内容，不写入"_s);
}

// Files that are not what a settings or pipe file can be are refused without reading them: an
// endless device, a FIFO without a writer (reading would hang), a folder and a huge file.
TEST(TextFile, OnlyRegularFilesOfSaneSizeAreRead) {
    QTemporaryDir dir;
    const QString regular = dir.filePath(u"small.ini"_s);
    WriteAll(regular, "[a]\r\n");
    const QString fifo = dir.filePath(u"fifo"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(u"huge.ini"_s);
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is enough to be refused.
        ASSERT_TRUE(f.resize(kLargestTextFile + 1)); // sparse: costs no disk
    }
    const struct {
        QString path;
        const char16_t* error; // nullptr: read
    } cases[] = {
        {regular, nullptr},
        {u"/dev/zero"_s, u"不是普通文件，不读取"},
        {fifo, u"不是普通文件，不读取"},
        {dir.path(), u"不是普通文件，不读取"},
        {huge, u"文件大于16 MB，不读取"},
        {dir.filePath(u"missing"_s), u"文件不存在"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a file that is read must leave it empty.
        QString error;
        const std::optional<QByteArray> bytes = ReadTextFileBytes(c.path, &error);
        EXPECT_EQ(bytes.has_value(), c.error == nullptr) << c.path.toStdString();
        EXPECT_EQ(error, c.error ? QString::fromUtf16(c.error) : QString()) << c.path.toStdString();
    }
    // The caller may pass no place for the message.
    EXPECT_EQ(ReadTextFileBytes(regular, nullptr), QByteArray("[a]\r\n"));
}

// A settings file that exists but cannot be read is never written over: the user's other
// sections in it would be lost.
TEST(IniFile, AnUnreadableFileIsNeverSavedOver) {
    QTemporaryDir dir;
    const QString huge = dir.filePath(u"options.ini"_s);
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kLargestTextFile + 1));
    }
    QString error;
    // An object comes back even though reading failed; it only remembers that it is unreadable.
    IniFile ini = IniFile::Load(huge, &error);
    EXPECT_TRUE(ini.Unreadable());
    EXPECT_EQ(error, u"文件大于16 MB，不读取"_s);
    // The change is accepted in memory. The object now holds this one key, and writing it out
    // would replace the whole file with it.
    ini.WriteString(u"LastData"_s, u"重现期"_s, u"5"_s);
    EXPECT_FALSE(ini.Save(huge, &error));
    EXPECT_EQ(error, u"文件无法读取（文件大于16 MB，不读取），为免覆盖其中的内容，不写入"_s);
    EXPECT_EQ(QFileInfo(huge).size(), kLargestTextFile + 1);
    // A missing file has no content to lose, so it does not count as unreadable.
    EXPECT_FALSE(IniFile::Load(dir.filePath(u"missing.ini"_s)).Unreadable());
}
