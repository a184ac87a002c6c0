#include "engine/fitting/storm_fit.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QList<double> kDurations{5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
const QList<double> kPeriods{2, 3, 5, 10, 20, 30, 50, 100};

// A table of a known general formula in mm/min, each cell off by a uniform ±1 % from a fixed
// seed, so that the fit has noise to see through and the test the same table every time.
IntensityFitTable NoisyTable(double a1, double c, double b, double n) {
    std::mt19937 random(22);
    IntensityFitTable table;
    table.durations_min = kDurations;
    table.periods_years = kPeriods;
    for (double t : kDurations) {
        QList<double> row;
        for (double p : kPeriods) {
            const double noise = 0.01 * (2.0 * double(random()) / 4294967295.0 - 1.0);
            row.append(a1 * (1 + c * std::log10(p)) / std::pow(t + b, n) * (1 + noise));
        }
        table.values.append(row);
    }
    return table;
}

// The largest relative difference between two formulas over the table's cells.
double WorstRelative(const std::function<double(double t, double p)>& ours,
                     const std::function<double(double t, double p)>& theirs) {
    double worst = 0;
    for (double t : kDurations)
        for (double p : kPeriods)
            worst = std::max(worst, std::abs(ours(t, p) / theirs(t, p) - 1));
    return worst;
}

TEST(StormFit, RecoversAKnownFormulaFromANoisyTable) {
    struct Case {
        double a1, c, b, n;
    } cases[] = {{10.0, 0.8, 12.0, 0.70}, {21.5, 0.56, 18.0, 0.82}, {5.2, 1.1, 4.0, 0.55}};
    for (const Case& k : cases) {
        const auto known = [&](double t, double p) {
            return k.a1 * (1 + k.c * std::log10(p)) / std::pow(t + k.b, k.n);
        };
        const Result<StormFit> fit = FitGeneralFormula(NoisyTable(k.a1, k.c, k.b, k.n));
        ASSERT_TRUE(fit.ok()) << fit.error().Text().toStdString();
        // ±1 % noise moves A1, b and n together along the valley where they trade against each
        // other (they come out 3–6 %, 0.3–0.7 min and 0.007–0.013 off); the curve itself stays
        // within 0.9 % of the true one.
        EXPECT_NEAR(fit->a1_mmmin / k.a1, 1.0, 0.08) << k.a1;
        EXPECT_NEAR(fit->c / k.c, 1.0, 0.02) << k.a1;
        EXPECT_NEAR(fit->b, k.b, 1.5) << k.a1;
        EXPECT_NEAR(fit->n, k.n, 0.02) << k.a1;
        EXPECT_LT(WorstRelative(
                      [&](double t, double p) {
                          return fit->a1_mmmin * (1 + fit->c * std::log10(p)) /
                                 std::pow(t + fit->b, fit->n);
                      },
                      known),
                  0.015)
            << k.a1;
        EXPECT_LT(fit->overall.meanRelative_percent, 1.0) << k.a1;
        EXPECT_TRUE(fit->acceptance.accepted()) << k.a1;

        // Eleven cells per curve see the noise more: b up to 1.5 min and n up to 0.03 off.
        const Result<StormFit> each = FitPerPeriod(NoisyTable(k.a1, k.c, k.b, k.n));
        ASSERT_TRUE(each.ok()) << each.error().Text().toStdString();
        ASSERT_EQ(each->periods.size(), kPeriods.size());
        for (const PeriodFit& p : each->periods) {
            EXPECT_NEAR(p.b, k.b, 2.5) << p.period_years;
            EXPECT_NEAR(p.n, k.n, 0.04) << p.period_years;
            for (double t : kDurations)
                EXPECT_NEAR(p.a_mmmin / std::pow(t + p.b, p.n) / known(t, p.period_years), 1.0,
                            0.015)
                    << p.period_years << " " << t;
        }
    }
}

// The cells of a table as q in L/(s·ha) and the residuals against the formula in mm/min: the
// unit is converted before the fit, not after.
TEST(StormFit, FitsInMillimetresPerMinuteWhateverTheTableUnit) {
    IntensityFitTable table = NoisyTable(10.0, 0.8, 12.0, 0.7);
    const Result<StormFit> inMm = FitGeneralFormula(table);
    for (QList<double>& row : table.values)
        for (double& v : row)
            v *= 167;
    table.unit = IntensityUnit::LSha;
    const Result<StormFit> inQ = FitGeneralFormula(table);
    ASSERT_TRUE(inMm.ok() && inQ.ok());
    EXPECT_NEAR(inQ->a1_mmmin, inMm->a1_mmmin, 1e-6);
    EXPECT_NEAR(inQ->b, inMm->b, 1e-6);
    EXPECT_NEAR(inQ->cells[0][0].table_mmmin, table.values[0][0] / 167, 1e-12);
}

// The published tables of 深圳's four basins (q in L/(s·ha) from the depths of each duration)
// against the formulas the same publication gives for each return period. The publication
// fitted its formulas to the station's series, not to its own table, so the two need not agree
// exactly; yet every fitted per-period curve lies within 0.5 % of the published curve at every
// cell (0.2 % is found).
TEST(StormFit, ShenzhenTablesAgreeWithThePublishedFormulas) {
    QFile tables(QStringLiteral(RAINDESK_DATA_DIR "/substorm.csv"));
    QFile formulas(QStringLiteral(RAINDESK_DATA_DIR "/storm.csv"));
    ASSERT_TRUE(tables.open(QIODevice::ReadOnly) && formulas.open(QIODevice::ReadOnly));
    // basin id -> P -> t -> q
    QMap<int, QMap<double, QMap<double, double>>> cells;
    QTextStream in(&tables);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u',');
        const int basin = f[0].toInt();
        if (basin >= 7 && basin <= 10 && f[1].toDouble() >= 2 &&
            kDurations.contains(f[2].toDouble()))
            cells[basin][f[1].toDouble()][f[2].toDouble()] = f[4].toDouble();
    }
    // basin id -> P -> (A, b, n) of q = A/(t + b)^n
    QMap<int, QMap<double, std::array<double, 3>>> published;
    QTextStream fin(&formulas);
    fin.readLine();
    while (!fin.atEnd()) {
        const QStringList f = fin.readLine().split(u',');
        const int id = f[0].toInt();
        if (id / 100 >= 7 && id / 100 <= 10 && f[4] == u"4369"_s && f[10].startsWith(u"P="_s))
            published[id / 100][f[10].mid(2).toDouble()] = {f[5].toDouble(), f[8].toDouble(),
                                                            f[9].toDouble()};
    }
    ASSERT_EQ(cells.size(), 4);
    // One general formula over 2 to 100 years: the western and central basins miss the absolute
    // rule, which is why the publication gives them formulas by interval of P instead.
    struct Verdict {
        double lowAbsolute, highRelative;
        bool accepted;
    };
    QMap<int, Verdict> verdicts{{7, {0.0605, 2.83, false}},
                                {8, {0.0583, 2.92, false}},
                                {9, {0.0414, 2.12, true}},
                                {10, {0.0312, 1.31, true}}};
    for (auto basin = cells.begin(); basin != cells.end(); ++basin) {
        IntensityFitTable table;
        table.unit = IntensityUnit::LSha;
        table.durations_min = kDurations;
        table.periods_years = kPeriods;
        for (double t : kDurations) {
            QList<double> row;
            for (double p : kPeriods)
                row.append(
                    basin.value().value(p).value(t, std::numeric_limits<double>::quiet_NaN()));
            table.values.append(row);
        }
        const Result<StormFit> each = FitPerPeriod(table);
        ASSERT_TRUE(each.ok()) << basin.key() << each.error().Text().toStdString();
        double worst = 0;
        for (const PeriodFit& p : each->periods) {
            const std::array<double, 3> f = published[basin.key()].value(p.period_years);
            ASSERT_GT(f[0], 0) << basin.key() << " P=" << p.period_years;
            for (double t : kDurations) {
                const double ours = 167 * p.a_mmmin / std::pow(t + p.b, p.n);
                const double theirs = f[0] / std::pow(t + f[1], f[2]);
                worst = std::max(worst, std::abs(ours / theirs - 1));
            }
        }
        EXPECT_LT(worst, 0.005) << basin.key();
        const Result<StormFit> general = FitGeneralFormula(table);
        ASSERT_TRUE(general.ok()) << basin.key() << general.error().Text().toStdString();
        const Verdict& expected = verdicts[basin.key()];
        EXPECT_NEAR(general->acceptance.lowMeanAbsolute_mmmin, expected.lowAbsolute, 0.001)
            << basin.key();
        EXPECT_NEAR(general->acceptance.highMeanRelative_percent, expected.highRelative, 0.01)
            << basin.key();
        EXPECT_EQ(general->acceptance.accepted(), expected.accepted) << basin.key();
    }
}

// The boundary of the acceptance rule: up to 20 years the mean absolute error decides, above it
// the mean relative error.
TEST(StormFit, AcceptanceJudgesLowPeriodsAbsolutelyAndHighOnesRelatively) {
    const auto cell = [](double p, double table, double fitted) {
        FitCell c;
        c.period_years = p;
        c.table_mmmin = table;
        c.fitted_mmmin = fitted;
        c.absolute_mmmin = fitted - table;
        c.relative_percent = (fitted - table) / table * 100;
        return c;
    };
    struct Case {
        FitCell cell;
        bool accepted;
    } cases[] = {
        {cell(20, 10.0, 10.06), false}, // 0.6 %, but 0.06 mm/min at 20 years
        {cell(20, 0.5, 0.54), true},    // 8 %, but 0.04 mm/min
        {cell(2, 1.0, 1.05), true},     // exactly the bound
        {cell(30, 10.0, 10.4), true},   // 0.4 mm/min, but 4 % above 20 years
        {cell(30, 0.5, 0.53), false},   // 0.03 mm/min, but 6 %
        {cell(100, 2.0, 2.1), true},    // exactly 5 %
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptanceOf({{c.cell}}).accepted(), c.accepted)
            << c.cell.period_years << " " << c.cell.fitted_mmmin;
    // Each region's mean is over all its cells, so one bad cell among good ones can pass.
    const FitAcceptance mixed = AcceptanceOf(
        {{cell(5, 1.0, 1.08), cell(50, 2.0, 2.0)}, {cell(5, 1.0, 1.0), cell(50, 2.0, 2.18)}});
    EXPECT_NEAR(mixed.lowMeanAbsolute_mmmin, 0.04, 1e-12);
    EXPECT_NEAR(mixed.highMeanRelative_percent, 4.5, 1e-9);
    EXPECT_TRUE(mixed.accepted());
}

TEST(StormFit, RefusesATableItCannotFitNamingTheCell) {
    const auto table = [] {
        IntensityFitTable t = NoisyTable(10.0, 0.8, 12.0, 0.7);
        t.rowNumbers = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        t.columnNumbers = {2, 3, 4, 5, 6, 7, 8, 9};
        return t;
    };
    struct Case {
        const char* what;
        std::function<void(IntensityFitTable&)> change;
        bool perPeriod;
        ErrorCode code;
        QString text;
    } cases[] = {
        {"three durations",
         [](IntensityFitTable& t) {
             t.durations_min.resize(3);
             t.values.resize(3);
         },
         true, ErrorCode::FitTooFewDurations, u"表中只有 3 个历时，拟合至少要 4 个"_s},
        {"one period for the general formula",
         [](IntensityFitTable& t) { t.periods_years.resize(1); }, false,
         ErrorCode::FitTooFewPeriods, u"表中只有 1 个重现期，拟合至少要 2 个"_s},
        {"an empty cell",
         [](IntensityFitTable& t) { t.values[2][1] = std::numeric_limits<double>::quiet_NaN(); },
         false, ErrorCode::FitCellEmpty, u"表格第 5 行 C 列（历时 15 min，重现期 3 年）是空的"_s},
        {"a zero cell", [](IntensityFitTable& t) { t.values[0][7] = 0; }, true,
         ErrorCode::FitCellNotPositive,
         u"表格第 3 行 I 列（历时 5 min，重现期 100 年）：0 不是正数，暴雨强度应大于 0"_s},
        {"a negative cell", [](IntensityFitTable& t) { t.values[10][0] = -2.5; }, false,
         ErrorCode::FitCellNotPositive,
         u"表格第 13 行 B 列（历时 180 min，重现期 2 年）：-2.5 不是正数，暴雨强度应大于 0"_s},
        {"a duration twice", [](IntensityFitTable& t) { t.durations_min[4] = 10; }, false,
         ErrorCode::FitDurationTwice, u"历时 10 min 出现两次（第 4 行和第 7 行），请只留一行"_s},
        {"a period twice", [](IntensityFitTable& t) { t.periods_years[6] = 5; }, true,
         ErrorCode::FitPeriodTwice, u"重现期 5 年出现两次（D 列和 H 列），请只留一列"_s},
        {"a period of nought", [](IntensityFitTable& t) { t.periods_years[0] = 0; }, false,
         ErrorCode::FitLabelNotPositive, u"表格第 2 行 B 列：重现期 0 应为正数"_s},
        {"a negative duration", [](IntensityFitTable& t) { t.durations_min[1] = -10; }, true,
         ErrorCode::FitLabelNotPositive, u"表格第 4 行 A 列：历时 -10 应为正数"_s},
    };
    for (const Case& c : cases) {
        IntensityFitTable t = table();
        c.change(t);
        const Result<StormFit> fit = c.perPeriod ? FitPerPeriod(t) : FitGeneralFormula(t);
        ASSERT_FALSE(fit.ok()) << c.what;
        EXPECT_EQ(fit.error().code, c.code) << c.what;
        EXPECT_EQ(fit.error().Text(), c.text) << c.what;
    }
}

// Numbers that rise with the duration cannot be a storm's: the fit says so rather than give a
// formula with a negative exponent.
TEST(StormFit, RefusesAFitThatGivesNoStormFormula) {
    IntensityFitTable table = NoisyTable(10.0, 0.8, 12.0, 0.7);
    for (qsizetype r = 0; r < table.values.size(); ++r)
        for (qsizetype c = 0; c < table.values[r].size(); ++c)
            table.values[r][c] = 0.2 * std::pow(table.durations_min[r], 0.3) *
                                 (1 + 0.5 * std::log10(table.periods_years[c]));
    for (const bool perPeriod : {false, true}) {
        const Result<StormFit> fit = perPeriod ? FitPerPeriod(table) : FitGeneralFormula(table);
        ASSERT_FALSE(fit.ok()) << perPeriod;
        EXPECT_EQ(fit.error().code, ErrorCode::FitNotConverged);
        EXPECT_TRUE(fit.error().Text().startsWith(perPeriod ? u"P=2 年拟合不收敛"_s
                                                            : u"总公式拟合不收敛"_s))
            << fit.error().Text().toStdString();
    }
}

// A table of one number throughout is no storm's: least squares makes the flat curve of an n
// near 0 or a b of 10^15 min "exact", which passed the precision rule. Whatever the shape of the
// table, the fit refuses it, naming the parameter where it converged.
TEST(StormFit, RefusesParametersNoStormFormulaHas) {
    const struct {
        QList<double> durations, periods;
        IntensityUnit unit;
        bool perPeriod;
        QString says; // where the fit converges, the parameter and the bounds it names
    } cases[] = {
        {{5, 10, 15, 20}, {1, 2}, IntensityUnit::MmMin, false, u"总公式拟合得到 n = "_s},
        {{5, 10, 20, 30, 60, 120}, {1, 2}, IntensityUnit::MmMin, false, u"总公式拟合得到 b = "_s},
        {{5, 10, 20, 30, 60, 120}, {1, 2}, IntensityUnit::LSha, false, {}},
        {kDurations, kPeriods, IntensityUnit::LSha, false, {}},
        {kDurations, kPeriods, IntensityUnit::MmMin, true, {}},
        {{5, 10, 20, 30, 60, 120}, {2, 5, 10}, IntensityUnit::MmH, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.durations.size() << "×" << c.periods.size() << " "
                                        << int(c.unit) << " " << c.perPeriod);
        IntensityFitTable table;
        table.durations_min = c.durations;
        table.periods_years = c.periods;
        table.unit = c.unit;
        for (qsizetype r = 0; r < c.durations.size(); ++r)
            table.values.append(QList<double>(c.periods.size(), 100.0));
        const Result<StormFit> fit = c.perPeriod ? FitPerPeriod(table) : FitGeneralFormula(table);
        ASSERT_FALSE(fit.ok()) << fit->b << " " << fit->n;
        if (c.says.isEmpty()) {
            EXPECT_TRUE(fit.error().code == ErrorCode::FitParameterImplausible ||
                        fit.error().code == ErrorCode::FitNotConverged)
                << fit.error().Text().toStdString();
            continue;
        }
        EXPECT_EQ(fit.error().code, ErrorCode::FitParameterImplausible);
        const QString text = fit.error().Text();
        EXPECT_TRUE(text.startsWith(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"合理范围 0～100 min"_s) ||
                    text.contains(u"合理范围 0.2～1.5"_s))
            << text.toStdString();
    }
    // The bounds hold every formula of the database, with room: a real table still fits.
    EXPECT_TRUE(FitGeneralFormula(NoisyTable(10.0, 0.8, 1.2, 0.44)).ok());
    EXPECT_TRUE(FitGeneralFormula(NoisyTable(10.0, 0.8, 52.0, 1.04)).ok());
    const Result<StormFit> wide = FitGeneralFormula(NoisyTable(10.0, 0.8, 150.0, 1.2));
    ASSERT_FALSE(wide.ok());
    EXPECT_TRUE(wide.error().Text().startsWith(u"总公式拟合得到 b = 1"_s))
        << wide.error().Text().toStdString();
}

// 北京[I区]'s formula q = 2719(1+0.960 lg P)/(t+11.591)^0.902, the lowest of the database at 5 min,
// as a table: read in its unit (q in L/(s·ha), or the same rain in mm/min or mm/h) it fits without
// a word; q read as mm/h (2.78 times too high) or as mm/min (167 times), or i in mm/min divided by
// 60 once more, fits as exactly, and only the notice says that these are no storm's intensities.
TEST(StormFit, NoticesAUnitThatMakesTheIntensitiesImplausible) {
    IntensityFitTable q = NoisyTable(2719.0 / 167, 0.96, 11.591, 0.902);
    for (QList<double>& row : q.values)
        for (double& v : row)
            v *= 167;
    const struct {
        IntensityUnit unit;
        double scale; // the table's numbers times
        bool noticed;
        QString says;
    } cases[] = {
        {IntensityUnit::LSha, 1, false, {}},
        {IntensityUnit::MmH, 1, true,
         u"注意：表中强度按 mm/h 读入，拟合公式在 t = 5 min、P = 1 年的强度为 3.6"_s},
        {IntensityUnit::MmMin, 1, true, u"注意：表中强度按 mm/min 读入"_s},
        {IntensityUnit::MmMin, 1.0 / 167, false, {}},
        {IntensityUnit::MmH, 60.0 / 167, false, {}},
        {IntensityUnit::MmMin, 1.0 / 167 / 60, true, u"注意：表中强度按 mm/min 读入"_s},
    };
    for (const auto& c : cases) {
        IntensityFitTable table = q;
        table.unit = c.unit;
        for (QList<double>& row : table.values)
            for (double& v : row)
                v *= c.scale;
        for (const bool perPeriod : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(c.unit) << " " << c.scale << " " << perPeriod);
            const Result<StormFit> fit = perPeriod ? FitPerPeriod(table) : FitGeneralFormula(table);
            ASSERT_TRUE(fit.ok()) << fit.error().Text().toStdString();
            ASSERT_EQ(fit->notices.size(), c.noticed ? 1 : 0);
            if (!c.noticed)
                continue;
            EXPECT_EQ(fit->notices[0].code, ErrorCode::FitUnitImplausible);
            // Per period the lowest, P = 2 years, is judged.
            const QString text = fit->notices[0].Text();
            EXPECT_TRUE(perPeriod ? text.contains(u"P = 2 年"_s) : text.startsWith(c.says))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(u"请检查表中强度的单位"_s)) << text.toStdString();
        }
    }
}

} // namespace
