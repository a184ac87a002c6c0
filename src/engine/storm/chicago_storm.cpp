#include "engine/storm/chicago_storm.h"

#include "common/error.h"
#include "common/number_text.h"
#include "engine/design/input_texts.h"
#include "engine/network/network_limits.h"

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The curve's depth over τ minutes, τ·i(τ); nothing falls in no time.
class CurveDepth {
public:
    explicit CurveDepth(const AverageIntensity& intensity) : intensity_(intensity) {}

    Result<double> At(double tau_min) const {
        if (tau_min <= 0)
            return 0.0;
        if (tau_min < kShortestCurveDuration_min) {
            const Result<double> i = AtZero();
            if (!i)
                return i.error();
            return tau_min * *i;
        }
        const Result<double> i = intensity_(tau_min);
        if (!i)
            return i.error();
        return tau_min * *i;
    }

    // dH/dτ, the instantaneous intensity of the storm at a time τ from the peak (scaled by r or
    // 1 − r), by a central difference of fourth order; one-sided at the peak itself, where
    // dH/dτ = i(0+).
    Result<double> Slope(double tau_min) const {
        const double h = tau_min > 0 ? std::min(1e-2, tau_min / 4) : 1e-4;
        if (tau_min <= 0) {
            const Result<double> a = At(h), b = At(2 * h);
            if (!a || !b)
                return !a ? a.error() : b.error();
            return (4 * *a - *b) / (2 * h); // H(0) = 0, second order
        }
        double values[4];
        const double offsets[4] = {-2, -1, 1, 2};
        for (int k = 0; k < 4; ++k) {
            const Result<double> v = At(tau_min + offsets[k] * h);
            if (!v)
                return v.error();
            values[k] = *v;
        }
        return (values[0] - 8 * values[1] + 8 * values[2] - values[3]) / (12 * h);
    }

private:
    // i(0), once; a formula without a value at zero (b = 0) takes its value at the shortest
    // duration instead.
    Result<double> AtZero() const {
        if (!zero_) {
            zero_ = intensity_(0);
            if (!*zero_ || !std::isfinite(**zero_) || !(**zero_ > 0))
                zero_ = intensity_(kShortestCurveDuration_min);
        }
        return *zero_;
    }

    const AverageIntensity& intensity_;
    mutable std::optional<Result<double>> zero_;
};

QString TextOr(const QString& typed, double value) {
    return typed.isEmpty() ? FormatG(value) : typed;
}

} // namespace

Status CheckChicagoStormInputs(const ChicagoStormInputs& in, const StormInputTexts& typed) {
    const QString durationText = TextOr(typed.duration, in.duration_min);
    const QString stepText = TextOr(typed.step, in.step_min);
    if (!(in.peak > 0 && in.peak < 1))
        return Error::Of(ErrorCode::StormPeakOutOfRange, {}, {TextOr(typed.peak, in.peak)});
    if (!(in.duration_min > 0) || !std::isfinite(in.duration_min))
        return Error::Of(ErrorCode::StormDurationNotPositive, {}, {durationText});
    if (!(in.step_min > 0) || !std::isfinite(in.step_min))
        return Error::Of(ErrorCode::StormStepNotPositive, {}, {stepText});
    // The storm is fixed on its formula at T itself: a T of 1e-5 min would reach the evaluator.
    if (in.duration_min < kShortestStormDuration_min)
        return Error::Of(ErrorCode::StormDurationTooShort, {}, {durationText});
    // Counted before anything is made: a step of a microsecond would otherwise fill the memory.
    const double count = std::round(in.duration_min / in.step_min);
    if (count > kMostStormSteps)
        return Error::Of(
            ErrorCode::StormTooManySteps, {},
            {durationText, stepText, FormatG(count), QString::number(kMostStormSteps)});
    if (in.step_min < kShortestStormStep_min)
        return Error::Of(ErrorCode::StormStepTooShort, {}, {stepText});
    if (count < 1 || std::abs(count * in.step_min - in.duration_min) > 1e-9 * in.duration_min)
        return Error::Of(ErrorCode::StormStepNotDivisor, {}, {stepText, durationText});
    return {};
}

Status CheckStormReturnPeriod(double returnPeriod_y, const QString& city, const QString& typed) {
    if (ReturnPeriodAccepted(returnPeriod_y, city))
        return {};
    return Error::Of(ErrorCode::StormReturnPeriodOutOfRange, {},
                     {TextOr(typed, returnPeriod_y), AcceptedRangeText(u"EditRepeatYear"_s, city)});
}

Result<ChicagoStorm> MakeChicagoStorm(const ChicagoStormInputs& in,
                                      const AverageIntensity& intensity) {
    if (const Status checked = CheckChicagoStormInputs(in); !checked)
        return checked.error();
    const int count = int(std::round(in.duration_min / in.step_min));

    const CurveDepth curve(intensity);
    const double r = in.peak, T = in.duration_min, tp = r * T;
    const Result<double> whole = curve.At(T);
    if (!whole)
        return whole.error();

    // How far t lies after the peak; a boundary that r·T misses only by its binary rounding
    // (0.35 × 180 = 62.99999999999999) is the peak itself.
    const auto fromPeak = [&](double t) {
        const double d = t - tp;
        return std::abs(d) <= 1e-9 * T ? 0.0 : d;
    };
    // The depth fallen from the start to t.
    const auto fallen = [&](double t) -> Result<double> {
        const double d = fromPeak(t);
        if (d <= 0) {
            const Result<double> before = curve.At(-d / r);
            if (!before)
                return before.error();
            return r * *whole - r * *before;
        }
        const Result<double> after = curve.At(d / (1 - r));
        if (!after)
            return after.error();
        return r * *whole + (1 - r) * *after;
    };
    // The storm's instantaneous intensity at t.
    const auto instant = [&](double t) {
        const double d = fromPeak(t);
        return d <= 0 ? curve.Slope(-d / r) : curve.Slope(d / (1 - r));
    };

    ChicagoStorm storm;
    storm.peakTime_min = tp;
    storm.formulaDepth_mm = *whole;
    double previous = 0;
    for (int k = 0; k < count; ++k) {
        StormStep step;
        step.start_min = k * in.step_min;
        step.end_min = k + 1 == count ? T : (k + 1) * in.step_min;
        if (in.method == StormStepMethod::DepthConserving) {
            // The last end is T itself, where both sides give H(T).
            const Result<double> upTo =
                k + 1 == count ? Result<double>(*whole) : fallen(step.end_min);
            if (!upTo)
                return upTo.error();
            step.depth_mm = *upTo - previous;
            previous = *upTo;
        } else {
            const Result<double> i = instant(step.end_min);
            if (!i)
                return i.error();
            step.depth_mm = *i * (step.end_min - step.start_min);
        }
        step.intensity_mmmin = step.depth_mm / (step.end_min - step.start_min);
        storm.totalDepth_mm += step.depth_mm;
        storm.steps << step;
    }
    return storm;
}
