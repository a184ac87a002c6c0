#include "csv_reader.h"
#include "engine/curves/intensity_table.h"
#include "engine/curves/intensity_table_text.h"
#include "storage/database/formula_database.h"
#include "storage/embedded/embedded_database.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/formula_store.h"
#include "storage/formulas/user_formula_entries.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The real database, as the program opens it.
class IntensityTableTest : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        path_ = EmbeddedDatabasePath(&error);
        ASSERT_FALSE(path_.isEmpty()) << error.toStdString();
        ASSERT_FALSE(db_.Open(path_, FormulaDbPassword()));
        store_ = std::make_unique<FormulaStore>(db_);
    }
    void TearDown() override { db_.Close(); }

    // The table with the city's first list item picked, as the window opens it.
    IntensityTable Table(const QString& province, const QString& city, QList<double> periods = {},
                         QList<double> durations = {}, bool mainFormulaFirst = false,
                         int item = 0) {
        formulas_ = LoadCityFormulas(db_, UserFormulaEntries{}, province, city);
        const bool automatic = store_->AutoCity(province, city).has_value();
        FormulaItems items = MakeFormulaItems(formulas_, automatic);
        if (mainFormulaFirst && automatic)
            KeepMainFormulasFirst(formulas_, items);
        IntensityTableRequest request;
        request.province = province;
        request.city = city;
        request.formulas = &formulas_;
        const int index = items.formulas.value(item, -1);
        request.picked = index >= 0 ? formulas_[size_t(index)].get() : nullptr;
        request.mainFormulaFirst = mainFormulaFirst;
        request.periods_y = periods;
        request.durations_min = durations;
        return ComputeIntensityTable(request, *store_);
    }

    QString path_;
    FormulaDatabase db_;
    std::unique_ptr<FormulaStore> store_;
    CityFormulaList formulas_;
};

// t (min) -> q (L/(s·ha)) of one period of a city's official table in data/substorm.csv.
std::map<double, double> OfficialTable(int autocityid, int period) {
    QFile file(QString::fromUtf8(RAINDESK_DATA_DIR) + u"/substorm.csv"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const CsvParseResult csv = ParseCsv(QString::fromUtf8(file.readAll()));
    std::map<double, double> values;
    for (qsizetype i = 1; i < csv.records.size(); ++i) {
        const QStringList& f = csv.records[i].fields;
        if (f[0].toInt() == autocityid && f[1].toInt() == period && f[3].toInt() == 16)
            values[f[2].toDouble()] = f[4].toDouble();
    }
    return values;
}

TEST_F(IntensityTableTest, ShenzhenWestAtTwoYearsIsTheOfficialTableAtEveryTabulatedDuration) {
    const std::map<double, double> official = OfficialTable(7, 2);
    ASSERT_EQ(official.size(), 180u); // every minute from 1 to 180
    QList<double> durations;
    for (const auto& [t, q] : official)
        durations.append(t);
    const IntensityTable table = Table(u"广东"_s, u"深圳[西部流域]"_s, {2}, durations);
    ASSERT_EQ(table.cells.size(), 1);
    for (qsizetype c = 0; c < durations.size(); ++c) {
        const IntensityCell& cell = table.cells[0][c];
        SCOPED_TRACE(durations[c]);
        EXPECT_EQ(cell.source, CellSource::Table);
        EXPECT_DOUBLE_EQ(cell.q_lsha, official.at(durations[c]));
        // 1 mm/min is 1/0.006 L/(s·ha) = 166.67 L/(s·ha).
        EXPECT_NEAR(cell.q_mmmin, cell.q_lsha * 0.006, 1e-9);
        EXPECT_NEAR(cell.q_mmh, cell.q_lsha * 0.36, 1e-9);
    }
    // A duration the table does not hold falls back on the formula of that period, P=2 of
    // 深圳[西部流域]: 10533.525/(200+30.983)^0.926.
    const IntensityTable beyond = Table(u"广东"_s, u"深圳[西部流域]"_s, {2}, {200});
    EXPECT_EQ(beyond.cells[0][0].source, CellSource::Formula);
    EXPECT_NEAR(beyond.cells[0][0].q_lsha, 10533.525 / std::pow(230.983, 0.926), 1e-9);
}

// 广州[花都区], P 7: the interval formulas for 1 ≤ P < 10, short (t ≤ 180) and long
// (180 < t ≤ 1440) duration. q = 167A/(t+b)^n, each parameter taken with five decimals as the
// report shows it (unrounded parameters move q by up to 0.007 L/(s·ha) at 5 min).
double HuaduAtSeven(double t) {
    const double p = 7;
    const auto five = [](double x) { return std::round(x * 1e5) / 1e5; };
    double a, b, n;
    if (t <= 180) {
        a = 167 * (61.824 - 11.317 * std::log(p - 0.771));
        b = 26.561 - 0.233 * std::log(p - 0.546);
        n = 0.974 - 0.115 * std::log(p - 0.444);
    } else {
        a = 167 * (32.365 + 9.286 * std::log(p - 0.444));
        b = 20.830 + 4.073 * std::log(p - 0.771);
        n = 0.828 - 0.017 * std::log(p - 0.444);
    }
    return five(a) / std::pow(t + five(b), five(n));
}

TEST_F(IntensityTableTest, GuangzhouZoneAtSevenYearsFollowsItsIntervalFormulasUpToADay) {
    const IntensityTable table = Table(u"广东"_s, u"广州[花都区]"_s, {7});
    const QList<double> expected = {5,   10,  15,  20,  30,  45,  60,  90,
                                    120, 150, 180, 240, 360, 720, 1440};
    ASSERT_EQ(table.durations_min, expected);
    for (qsizetype c = 0; c < expected.size(); ++c) {
        const IntensityCell& cell = table.cells[0][c];
        SCOPED_TRACE(expected[c]);
        EXPECT_EQ(cell.source, CellSource::Interval);
        // Agrees to the three decimals the table prints.
        EXPECT_NEAR(cell.q_lsha, HuaduAtSeven(expected[c]), 0.0005);
    }
    EXPECT_TRUE(table.cells[0][0].formulaTitle.contains(u"短历时区间公式 1≤P<10"_s));
    EXPECT_TRUE(table.cells[0][14].formulaTitle.contains(u"长历时区间公式 1≤P<10"_s));
    // The expression used, with b and n as evaluated for P 7 (five decimals, as above).
    EXPECT_TRUE(table.cells[0][0].formulaText.contains(u"/(t+26.12652)^0.75776 (L/s.ha)"_s))
        << table.cells[0][0].formulaText.toStdString();
}

// Cells that no formula's conditions reach stay empty; the city's own grid keeps only the
// periods and durations its formulas and table reach.
TEST_F(IntensityTableTest, CellsOutsideEveryFormulaStayEmpty) {
    struct Case {
        const char16_t* city;
        const char16_t* province;
        double P, t;
    };
    const Case empty[] = {
        {u"广州[中心城区]", u"广东", 5, 2000}, // beyond 1440 min
        {u"茂名", u"广东", 2, 10},             // its one formula holds for 10 ≤ P ≤ 100
        {u"常州", u"江苏", 5, 240},            // a formula for t ≤ 180 only
    };
    for (const Case& c : empty) {
        SCOPED_TRACE(QString::fromUtf16(c.city).toStdString());
        const IntensityTable table =
            Table(QString::fromUtf16(c.province), QString::fromUtf16(c.city), {c.P}, {c.t});
        ASSERT_EQ(table.cells.size(), 1);
        EXPECT_FALSE(table.cells[0][0].HasValue());
        EXPECT_FALSE(table.HasAnyValue());
    }
}

TEST_F(IntensityTableTest, TheCitysOwnGridHoldsWhatItsFormulasAndTableReach) {
    struct Case {
        const char16_t* province;
        const char16_t* city;
        QList<double> periods;
        double longest_min;
    };
    const Case cases[] = {
        // A tabulated period (25) beside the formula's 10 ≤ P ≤ 100; 1 to 5 years have nothing.
        {u"广东", u"茂名", {10, 20, 25, 30, 50, 100}, 180},
        {u"广东", u"深圳[中部流域]", {1, 2, 3, 5, 10, 20, 30, 50, 100}, 180},
        // Formulas stated up to 1440 min add the long durations.
        {u"北京", u"北京[I区]", {1, 2, 3, 5, 10, 20, 30, 50, 100}, 1440},
        // No stated limit: the defaults only.
        {u"天津", u"天津[I区]", {1, 2, 3, 5, 10, 20, 30, 50, 100}, 180},
        {u"江苏", u"常州", {1, 2, 3, 5, 10, 20, 30, 50, 100}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.city).toStdString());
        const IntensityTable table =
            Table(QString::fromUtf16(c.province), QString::fromUtf16(c.city));
        EXPECT_EQ(table.periods_y, c.periods);
        ASSERT_FALSE(table.durations_min.isEmpty());
        EXPECT_EQ(table.durations_min.first(), 5);
        EXPECT_EQ(table.durations_min.last(), c.longest_min);
    }
}

// 总公式优先 uses the picked general formula, and only within the durations it states.
TEST_F(IntensityTableTest, APickedFormulaGivesNothingOutsideItsConditions) {
    // Item 1 is the short-duration general formula (t ≤ 180), item 2 the long one.
    const IntensityTable shortFormula =
        Table(u"广东"_s, u"广州[中心城区]"_s, {5}, {10, 240}, true, 0);
    EXPECT_EQ(shortFormula.cells[0][0].source, CellSource::Formula);
    EXPECT_NEAR(shortFormula.cells[0][0].q_lsha,
                13290.603 * (1 + 0.607 * std::log10(5)) / std::pow(10 + 39.126, 0.956), 1e-9);
    EXPECT_FALSE(shortFormula.cells[0][1].HasValue());
    const IntensityTable longFormula =
        Table(u"广东"_s, u"广州[中心城区]"_s, {5}, {10, 240}, true, 1);
    EXPECT_FALSE(longFormula.cells[0][0].HasValue());
    EXPECT_TRUE(longFormula.cells[0][1].HasValue());
}

IntensityTable SmallTable() {
    IntensityTable table;
    table.province = u"广东"_s;
    table.city = u"深圳[西部流域]"_s;
    table.periods_y = {2, 10};
    table.durations_min = {5, 120};
    IntensityCell value;
    value.source = CellSource::Table;
    value.q_lsha = 427.1235;
    value.q_mmmin = 427.1235 * 0.006;
    value.q_mmh = 427.1235 * 0.36;
    IntensityCell other = value;
    other.source = CellSource::Formula;
    other.q_lsha = 98.5;
    other.q_mmmin = 0.591;
    other.q_mmh = 35.46;
    table.cells = {{value, other}, {IntensityCell{}, value}};
    return table;
}

TEST(IntensityTableTextTest, TextAndCsvShowRoundedValuesAndEmptyCells) {
    const IntensityTable table = SmallTable();
    EXPECT_EQ(IntensityTableText(table, IntensityUnit::LSha),
              u"广东-深圳[西部流域] 暴雨强度查算表 q (L/s.ha)\n"
              u"P(年)\\t(min)        5      120\n"
              u"           2  427.124   98.500\n"
              u"          10        -  427.124\n"_s);
    EXPECT_EQ(IntensityTableCsv(table, IntensityUnit::MmH),
              u"q(mm/h) P(年)\\t(min),5,120\r\n2,153.76,35.46\r\n10,,153.76\r\n"_s);
    EXPECT_EQ(IntensityTableCsv(table, IntensityUnit::MmMin, true),
              u"q(mm/min) t(min)\\P(年),2,10\r\n5,2.563,\r\n120,0.591,2.563\r\n"_s);
}

TEST(IntensityTableTextTest, JsonKeepsFullPrecisionNullForEmptyAndHowEachCellWasFound) {
    const QJsonObject json = IntensityTableJson(SmallTable(), IntensityUnit::LSha);
    EXPECT_EQ(json[u"unit"_s].toString(), u"L/s.ha"_s);
    const QJsonArray rows = json[u"rows"_s].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][u"P"_s].toDouble(), 2);
    EXPECT_EQ(rows[0][u"q"_s][0].toDouble(), 427.1235);
    EXPECT_EQ(rows[0][u"how"_s][1].toString(), u"formula"_s);
    EXPECT_TRUE(rows[1][u"q"_s][0].isNull());
    EXPECT_TRUE(rows[1][u"how"_s][0].isNull());
    EXPECT_EQ(rows[1][u"how"_s][1].toString(), u"table"_s);
}

TEST(IntensityTableTextTest, UnitNamesReadAsTheyAreWritten) {
    for (IntensityUnit unit : {IntensityUnit::LSha, IntensityUnit::MmMin, IntensityUnit::MmH})
        EXPECT_EQ(UnitFromText(UnitText(unit)), unit);
    EXPECT_EQ(UnitFromText(u"l/S.HA"_s), IntensityUnit::LSha);
    // The spelling the fit prints, and the others a table may carry.
    EXPECT_EQ(UnitFromText(u"L/(s·ha)"_s), IntensityUnit::LSha);
    EXPECT_EQ(UnitFromText(u" l/s/ha "_s), IntensityUnit::LSha);
    EXPECT_EQ(UnitFromText(u"MM/HR"_s), IntensityUnit::MmH);
    EXPECT_EQ(UnitFromText(u"毫米/分钟"_s), IntensityUnit::MmMin);
    EXPECT_FALSE(UnitFromText(u"mm/s"_s));
    EXPECT_FALSE(UnitFromText(QString()));
}

// A title or corner cell is searched by the same spellings: the reports' own "L/s.ha" as well.
TEST(IntensityTableTextTest, AUnitIsFoundInATitleBySpellingsOfTheOneReader) {
    const struct {
        const char16_t* text;
        std::optional<IntensityUnit> unit;
    } cases[] = {
        {u"单位：L/(s·ha)", IntensityUnit::LSha},
        {u"q(L/s.ha) P(年)\\t(min)", IntensityUnit::LSha},
        {u"t\\P (mm/min)", IntensityUnit::MmMin},
        {u"暴雨强度（毫米/小时）", IntensityUnit::MmH},
        {u"深圳市东部流域暴雨强度查算表", std::nullopt},
        {u"历时（分钟）", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitNamedIn(QString::fromUtf16(c.text)), c.unit)
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
