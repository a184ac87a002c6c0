#include "storage/books/intensity_table_book.h"
#include "engine/curves/intensity_table_text.h"
#include "support/qstring_print.h"
#include "support/read_sheet.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

IntensityCell Cell(CellSource source, double q_lsha, const QString& title = {},
                   const QString& citation = {}, const QString& expression = {}) {
    IntensityCell cell;
    cell.source = source;
    cell.q_lsha = q_lsha;
    cell.q_mmmin = q_lsha / 166.67;
    cell.q_mmh = q_lsha * 60 / 166.67;
    cell.formulaTitle = title;
    cell.formulaSource = citation;
    cell.formulaText = expression;
    return cell;
}

// Two periods over three durations: formulas of two citations, a tabulated value and a cell that
// no formula reaches.
IntensityTable SmallTable() {
    IntensityTable table;
    table.province = u"广东"_s;
    table.city = u"某市[<东区>]"_s;
    table.periods_y = {2, 5};
    table.durations_min = {5, 10, 20};
    const QString first = u"某市水务局 & 气象局《暴雨强度公式》(2020) 表1"_s;
    const QString shortFormula = u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s;
    table.cells = {
        {Cell(CellSource::Formula, 301.23456, u"P=2 <短历时>"_s, first, shortFormula),
         Cell(CellSource::Formula, 250.0004, u"P=2 <短历时>"_s, first, shortFormula),
         IntensityCell{}},
        {Cell(CellSource::Table, 399.9996, {}, first),
         Cell(CellSource::Interval, 320.5, u"区间公式 2<P≤10"_s, first,
              u"q=3340.1/(t+12.5)^0.7 (L/s.ha)"_s),
         Cell(CellSource::Formula, 260.125, u"总公式"_s, u"某省标准 DB 1-2019"_s)},
    };
    return table;
}

QString Text(const QJsonObject& cells, const QString& ref) {
    return cells[ref].toObject()[u"value"_s].toString();
}

TEST(IntensityTableBookTest, TheBookHoldsTheShownValuesAndCitesItsFormulas) {
    struct Case {
        IntensityUnit unit;
        QString choice;
        int headerRow;
        QString format;
        double firstValue;
    };
    const Case cases[] = {
        {IntensityUnit::LSha, u"按P-t自动选择"_s, 4, u"0.000"_s, 301.235},
        {IntensityUnit::MmH, QString(), 3, u"0.00"_s, 108.44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UnitText(c.unit).toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"表.xlsx"_s);
        ASSERT_FALSE(SaveIntensityTableBook(SmallTable(), c.unit, c.choice, path));
        const QJsonObject sheet = ReadSheet(path);
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_EQ(sheet[u"sheet"_s].toString(), u"暴雨强度查算表"_s);
        EXPECT_EQ(sheet[u"title"_s].toString(), u"广东-某市[<东区>] 暴雨强度查算表"_s);
        const QJsonObject cells = sheet[u"cells"_s].toObject();
        const auto ref = [&](const char* column, int rowAfterHeader) {
            return QString::fromLatin1(column) + QString::number(c.headerRow + rowAfterHeader);
        };
        const auto value = [&](const char* column, int rowAfterHeader) -> QJsonValue {
            return cells[ref(column, rowAfterHeader)].toObject()[u"value"_s];
        };

        EXPECT_EQ(Text(cells, u"A1"_s), u"广东-某市[<东区>] 暴雨强度查算表"_s);
        if (!c.choice.isEmpty()) {
            EXPECT_EQ(Text(cells, u"A2"_s), u"公式：按P-t自动选择"_s);
        }
        EXPECT_TRUE(Text(cells, u"A"_s + QString::number(c.headerRow - 1))
                        .startsWith(u"暴雨强度 q ("_s + UnitText(c.unit) + u')'));
        EXPECT_EQ(sheet[u"freeze"_s].toString(), u"B"_s + QString::number(c.headerRow + 1));

        // Periods across, durations down, the values as shown, the empty cell blank.
        EXPECT_EQ(value("B", 0).toDouble(), 2);
        EXPECT_EQ(value("C", 0).toDouble(), 5);
        EXPECT_EQ(value("A", 1).toDouble(), 5);
        EXPECT_EQ(value("A", 3).toDouble(), 20);
        EXPECT_EQ(value("B", 1).toDouble(), c.firstValue);
        EXPECT_EQ(cells[ref("B", 1)].toObject()[u"format"_s].toString(), c.format);
        if (c.unit == IntensityUnit::LSha) {
            EXPECT_EQ(value("B", 2).toDouble(), 250);
            EXPECT_EQ(value("C", 1).toDouble(), 400);
        }
        EXPECT_TRUE(value("B", 3).isNull());
        EXPECT_TRUE(cells[ref("B", 3)].toObject()[u"boxed"_s].toBool());

        // Each citation once, the formulas citing it under it with the expression each value
        // came from, in order of first use.
        QStringList notes;
        for (int row = c.headerRow + 4; row < c.headerRow + 20; ++row)
            if (const QString text = Text(cells, u"A"_s + QString::number(row)); !text.isEmpty())
                notes.append(text);
        EXPECT_EQ(notes,
                  (QStringList{u"数值所用公式及出处："_s,
                               u"出处：某市水务局 & 气象局《暴雨强度公式》(2020) 表1"_s,
                               u"    P=2 <短历时>：  q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                               u"    暴雨强度查算表中的数值"_s,
                               u"    区间公式 2<P≤10：  q=3340.1/(t+12.5)^0.7 (L/s.ha)"_s,
                               u"出处：某省标准 DB 1-2019"_s, u"    总公式"_s,
                               u"空白格：该重现期和历时没有适用的公式，不作外推。"_s}));
    }
}

TEST(IntensityTableBookTest, ATableWithoutValuesWritesNoFile) {
    IntensityTable table = SmallTable();
    for (QList<IntensityCell>& row : table.cells)
        for (IntensityCell& cell : row)
            cell = IntensityCell{};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"表.xlsx"_s);
    EXPECT_EQ(SaveIntensityTableBook(table, IntensityUnit::LSha, {}, path),
              u"没有数据可以保存！"_s);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
