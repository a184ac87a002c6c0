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
    // Without its record a row's number is its text rounded to what the cell prints.
    EXPECT_EQ(value(u"H14"_s).toDouble(), 301.23);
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

// The grid rounds some results to fewer decimals than their cells print (a fall of 0.105 m is
// "0.11" there, which a 3-decimal cell printed as 0.110) and some to more (an intensity of
// 301.2349 is "301.235", which a 2-decimal cell printed as 301.24): each cell holds its record's
// value rounded to the decimals it prints.
TEST_F(CalcBookTest, EveryPrintedDigitIsTheResultsOwn) {
    struct Case {
        const char* what;
        double TDetailCalcData::*field;
        double value;
        QString column; // of the sheet
        QString grid;   // the grid's text
        double written; // the cell's value
        int decimals;   // that its format prints
    };
    const Case cases[] = {
        {"a fall of 0.105 m", &TDetailCalcData::D_管道坡降_m, 0.105, u"T"_s, u"0.11"_s, 0.105, 3},
        {"a fall of 0.075 m", &TDetailCalcData::D_管道坡降_m, 0.075, u"T"_s, u"0.08"_s, 0.075, 3},
        {"a fall of 0.1234 m", &TDetailCalcData::D_管道坡降_m, 0.1234, u"T"_s, u"0.12"_s, 0.123, 3},
        {"a collection time", &TDetailCalcData::D_汇流时间_min, 10.8333, u"F"_s, u"10.83"_s, 10.833,
         3},
        {"a time in the pipe", &TDetailCalcData::D_管内时间_min, 0.8336, u"G"_s, u"0.83"_s, 0.834,
         3},
        {"a capacity", &TDetailCalcData::D_排水能力_ls, 95.4449, u"S"_s, u"95.44"_s, 95.445, 3},
        {"an intensity", &TDetailCalcData::D_暴雨强度_lsha, 301.2349, u"H"_s, u"301.235"_s, 301.23,
         2},
        {"a unit flow", &TDetailCalcData::D_单位流量lsha, 180.7449, u"K"_s, u"180.745"_s, 180.74,
         2},
        {"an area carried in", &TDetailCalcData::D_转输汇水面积_ha, 0.12345, u"D"_s, u"0.1235"_s,
         0.123, 3},
        {"a slope", &TDetailCalcData::D_坡度千分之, 2.449, u"Q"_s, u"2.45"_s, 2.4, 1},
        {"a length", &TDetailCalcData::D_管段长度_m, 50.005, u"B"_s, u"50.01"_s, 50.01, 2},
    };
    // One segment a case, each a pipe with every result, the case's value in its field.
    CalcBookInputs in = Inputs(0);
    for (const Case& c : cases) {
        TDetailCalcData d;
        d.D_管段长度_m = 50;
        d.D_本段汇水面积_ha = 0.5;
        d.D_转输汇水面积_ha = 0.5;
        d.D_重现期_y = 3;
        d.D_汇流时间_min = 10;
        d.D_管内时间_min = 0.83;
        d.D_暴雨强度_lsha = 301.234;
        d.D_径流系数 = d.D_平均径流系数 = 0.6;
        d.D_单位流量lsha = 180.74;
        d.D_设计流量_ls = 90.37;
        d.D_管道材质 = u"HDPE双壁波纹管"_s;
        d.D_管径前缀 = u"DN"_s;
        d.D_管径mm = 300;
        d.D_内径mm = 290;
        d.D_坡度千分之 = 3;
        d.D_流速_ms = 1;
        d.D_排水能力_ls = 95;
        d.D_管道坡降_m = 0.15;
        d.*c.field = c.value;
        in.segments.Append(d);
    }
    in.rows = RefreshSegmentRows(in.segments, false);
    const QString path = dir.filePath(u"book.xlsx"_s);
    ASSERT_FALSE(ExportCalcBook(in, path));
    const QJsonObject cells = ReadBack(path)[u"cells"_s].toObject();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const int row = int(i);
        const QString ref = c.column + QString::number(14 + row);
        const int gridColumn = c.column[0].unicode() - u'A';
        EXPECT_EQ(in.rows[row][gridColumn], c.grid); // the grid as it shows the value
        const QJsonObject cell = cells[ref].toObject();
        EXPECT_DOUBLE_EQ(cell[u"value"_s].toDouble(), c.written) << ref.toStdString();
        // The format that prints it stays the template's.
        const QString zeros = u"0."_s + QString(c.decimals, u'0');
        EXPECT_EQ(cell[u"format"_s].toString(), u"%1_);[Red]\\(%1\\)"_s.arg(zeros))
            << ref.toStdString();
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
    EXPECT_TRUE(error->startsWith(u"无法保存 xlsx 文件 "_s +
                                  dir.filePath(u"missing/folder/x.xlsx"_s) + u"："_s))
        << error->toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CalcBookNames, ExtensionIsForced) {
    EXPECT_EQ(WithExtension(u"/a/abc.dat"_s, u".xlsx"_s), u"/a/abc.xlsx"_s);
    EXPECT_EQ(WithExtension(u"/a/abc"_s, u".txt"_s), u"/a/abc.txt"_s);
    EXPECT_EQ(WithExtension(u"/a.b/abc.xlsx"_s, u".xlsx"_s), u"/a.b/abc.xlsx"_s);
}

} // namespace
