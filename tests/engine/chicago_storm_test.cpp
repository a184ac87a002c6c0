#include "engine/storm/chicago_storm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// i = a/(t + b)^n in mm/min.
constexpr double a = 16.3, b = 11.6, n = 0.9;

Result<double> Average(double t) {
    return a / std::pow(t + b, n);
}

// The classic instantaneous intensity τ minutes (of the scaled time) from the peak.
double Instant(double tau) {
    return a * ((1 - n) * tau + b) / std::pow(tau + b, 1 + n);
}

// The storm's intensity at t, written from the classic expressions.
double StormIntensity(double t, double T, double r) {
    const double tp = r * T;
    return t <= tp ? Instant((tp - t) / r) : Instant((t - tp) / (1 - r));
}

// Simpson's rule over [x0, x1], independent of the construction by H(τ).
double Integral(double x0, double x1, double T, double r) {
    const int m = 2000;
    const double h = (x1 - x0) / m;
    double sum = StormIntensity(x0, T, r) + StormIntensity(x1, T, r);
    for (int k = 1; k < m; ++k)
        sum += (k % 2 ? 4 : 2) * StormIntensity(x0 + k * h, T, r);
    return sum * h / 3;
}

} // namespace

TEST(ChicagoStorm, EachStepHoldsTheClassicIntensitysDepthAndTheTotalIsTheFormulas) {
    for (const auto& [T, dt, r] : {std::tuple{120.0, 5.0, 0.4}, std::tuple{60.0, 1.0, 0.35},
                                   std::tuple{180.0, 10.0, 0.5}, std::tuple{1440.0, 60.0, 0.4}}) {
        SCOPED_TRACE(T);
        const Result<ChicagoStorm> storm = MakeChicagoStorm({T, dt, r}, Average);
        ASSERT_TRUE(storm.ok());
        ASSERT_EQ(storm->steps.size(), int(std::round(T / dt)));
        for (const StormStep& s : storm->steps) {
            // A step straddling the peak is integrated on both sides of it.
            const double tp = r * T;
            const double expected =
                s.start_min < tp && tp < s.end_min
                    ? Integral(s.start_min, tp, T, r) + Integral(tp, s.end_min, T, r)
                    : Integral(s.start_min, s.end_min, T, r);
            EXPECT_NEAR(s.depth_mm, expected, 1e-9 * std::max(1.0, expected)) << s.start_min;
            EXPECT_DOUBLE_EQ(s.intensity_mmmin, s.depth_mm / dt);
        }
        const double formula = T * *Average(T);
        EXPECT_NEAR(storm->totalDepth_mm, formula, 1e-12 * formula);
        EXPECT_DOUBLE_EQ(storm->formulaDepth_mm, formula);
    }
}

TEST(ChicagoStorm, TheEndPointMethodTakesTheInstantaneousIntensityAtEachStepsEnd) {
    const Result<ChicagoStorm> storm =
        MakeChicagoStorm({120, 5, 0.4, StormStepMethod::EndPoint}, Average);
    ASSERT_TRUE(storm.ok());
    for (const StormStep& s : storm->steps)
        EXPECT_NEAR(s.intensity_mmmin, StormIntensity(s.end_min, 120, 0.4), 1e-8) << s.end_min;
    // It does not conserve the depth.
    EXPECT_GT(std::abs(storm->totalDepth_mm - storm->formulaDepth_mm), 1e-3);
}

// The formula evaluator reads durations as decimal texts: one below 1e-4 min comes out as
// "1.4E-14", which it cannot read. This curve fails the same way, and notes every duration asked.
struct TextLikeCurve {
    std::vector<double> asked;
    Result<double> operator()(double t) {
        asked.push_back(t);
        if (t > 0 && t < 1e-4)
            return Error::Of(ErrorCode::FormulaUnrecognised);
        return Average(t);
    }
};

// A step boundary on the peak where r·T is not exact in binary (0.35 × 180 = 62.99999999999999):
// the boundary is the peak, nothing is asked of the curve below the shortest duration, and the
// steps on either side are the classic intensity's depths.
TEST(ChicagoStorm, AStepBoundaryOnAnInexactPeakIsThePeak) {
    const struct {
        double T, dt, r;
    } cases[] = {{90, 1, 0.7},   {90, 3, 0.7},   {100, 1, 0.55}, {100, 5, 0.55},  {180, 1, 0.35},
                 {180, 3, 0.35}, {180, 3, 0.55}, {180, 2, 0.7},  {1440, 1, 0.35}, {720, 2, 0.55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.T << " " << c.dt << " " << c.r);
        ASSERT_NE(c.r * c.T, std::round(c.r * c.T)); // the fault needs the inexact product
        for (const StormStepMethod method :
             {StormStepMethod::DepthConserving, StormStepMethod::EndPoint}) {
            TextLikeCurve curve;
            const Result<ChicagoStorm> storm =
                MakeChicagoStorm({c.T, c.dt, c.r, method}, [&curve](double t) { return curve(t); });
            ASSERT_TRUE(storm.ok()) << storm.error().Text().toStdString();
            for (const double t : curve.asked)
                EXPECT_TRUE(t == 0 || t >= kShortestCurveDuration_min) << t;
            const int peak = int(std::round(c.r * c.T / c.dt)); // the steps before the peak
            const StormStep& before = storm->steps[peak - 1];
            const StormStep& after = storm->steps[peak];
            if (method == StormStepMethod::DepthConserving) {
                const double tp = c.r * c.T;
                EXPECT_NEAR(before.depth_mm, Integral(before.start_min, tp, c.T, c.r),
                            1e-9 * before.depth_mm);
                EXPECT_NEAR(after.depth_mm, Integral(tp, after.end_min, c.T, c.r),
                            1e-9 * after.depth_mm);
                EXPECT_NEAR(storm->totalDepth_mm, storm->formulaDepth_mm,
                            1e-12 * storm->formulaDepth_mm);
            } else {
                // At the peak the storm's intensity is the formula's own at zero.
                EXPECT_NEAR(before.intensity_mmmin, *Average(0), 1e-6 * *Average(0));
                EXPECT_NEAR(after.intensity_mmmin, StormIntensity(after.end_min, c.T, c.r), 1e-8);
            }
        }
    }
}

// A boundary that falls just off the peak, closer than the shortest duration the curve is asked
// for, takes the formula's value at zero over that sliver, on either side.
TEST(ChicagoStorm, ASliverBesideThePeakTakesTheFormulasValueAtZero) {
    for (const double r : {0.4 + 3e-9, 0.4 - 3e-9, 0.4 + 4e-7}) {
        SCOPED_TRACE(r);
        TextLikeCurve curve;
        const Result<ChicagoStorm> storm =
            MakeChicagoStorm({120, 6, r}, [&curve](double t) { return curve(t); });
        ASSERT_TRUE(storm.ok()) << storm.error().Text().toStdString();
        for (const double t : curve.asked)
            EXPECT_TRUE(t == 0 || t >= kShortestCurveDuration_min) << t;
        for (const StormStep& s : storm->steps) {
            const double tp = r * 120;
            const double expected =
                s.start_min < tp && tp < s.end_min
                    ? Integral(s.start_min, tp, 120, r) + Integral(tp, s.end_min, 120, r)
                    : Integral(s.start_min, s.end_min, 120, r);
            EXPECT_NEAR(s.depth_mm, expected, 1e-8 * expected) << s.start_min;
        }
    }
}

// The number of steps is counted before any is made: a step of a microsecond or a duration of
// years is refused at once, the curve never asked; the cap itself is a storm.
TEST(ChicagoStorm, RefusesMoreStepsThanTheCapBeforeMakingAny) {
    const struct {
        ChicagoStormInputs inputs;
        StormInputTexts typed;
        const char16_t* says;
    } cases[] = {
        {{120, 1e-6, 0.4},
         {u"120"_s, u"1e-6"_s, {}},
         u"降雨总历时 120 min 按时间步长 1e-6 min 分为 120000000 个时段，超过了 100000 "
         u"个时段的上限"},
        {{1e7, 5, 0.4}, {}, u"降雨总历时 10000000 min 按时间步长 5 min 分为 2000000 个时段"},
        {{500005, 5, 0.4}, {}, u"分为 100001 个时段"},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const auto counting = [&asked](double t) {
            ++asked;
            return Average(t);
        };
        const Status checked = CheckChicagoStormInputs(c.inputs, c.typed);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().code, ErrorCode::StormTooManySteps);
        EXPECT_TRUE(checked.error().Text().contains(QString::fromUtf16(c.says)))
            << checked.error().Text().toStdString();
        const Result<ChicagoStorm> storm = MakeChicagoStorm(c.inputs, counting);
        ASSERT_FALSE(storm.ok());
        EXPECT_EQ(storm.error().code, ErrorCode::StormTooManySteps);
        EXPECT_EQ(asked, 0);
    }
    const Result<ChicagoStorm> most = MakeChicagoStorm({500000, 5, 0.4}, Average);
    ASSERT_TRUE(most.ok());
    EXPECT_EQ(most->steps.size(), kMostStormSteps);
}

// No storm is shorter than a minute nor steps finer than 0.01 min: refused as typed before the
// curve is asked (T = 1e-5 min once reached the formula evaluator as "1E-5"). The limits
// themselves, and a step of a second, make storms.
TEST(ChicagoStorm, RefusesATooShortDurationOrStepBeforeAskingTheCurve) {
    const struct {
        ChicagoStormInputs inputs;
        StormInputTexts typed;
        ErrorCode code;
        const char16_t* says;
    } refused[] = {
        {{1e-5, 1e-5, 0.4},
         {u"1e-5"_s, u"1e-5"_s, {}},
         ErrorCode::StormDurationTooShort,
         u"降雨总历时 T 应不小于 1 min（现为 1e-5）"},
        {{1e-300, 1e-300, 0.4},
         {u"1e-300"_s, u"1e-300"_s, {}},
         ErrorCode::StormDurationTooShort,
         u"降雨总历时 T 应不小于 1 min（现为 1e-300）"},
        {{0.999, 0.333, 0.4},
         {},
         ErrorCode::StormDurationTooShort,
         u"降雨总历时 T 应不小于 1 min（现为 0.999）"},
        {{1, 0.005, 0.4},
         {u"1"_s, u"5e-3"_s, {}},
         ErrorCode::StormStepTooShort,
         u"时间步长 Δt 应不小于 0.01 min（现为 5e-3）"},
    };
    for (const auto& c : refused) {
        int asked = 0;
        const auto counting = [&asked](double t) {
            ++asked;
            return Average(t);
        };
        const Status checked = CheckChicagoStormInputs(c.inputs, c.typed);
        ASSERT_FALSE(checked.ok()) << QString::fromUtf16(c.says).toStdString();
        EXPECT_EQ(checked.error().code, c.code);
        EXPECT_EQ(checked.error().Text(), QString::fromUtf16(c.says));
        const Result<ChicagoStorm> storm = MakeChicagoStorm(c.inputs, counting);
        ASSERT_FALSE(storm.ok());
        EXPECT_EQ(storm.error().code, c.code);
        EXPECT_EQ(asked, 0);
    }
    for (const ChicagoStormInputs made :
         {ChicagoStormInputs{1, 0.01, 0.4}, ChicagoStormInputs{1, 0.01666666667, 0.4},
          ChicagoStormInputs{2, 1.0 / 60, 0.5}}) {
        const Result<ChicagoStorm> storm = MakeChicagoStorm(made, [](double t) {
            EXPECT_FALSE(t > 0 && t < kShortestCurveDuration_min) << t;
            return Average(t);
        });
        ASSERT_TRUE(storm.ok()) << made.duration_min << " " << made.step_min;
        EXPECT_EQ(storm->steps.size(), qsizetype(std::round(made.duration_min / made.step_min)));
    }
}

// A refusal shows T and Δt as typed; without the typed texts, the numbers to 15 digits, never
// rounded to six (0.0166666667 once read 0.0166667).
TEST(ChicagoStorm, ARefusalNamesTheStepAsTyped) {
    const ChicagoStormInputs minute{120, 0.0166666667, 0.4};
    const Status own = CheckChicagoStormInputs(minute);
    ASSERT_FALSE(own.ok());
    EXPECT_EQ(own.error().code, ErrorCode::StormStepNotDivisor);
    EXPECT_EQ(own.error().Text(), u"时间步长 0.0166666667 min 不能整除降雨总历时 120 min"_s);
    const Status typed = CheckChicagoStormInputs(minute, {u"120.0"_s, u"1.66666667e-2"_s, {}});
    ASSERT_FALSE(typed.ok());
    EXPECT_EQ(typed.error().Text(), u"时间步长 1.66666667e-2 min 不能整除降雨总历时 120.0 min"_s);
    // A minute in hours to eleven digits divides two hours within a billionth: a storm.
    EXPECT_TRUE(CheckChicagoStormInputs({120, 0.01666666667, 0.4}).ok());
    EXPECT_TRUE(MakeChicagoStorm({120, 0.01666666667, 0.4}, Average).ok());
}

// Every storm's P as the main calculation takes it: 1e308 once made a storm of 674 mm/h.
TEST(ChicagoStorm, TheReturnPeriodIsTheMainCalculations) {
    const struct {
        double period;
        QString city, typed, text; // an empty text: taken
    } cases[] = {
        {5, u"北京[I区]"_s, {}, {}},
        {0.1, u"北京[I区]"_s, {}, {}},
        {1000, u"北京[I区]"_s, {}, {}},
        {1e308, u"北京[I区]"_s, u"1e308"_s, u"设计降雨的重现期P“1e308”应在 0.1～1000 年之间"_s},
        {0.05, u"北京[I区]"_s, {}, u"设计降雨的重现期P“0.05”应在 0.1～1000 年之间"_s},
        {1001, {}, u"1001"_s, u"设计降雨的重现期P“1001”应在 0.1～1000 年之间"_s},
        {std::numeric_limits<double>::quiet_NaN(),
         {},
         u"nan"_s,
         u"设计降雨的重现期P“nan”应在 0.1～1000 年之间"_s},
        // Where the formulas need lg P > 0, a year is too short.
        {1, u"成都"_s, {}, u"设计降雨的重现期P“1”应大于 1 年、不超过 1000 年"_s},
        {2, u"成都"_s, {}, {}},
    };
    for (const auto& c : cases) {
        const Status checked = CheckStormReturnPeriod(c.period, c.city, c.typed);
        EXPECT_EQ(checked.ok(), c.text.isEmpty()) << c.period;
        if (!checked.ok()) {
            EXPECT_EQ(checked.error().code, ErrorCode::StormReturnPeriodOutOfRange);
            EXPECT_EQ(checked.error().Text(), c.text);
        }
    }
}

TEST(ChicagoStorm, RefusesWhatMakesNoStorm) {
    const struct {
        ChicagoStormInputs inputs;
        const char16_t* says;
    } cases[] = {
        {{120, 5, 0}, u"雨峰位置系数"}, {{120, 5, 1}, u"雨峰位置系数"},
        {{120, 7, 0.4}, u"不能整除"},   {{-60, 5, 0.4}, u"总历时"},
        {{120, 0, 0.4}, u"步长"},
    };
    for (const auto& c : cases) {
        const Result<ChicagoStorm> storm = MakeChicagoStorm(c.inputs, Average);
        ASSERT_FALSE(storm.ok());
        EXPECT_TRUE(storm.error().Text().contains(QString::fromUtf16(c.says)))
            << storm.error().Text().toStdString();
    }
    // An intensity the curve cannot give is passed on.
    const auto refusing = [](double t) -> Result<double> {
        if (t > 100)
            return Error::Message(QStringLiteral("no formula beyond 100 min"));
        return Average(t);
    };
    EXPECT_FALSE(MakeChicagoStorm({120, 5, 0.4}, refusing).ok());
}
