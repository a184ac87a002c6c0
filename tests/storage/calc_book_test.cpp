#include "storage/books/calc_book.h"

#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList PipeRow() {
    return {u"1-2"_s,     u"50.00"_s, u"0.5000"_s,  u"0.0000"_s,         u"3.0"_s,
            u"10.00"_s,   u"0.83"_s,  u"301.234"_s, u"0.600"_s,          u"0.600"_s,
            u"180.740"_s, u"0.00"_s,  u"90.37"_s,   u"<&> \"管\" a|b"_s, u"DN300"_s,
            u"290"_s,     u"3.00"_s,  u"1.00"_s,    u"95.00"_s,          u"0.15"_s};
}

QStringList DitchRow() {
    return {u"2-3"_s,     u"40.00"_s,
            u"0.3000"_s,  u"0.5000"_s,
            u"3.0"_s,     u"10.83"_s,
            u"0.56"_s,    u"295.100"_s,
            u"0.900"_s,   u"0.713"_s,
            u"210.259"_s, u"2.50"_s,
            u"170.71"_s,  u"矩形明沟 n=0.013"_s,
            u"0.40"_s,    u"0.40×0.25"_s,
            u"2.00"_s,    u"1.20"_s,
            u""_s,        u"0.08"_s};
}

CalcBookInputs Inputs(int rows) {
    CalcBookInputs in;
    in.returnPeriod_y = 3;
    in.formulaText = u"q=2001(1+0.811lgP)/(t+8)^0.711 <&>"_s;
    in.province = u"北京"_s;
    in.city = u"北京"_s;
    in.defaultMaterial = u"HDPE双壁波纹管"_s;
    for (int r = 0; r < rows; ++r) {
        QStringList row = r % 2 ? DitchRow() : PipeRow();
        row[0] = QString::number(r + 1) + u'-' + QString::number(r + 2);
        in.rows << row;
    }
    return in;
}

class CalcBookTest : public ::testing::Test {
protected:
    // The book as a spreadsheet reader sees it.
    QJsonObject ReadBack(const QString& path) {
        QProcess python;
        python.start(QStringLiteral(RAINDESK_PYTHON3),
                     {QStringLiteral(RAINDESK_READ_WORKBOOK), path});
        python.waitForFinished(60000);
        const QByteArray out = python.readAllStandardOutput();
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out).object();
    }

    QTemporaryDir dir;
};

TEST_F(CalcBookTest, SegmentRowsReadBackAsTheGridShowsThem) {
    const QString path = dir.filePath(CalcBookFileName(u"北京"_s, u"北京"_s));
    EXPECT_EQ(QFileInfo(path).fileName(), u"北京-北京 室外详算结果.xlsx"_s);
    ASSERT_FALSE(ExportCalcBook(Inputs(3), path));
    // Nothing but the book is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{u"北京-北京 室外详算结果.xlsx"_s});

    const QJsonObject book = ReadBack(path);
    ASSERT_FALSE(book.isEmpty());
    EXPECT_EQ(book[u"count"_s].toString(), u"40"_s);
    EXPECT_EQ(book[u"uniqueCount"_s].toString(), u"40"_s);
    EXPECT_EQ(book[u"items"_s].toInt(), 40);
    EXPECT_EQ(book[u"printArea"_s].toString(), u"$A$1:$T$16"_s);
    EXPECT_EQ(book[u"landscape"_s].toString(), u"landscape"_s);
    EXPECT_TRUE(book[u"fitToPage"_s].toBool());
    // A long table prints page after page at the width of one page, each page under the title
    // block and the column headers, instead of shrinking to one unreadable page.
    EXPECT_EQ(book[u"fitToWidth"_s].toInt(), 1);
    EXPECT_EQ(book[u"fitToHeight"_s].toInt(-1), 0);
    EXPECT_EQ(book[u"printTitles"_s].toString(), u"$1:$13"_s);
    EXPECT_EQ(book[u"row1Height"_s].toDouble(), 20.25);
    QStringList merged;
    for (int r = 1; r <= 12; ++r)
        merged << u"A%1:T%1"_s.arg(r);
    merged.sort();
    QStringList gotMerged;
    for (const QJsonValue& v : book[u"merged"_s].toArray())
        gotMerged << v.toString();
    EXPECT_EQ(gotMerged, merged);
    for (const QJsonValue& part : book[u"parts"_s].toArray())
        EXPECT_FALSE(part.toString().contains(u"Row_"_s)) << part.toString().toStdString();

    const QJsonObject cells = book[u"cells"_s].toObject();
    const auto value = [&](const QString& ref) -> QJsonValue {
        return cells[ref].toObject().value(u"value"_s);
    };
    const auto format = [&](const QString& ref) {
        return cells[ref].toObject()[u"format"_s].toString();
    };
    EXPECT_EQ(value(u"A1"_s).toString(), u"排水管道计算表"_s);
    EXPECT_EQ(value(u"A5"_s).toString(), u"  默认重现期P(年): P=3年  "_s);
    EXPECT_EQ(value(u"A7"_s).toString(), u"  地区: 北京-北京      默认管材: HDPE双壁波纹管"_s);
    EXPECT_EQ(value(u"A8"_s).toString(), u"  暴雨强度公式: q=2001(1+0.811lgP)/(t+8)^0.711 <&> "_s);
    EXPECT_EQ(value(u"A13"_s).toString(), u"设计管段\n编号"_s);
    EXPECT_EQ(value(u"T13"_s).toString(), u"管道坡降I*L\n（m）"_s);
    // Flows in litres per second, as the capacity column says it.
    for (const QString& ref : {u"L13"_s, u"M13"_s, u"S13"_s})
        EXPECT_TRUE(value(ref).toString().endsWith(u"\n（升/秒）"_s)) << ref.toStdString();

    // Row 14 is the first segment: its strings and numbers with the formats of their columns.
    const QString n00 = u"0.00_);[Red]\\(0.00\\)"_s;
    const QString n000 = u"0.000_);[Red]\\(0.000\\)"_s;
    EXPECT_EQ(value(u"A14"_s).toString(), u"1-2"_s);
    EXPECT_EQ(format(u"A14"_s), u"@"_s);
    EXPECT_EQ(value(u"B14"_s).toDouble(), 50);
    EXPECT_EQ(format(u"B14"_s), n00);
    EXPECT_EQ(value(u"C14"_s).toDouble(), 0.5);
    EXPECT_EQ(format(u"C14"_s), u"0.0000_);[Red]\\(0.0000\\)"_s);
    EXPECT_EQ(value(u"E14"_s).toDouble(), 3);
    EXPECT_EQ(format(u"E14"_s), u"0.0_);[Red]\\(0.0\\)"_s);
    EXPECT_EQ(value(u"H14"_s).toDouble(), 301.234);
    EXPECT_EQ(value(u"M14"_s).toDouble(), 90.37);
    EXPECT_EQ(value(u"N14"_s).toString(), u"<&> \"管\" a|b"_s);
    EXPECT_EQ(value(u"O14"_s).toString(), u"DN300"_s);
    EXPECT_EQ(value(u"P14"_s).toDouble(), 290);
    EXPECT_EQ(value(u"S14"_s).toDouble(), 95);
    EXPECT_EQ(format(u"S14"_s), n000);
    EXPECT_EQ(value(u"T14"_s).toDouble(), 0.15);
    // The ditch row: material and width as strings, W×H as text, an empty capacity as nothing.
    EXPECT_EQ(value(u"A15"_s).toString(), u"2-3"_s);
    EXPECT_EQ(value(u"N15"_s).toString(), u"矩形明沟 n=0.013"_s);
    EXPECT_EQ(value(u"O15"_s).toString(), u"0.40"_s);
    EXPECT_EQ(value(u"P15"_s).toString(), u"0.40×0.25"_s);
    EXPECT_TRUE(value(u"S15"_s).isNull());
    EXPECT_EQ(value(u"L15"_s).toDouble(), 2.5);
    EXPECT_EQ(value(u"A16"_s).toString(), u"3-4"_s);
    EXPECT_FALSE(cells.contains(u"A17"_s));
}

// Labels and materials a hostile or careless data file can carry: the book opens in a spreadsheet
// reader, each label in its one cell, a line break or a control character in it as U+FFFD and
// markup as text; the formula's NUL is dropped.
TEST_F(CalcBookTest, HostileLabelsStayOneCellEach) {
    const QChar nul(u'\0');
    const struct {
        QString label;
        QString shown;
    } cases[] = {
        {u"<script>alert(1)</script>"_s, u"<script>alert(1)</script>"_s},
        {u"1]]>&amp;2"_s, u"1]]>&amp;2"_s},
        {u"1"_s + nul + u"2"_s, u"1\uFFFD2"_s},
        {u"1\n<!--管材-->\r\n2"_s, u"1\uFFFD<!--管材-->\uFFFD\uFFFD2"_s},
        {u"1\u0085\u20282\x1b"_s, u"1\uFFFD\uFFFD2\uFFFD"_s},
        {QString(2000, u'W'), QString(2000, u'W')},
    };
    CalcBookInputs in = Inputs(int(std::size(cases)));
    in.formulaText += nul;
    for (qsizetype r = 0; r < in.rows.size(); ++r) {
        in.rows[r][0] = cases[r].label;
        in.rows[r][13] = u"管材 "_s + cases[r].label;
    }
    const QString path = dir.filePath(u"hostile.xlsx"_s);
    ASSERT_FALSE(ExportCalcBook(in, path));
    const QJsonObject book = ReadBack(path);
    ASSERT_FALSE(book.isEmpty());
    const QJsonObject cells = book[u"cells"_s].toObject();
    for (qsizetype r = 0; r < in.rows.size(); ++r) {
        const auto value = [&](char16_t column) {
            return cells[QChar(column) + QString::number(14 + r)][u"value"_s].toString();
        };
        EXPECT_EQ(value(u'A'), cases[r].shown) << r;
        EXPECT_EQ(value(u'N'), u"管材 "_s + cases[r].shown) << r;
    }
}

TEST_F(CalcBookTest, RowsWhoseTextsWrapGetTheHeightOfTheirLines) {
    struct Case {
        QString material; // column N, 14.75 characters wide
        QString size;     // column O, 9 characters wide
        double height;    // 0: the sheet's default
    };
    const Case cases[] = {
        {u"HDPE双壁波纹管"_s, u"DN300"_s, 0},
        {u"矩形明沟 n=0.013"_s, u"0.40"_s, 0},
        {u"梯形明沟 n=0.013 m=2.00"_s, u"0.60"_s, 26.25},
        {u"自定义的一种很长名字的钢筋混凝土排水管"_s, u"DN300"_s, 38.25},
        {u"PVC-U排水管"_s, u"dn1234567890"_s, 26.25},
    };
    CalcBookInputs in = Inputs(int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        in.rows[qsizetype(i)][13] = cases[i].material;
        in.rows[qsizetype(i)][14] = cases[i].size;
    }
    const QString path = dir.filePath(u"book.xlsx"_s);
    ASSERT_FALSE(ExportCalcBook(in, path));
    const QJsonObject heights = ReadBack(path)[u"rowHeights"_s].toObject();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(heights[QString::number(14 + i)].toDouble(), cases[i].height)
            << cases[i].material.toStdString();
}

TEST_F(CalcBookTest, ExistingBookIsReplaced) {
    const QString path = dir.filePath(u"book.xlsx"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_FALSE(ExportCalcBook(Inputs(1), path));
    const QJsonObject book = ReadBack(path);
    EXPECT_EQ(book[u"count"_s].toString(), u"34"_s);
}

TEST_F(CalcBookTest, RefusedWithoutResultsAndLeavesNothingOnFailure) {
    struct Case {
        CalcBookInputs inputs;
        QString message;
    };
    CalcBookInputs uncalculated = Inputs(2);
    uncalculated.rows.last()[5] = u" "_s;
    const Case cases[] = {{Inputs(0), u"没有计算结果可以输出！"_s},
                          {uncalculated, u"请先计算，然后再输出结果！"_s}};
    for (const Case& c : cases) {
        const std::optional<QString> error = ExportCalcBook(c.inputs, dir.filePath(u"x.xlsx"_s));
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.message);
    }
    const std::optional<QString> error =
        ExportCalcBook(Inputs(1), dir.filePath(u"missing/folder/x.xlsx"_s));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(u"创建文件不成功"_s));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CalcBookNames, ExtensionIsForced) {
    EXPECT_EQ(WithExtension(u"/a/abc.dat"_s, u".xlsx"_s), u"/a/abc.xlsx"_s);
    EXPECT_EQ(WithExtension(u"/a/abc"_s, u".txt"_s), u"/a/abc.txt"_s);
    EXPECT_EQ(WithExtension(u"/a.b/abc.xlsx"_s, u".xlsx"_s), u"/a.b/abc.xlsx"_s);
}

} // namespace
