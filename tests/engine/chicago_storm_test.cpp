#include "engine/storm/chicago_storm.h"

#include <gtest/gtest.h>

#include <cmath>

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
