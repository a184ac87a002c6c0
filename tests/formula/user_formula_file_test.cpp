#include "formula/user_formula_file.h"
#include "formula/user_formula_lines.h"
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

TEST(UserFormulaLines, KindsAndFields) {
    EXPECT_EQ(ClassifyUserLine(u"  // x"_s), UserLineKind::Comment);
    EXPECT_EQ(ClassifyUserLine(u" \t "_s), UserLineKind::Blank);
    EXPECT_EQ(ClassifyUserLine(u" 0 |1"_s), UserLineKind::HiddenFormulas);
    EXPECT_EQ(ClassifyUserLine(u"00|1"_s), UserLineKind::Formula);
    EXPECT_EQ(SplitUserLineTrimmed(u" 1 | a b |"_s), (QStringList{u"1"_s, u"a b"_s, u""_s}));
    EXPECT_EQ(SplitUserLineRaw(u"0| 12"_s), (QStringList{u"0"_s, u" 12"_s}));
}
