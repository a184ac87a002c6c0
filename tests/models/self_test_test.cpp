#include "common/text_metric.h"
#include "models/self_test.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"
#include "storage/formulas/user_formula_entries.h"
#include "support/qstring_print.h"
#include "support/test_formula_db.h"

#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPerFormula = 26 * 120; // return periods × durations

// A small catalogue with one city of each kind the run meets: a sound formula, one whose text
// cannot be evaluated, a city chosen by P and t that has formulas for a few periods only, and a
// user formula.
class SelfTestTest : public testing::Test {
protected:
    void SetUp() override {
        db_.AddStorm(1, u"北京"_s, u"北京"_s, 0x1111, u"2001"_s, u"0.811"_s, u""_s, u"8"_s,
                     u"0.711"_s, u"总公式"_s);
        db_.AddStorm(2, u"北京"_s, u"北京"_s, 0x1111, u"1602"_s, u"1.037"_s, u""_s, u"11.593"_s,
                     u"0.681"_s, u"分区"_s);
        // An empty exponent leaves the power without its operand.
        db_.AddStorm(3, u"河北"_s, u"保定"_s, 0x1111, u"1000"_s, u"0.5"_s, u""_s, u"5"_s, u""_s);
        db_.AddStorm(4, u"广东"_s, u"广州"_s, 0x1111, u"3000"_s, u"0.5"_s, u""_s, u"10"_s, u"0.7"_s,
                     u"P=2"_s, u"P=2"_s);
        db_.AddStorm(5, u"广东"_s, u"广州"_s, 0x1111, u"3500"_s, u"0.5"_s, u""_s, u"10"_s, u"0.7"_s,
                     u"P=5"_s, u"P=5"_s);
        db_.AddAutoCity(1, u"广东"_s, u"广州"_s, 2);
        db_.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"75|110|160|200|250|315"_s,
                    u"70.4|103.6|152|190.2|237.6|299.6"_s, u"dn"_s, 0.01);
        db_.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
        db_.AddVerticalPipe(u"塑料管"_s, u"160"_s, u"dn"_s, 35.5);
        db_.AddVerticalPipe(u"塑料管"_s, u"200"_s, u"dn"_s, 64.6);
        user_ = ReadUserFormulaEntries({u"50001|上海|上海|4369|5544|0.928||18|0.812"_s});
    }

    SelfTestSummary Run(const SelfTestOptions& options, const SelfTestProgressFn& progress = {}) {
        FormulaDatabase& db = db_.Open();
        const FormulaStore store(db);
        const PipeCatalogue pipes(PipeSources{&db, QString()});
        const SelfTestData data{&db, &user_, &store, &pipes, &metric_};
        return RunSelfTest(data, options, progress);
    }

    TestFormulaDb db_;
    UserFormulaEntries user_;
    TerminalTextMetric metric_;
};

TEST_F(SelfTestTest, EveryCityFormulaPeriodAndDurationIsCountedAndEveryFailureLogged) {
    const SelfTestSummary s = Run({});
    // 北京 two formulas, 保定 one, 广州 once (chosen by P and t), 上海 one.
    EXPECT_EQ(s.calculations, 5 * kPerFormula);
    EXPECT_EQ(s.errors.size(), kPerFormula); // every calculation of 保定
    EXPECT_EQ(s.noFormula, 24 * 120);        // 广州 has formulas for P = 2 and 5 only
    // The only calculation without a size: 上海's heaviest rain outgrows the largest downpipe.
    EXPECT_EQ(s.noSize, 1);
    EXPECT_EQ(s.completed, 3 * kPerFormula + 2 * 120 - 1);
    EXPECT_EQ(s.refusedInputs, 0);
    ASSERT_FALSE(s.errors.isEmpty());
    const SelfTestError& first = s.errors.first();
    EXPECT_EQ(first.LogText(),
              u"\r\n河北--保定\r\n重现期=1 降雨历时=1\r\n类名称:CalcFailed,信息:"_s +
                  first.message);
    EXPECT_FALSE(first.message.isEmpty());
    EXPECT_EQ(s.errors.last().P, 50);
    EXPECT_EQ(s.errors.last().t, 120);
}

// Spread over workers, the run logs the same failures in the same order with the same counts.
TEST_F(SelfTestTest, AnyNumberOfThreadsGivesTheSerialLogAndCounts) {
    const auto logOf = [](const SelfTestSummary& s) {
        QStringList lines;
        for (const SelfTestError& e : s.errors)
            lines.append(e.LogText());
        return lines;
    };
    SelfTestOptions options;
    options.threads = 1;
    const SelfTestSummary serial = Run(options);
    ASSERT_FALSE(serial.errors.isEmpty());
    for (const int threads : {2, 3, 8}) {
        options.threads = threads;
        const SelfTestSummary s = Run(options);
        EXPECT_EQ(logOf(s), logOf(serial)) << threads << " threads";
        EXPECT_EQ((std::array{s.calculations, s.completed, s.noSize, s.noFormula, s.refusedInputs}),
                  (std::array{serial.calculations, serial.completed, serial.noSize,
                              serial.noFormula, serial.refusedInputs}))
            << threads << " threads";
    }
}

TEST_F(SelfTestTest, ProvinceAndCityNarrowTheRun) {
    EXPECT_EQ(Run({u"北京"_s, {}, CalcMode::RoofSingleDrain}).calculations, 2 * kPerFormula);
    const SelfTestSummary s = Run({u"广东"_s, u"广州"_s, CalcMode::OutdoorEstimate});
    EXPECT_EQ(s.calculations, kPerFormula);
    EXPECT_TRUE(s.errors.isEmpty());
}

// The window's caption after each formula; a stop asked for between two formulas ends the run.
TEST_F(SelfTestTest, ProgressAfterEachFormulaAndAStopEndsTheRun) {
    QList<SelfTestProgress> seen;
    const SelfTestSummary s =
        Run({u"北京"_s, {}, CalcMode::RoofSingleDrain, 3}, [&](const SelfTestProgress& p) {
            seen.append(p);
            return seen.size() < 3;
        });
    EXPECT_TRUE(s.cancelled);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].calculations, 120);
    EXPECT_EQ(seen[2].calculations, 360);
    EXPECT_EQ(seen[2].P, 2);
    EXPECT_EQ(s.calculations, 360);
    EXPECT_TRUE(seen[2].Caption().startsWith(u"总用时：00:00:"_s));
    EXPECT_TRUE(seen[2].Caption().endsWith(u" 个数:360个"_s));
    EXPECT_EQ((SelfTestProgress{1234, 3'725'999, 0, 0, {}, {}}.Caption()),
              u"总用时：01:02:05 个数:1234个"_s);
}

} // namespace
