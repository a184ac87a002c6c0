/*
 * Puts UserFormulaFile to work on real files in a temporary folder and compares the bytes left on
 * disk with the ones expected. Load gives the text as a list of lines, or nothing when the file is
 * missing, and WriteBack replaces the whole file with the list it is handed. A file object also
 * keeps the encoding and the decode warning of its last Load, so several tests reuse one object or
 * build a second on the same path. The last test needs no file: it checks how single lines are
 * classified and split.
 */
#include "storage/formulas/user_formula_file.h"
#include "storage/formulas/user_formula_lines.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UserFormulaFile, MissingFileLoadsNothingAndFirstWriteCreatesGbk) {
    QTemporaryDir dir;
    UserFormulaFile file(dir.filePath(u"自定义暴雨强度公式.txt"_s));
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Load().has_value());
    // No Load has found an encoding here, so the bytes show the default, GBK. The line is passed
    // without a break and comes back with CRLF.
    ASSERT_TRUE(file.WriteBack({u"50001|湖北|黄石|4369|2417|0.79||7|0.7655"_s}));
    EXPECT_EQ(ReadAll(file.Path()), ToGbk(u"50001|湖北|黄石|4369|2417|0.79||7|0.7655\r\n"_s));
}

TEST(UserFormulaFile, WriteBackKeepsCommentsBlanksHiddenLineAndByteOrderMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_s);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(
            "\xEF\xBB\xBF// my formulas\n\n0|123|456\r\n50001|湖北|黄石|4369|2417|0.79||7|0.7655");
    }
    UserFormulaFile file(path);
    std::optional<QStringList> lines = file.Load();
    ASSERT_TRUE(lines);
    // Both LF and CRLF end a line on reading, and the last line counts without a break. The
    // write-back below puts CRLF after every line, including that last one.
    ASSERT_EQ(lines->size(), 4);
    EXPECT_EQ(ClassifyUserLine((*lines)[0]), UserLineKind::Comment);
    EXPECT_EQ(ClassifyUserLine((*lines)[1]), UserLineKind::Blank);
    EXPECT_EQ(ClassifyUserLine((*lines)[2]), UserLineKind::HiddenFormulas);
    EXPECT_EQ(ClassifyUserLine((*lines)[3]), UserLineKind::Formula);
    lines->append(u"50002|湖北|武汉|4369|1|0||7|0.7"_s);
    ASSERT_TRUE(file.WriteBack(*lines));
    EXPECT_EQ(ReadAll(path),
              QByteArray("\xEF\xBB\xBF") +
                  u"// my formulas\r\n\r\n0|123|456\r\n50001|湖北|黄石|4369|2417|0.79||7|"
                  u"0.7655\r\n50002|湖北|武汉|4369|1|0||7|0.7\r\n"_s.toUtf8());
}

// What the file says stays the same across a write-back and a restart: a GBK file whose remaining
// text encodes to bytes that read as UTF-8 (涓枃 in GBK is 中文 in UTF-8) is written as UTF-8.
TEST(UserFormulaFile, WriteBackAndRestartKeepTheText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_s);
    const QString kept = u"50001|涓枃|黄|4369|2417|0.79||7|0.7655"_s; // 黄 alone is not UTF-8
    WriteAll(path, ToGbk(kept + u"\r\n50002|湖北|黄石|4369|1|1||1|1\r\n"_s));
    UserFormulaFile file(path);
    std::optional<QStringList> lines = file.Load();
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(file.Encoding(), TextEncoding::Gbk);
    const QStringList edited = {u"50001|涓枃|中文|4369|2417|0.79||7|0.7655"_s};
    ASSERT_TRUE(file.WriteBack(edited));
    // A second object has nothing but the bytes to go by, so its Load must settle the encoding
    // afresh.
    UserFormulaFile restarted(path);
    EXPECT_EQ(restarted.Load(), edited);
    // A file that stays unambiguous keeps its encoding.
    ASSERT_TRUE(file.WriteBack({kept}));
    EXPECT_EQ(ReadAll(path), ToGbk(kept + u"\r\n"_s));
}

// An incomplete character at the end is not dropped silently: the user is told.
TEST(UserFormulaFile, AnIncompleteCharacterAtTheEndIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.txt"_s);
    // 0xBB opens a two-byte GBK character whose second byte is absent.
    WriteAll(path, ToGbk(u"50001|湖北|黄石|4369|2417|0.79||7|0.7655\r\n//"_s) + "\xBB");
    UserFormulaFile file(path);
    const std::optional<QStringList> lines = file.Load();
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->size(), 2);
    // Just the start is compared, which leaves open what stands in for the cut character.
    EXPECT_TRUE(lines->last().startsWith(u"//"_s));
    EXPECT_TRUE(file.DecodeWarning().contains(path));
    // The same object loads again: a warning from the earlier Load must not outlive a clean one.
    WriteAll(path, ToGbk(u"50001|湖北|黄石|4369|2417|0.79||7|0.7655\r\n"_s));
    ASSERT_TRUE(file.Load().has_value());
    EXPECT_TRUE(file.DecodeWarning().isEmpty());
}

TEST(UserFormulaLines, KindsAndFields) {
    EXPECT_EQ(ClassifyUserLine(u"  // x"_s), UserLineKind::Comment);
    EXPECT_EQ(ClassifyUserLine(u" \t "_s), UserLineKind::Blank);
    EXPECT_EQ(ClassifyUserLine(u" 0 |1"_s), UserLineKind::HiddenFormulas);
    // The first field is compared as text after trimming, not as a number: " 0 " marks hidden
    // formulas, "00" does not.
    EXPECT_EQ(ClassifyUserLine(u"00|1"_s), UserLineKind::Formula);
    // A bar at the end yields an empty last field, and the blank inside "a b" stays.
    EXPECT_EQ(SplitUserLineTrimmed(u" 1 | a b |"_s), (QStringList{u"1"_s, u"a b"_s, u""_s}));
    EXPECT_EQ(SplitUserLineRaw(u"0| 12"_s), (QStringList{u"0"_s, u" 12"_s}));
}
