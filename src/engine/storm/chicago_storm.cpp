#include "engine/storm/chicago_storm.h"

#include "common/error.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The curve's depth over τ minutes, τ·i(τ); nothing falls in no time.
class CurveDepth {
public:
    explicit CurveDepth(const AverageIntensity& intensity) : intensity_(intensity) {}

    Result<double> At(double tau_min) const {
        if (tau_min <= 0)
            return 0.0;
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
    const AverageIntensity& intensity_;
};

} // namespace

Result<ChicagoStorm> MakeChicagoStorm(const ChicagoStormInputs& in,
                                      const AverageIntensity& intensity) {
    if (!(in.peak > 0 && in.peak < 1))
        return Error::Message(u"雨峰位置系数 r 应大于 0、小于 1（现为 %1）"_s.arg(in.peak));
    if (!(in.duration_min > 0) || !std::isfinite(in.duration_min))
        return Error::Message(u"降雨总历时 T 应为正数"_s);
    if (!(in.step_min > 0) || !std::isfinite(in.step_min))
        return Error::Message(u"时间步长 Δt 应为正数"_s);
    const double count = std::round(in.duration_min / in.step_min);
    if (count < 1 || std::abs(count * in.step_min - in.duration_min) > 1e-9 * in.duration_min)
        return Error::Message(
            u"时间步长 %1 min 不能整除降雨总历时 %2 min"_s.arg(in.step_min).arg(in.duration_min));

    const CurveDepth curve(intensity);
    const double r = in.peak, T = in.duration_min, tp = r * T;
    const Result<double> whole = curve.At(T);
    if (!whole)
        return whole.error();

    // The depth fallen from the start to t.
    const auto fallen = [&](double t) -> Result<double> {
        if (t <= tp) {
            const Result<double> before = curve.At((tp - t) / r);
            if (!before)
                return before.error();
            return r * *whole - r * *before;
        }
        const Result<double> after = curve.At((t - tp) / (1 - r));
        if (!after)
            return after.error();
        return r * *whole + (1 - r) * *after;
    };
    // The storm's instantaneous intensity at t.
    const auto instant = [&](double t) {
        return t <= tp ? curve.Slope((tp - t) / r) : curve.Slope((t - tp) / (1 - r));
    };

    ChicagoStorm storm;
    storm.peakTime_min = tp;
    storm.formulaDepth_mm = *whole;
    double previous = 0;
    for (int k = 0; k < int(count); ++k) {
        StormStep step;
        step.start_min = k * in.step_min;
        step.end_min = k + 1 == int(count) ? T : (k + 1) * in.step_min;
        if (in.method == StormStepMethod::DepthConserving) {
            // The last end is T itself, where both sides give H(T).
            const Result<double> upTo =
                k + 1 == int(count) ? Result<double>(*whole) : fallen(step.end_min);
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
