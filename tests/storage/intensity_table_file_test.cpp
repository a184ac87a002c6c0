#include "storage/files/intensity_table_file.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The forms a published table comes in: the labels with their words, the corner empty or
// holding the unit, a title above, the table away from A1; and what is refused, with the cell.
TEST(IntensityTableFile, ReadsTheFormsATableComesInAndRefusesWhatIsNoTable) {
    struct Case {
        const char* what;
        QString text;
        std::optional<IntensityUnit> given;
        QList<double> periods, durations;
        IntensityUnit unit;
        int firstRow, firstColumn; // of the first value, as a spreadsheet numbers them
        ErrorCode code;            // Message when the table is read
        QString fault;             // a part of the refusal's text
    } cases[] = {
        {"labels with words, the unit in the corner",
         u"t\\P (mm/min)\tP=2\t5年\n5min\t2.1\t2.5\n10 分钟\t1.8\t2.2\n"_s,
         std::nullopt,
         {2, 5},
         {5, 10},
         IntensityUnit::MmMin,
         2,
         2,
         ErrorCode::Message,
         {}},
        {"the corner empty, the unit in a title, a separator by semicolons",
         u"东部 单位 mm/h;;\n;2;5\n5;120;150\n10;100;130\n"_s,
         std::nullopt,
         {2, 5},
         {5, 10},
         IntensityUnit::MmH,
         3,
         2,
         ErrorCode::Message,
         {}},
        {"away from A1 and the unit given over the table's",
         u"\n\n,历时\\重现期 L/(s·ha),3,10,100\n,15,300,350,400\n,30,250,,330\n"_s,
         IntensityUnit::MmMin,
         {3, 10, 100},
         {15, 30},
         IntensityUnit::MmMin,
         4,
         3,
         ErrorCode::Message,
         {}},
        {"no header",
         u"只有标题\n历时,重现期\n"_s,
         IntensityUnit::MmMin,
         {},
         {},
         {},
         0,
         0,
         ErrorCode::FitTableUnreadable,
         u"找不到表头"_s},
        {"no unit",
         u"t\\P,2,5\n5,2.1,2.5\n"_s,
         std::nullopt,
         {},
         {},
         {},
         0,
         0,
         ErrorCode::FitUnitMissing,
         {}},
        {"a duration that is no number",
         u"t\\P,2,5\n5,2.1,2.5\n十,1.8,2.2\n"_s,
         IntensityUnit::MmMin,
         {},
         {},
         {},
         0,
         0,
         ErrorCode::FitCellNotANumber,
         u"表格第 3 行 A 列：“十” 不是数"_s},
        {"a value that is no number",
         u"t\\P,2,5\n5,2.1,2.5\n10,1.8,2.2.\n"_s,
         IntensityUnit::MmMin,
         {},
         {},
         {},
         0,
         0,
         ErrorCode::FitCellNotANumber,
         u"表格第 3 行 C 列：“2.2.” 不是数"_s},
        {"a value beyond the header",
         u"t\\P,2,5\n5,2.1,2.5,3.0\n"_s,
         IntensityUnit::MmMin,
         {},
         {},
         {},
         0,
         0,
         ErrorCode::FitTableUnreadable,
         u"第 2 行 D 列有内容“3.0”"_s},
        {"a row without its duration",
         u"t\\P,2,5\n5,2.1,2.5\n,1.8,2.2\n"_s,
         IntensityUnit::MmMin,
         {},
         {},
         {},
         0,
         0,
         ErrorCode::FitTableUnreadable,
         u"第 3 行 A 列没有历时"_s},
    };
    for (const Case& c : cases) {
        const Result<IntensityTableSource> read = ParseIntensityTableText(c.text, c.given);
        if (c.code != ErrorCode::Message) {
            ASSERT_FALSE(read.ok()) << c.what;
            EXPECT_EQ(read.error().code, c.code) << c.what;
            EXPECT_TRUE(read.error().Text().contains(c.fault))
                << c.what << ": " << read.error().Text().toStdString();
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().Text().toStdString();
        const IntensityFitTable& t = read->table;
        EXPECT_EQ(t.periods_years, c.periods) << c.what;
        EXPECT_EQ(t.durations_min, c.durations) << c.what;
        EXPECT_EQ(t.unit, c.unit) << c.what;
        EXPECT_EQ(t.rowNumbers.value(0), c.firstRow) << c.what;
        EXPECT_EQ(t.columnNumbers.value(0), c.firstColumn) << c.what;
        ASSERT_EQ(t.values.size(), c.durations.size()) << c.what;
    }
    // An empty cell stays for the fit to refuse by its place.
    const Result<IntensityTableSource> gap = ParseIntensityTableText(cases[2].text, std::nullopt);
    ASSERT_TRUE(gap.ok());
    EXPECT_TRUE(std::isnan(gap->table.values[1][1]));
    EXPECT_EQ(gap->table.unit, IntensityUnit::LSha);
}

} // namespace
