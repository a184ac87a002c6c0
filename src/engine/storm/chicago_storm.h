#pragma once

#include "common/result.h"

#include <QList>
#include <QString>

#include <functional>

// The Chicago design storm (芝加哥雨型, Keifer and Chu) of an intensity-duration curve: the
// hyetograph whose every window around the peak, r of it before and 1 − r after, holds the depth
// the curve gives for that window's duration. With H(τ) = τ·i(τ) the curve's depth over τ
// minutes, the depth fallen from the start to the time t of a storm of T minutes peaking at
// tp = r·T is
//   r·H(T) − r·H((tp − t)/r)               before the peak,
//   r·H(T) + (1 − r)·H((t − tp)/(1 − r))   after it,
// which for i = a/(t + b)^n gives the classic intensities a[(1−n)t_b/r + b]/(t_b/r + b)^(1+n)
// before and a[(1−n)t_a/(1−r) + b]/(t_a/(1−r) + b)^(1+n) after the peak. Being built from H
// alone, it serves a formula of any form.

enum class StormStepMethod {
    // Each step's depth is the cumulative depth's difference over the step: the storm's total is
    // the curve's depth over T.
    DepthConserving,
    // Each step's depth is the instantaneous intensity at the step's end times the step, as some
    // official tables print them; the total then strays from the curve's depth.
    EndPoint,
};

struct ChicagoStormInputs {
    double duration_min = 120; // T
    double step_min = 5;       // Δt, a divisor of T
    double peak = 0.4;         // r, in (0, 1)
    StormStepMethod method = StormStepMethod::DepthConserving;
};

// T, Δt and r as the user typed them, for the refusals; an empty one: the number's own text.
struct StormInputTexts {
    QString duration, step, peak;
};

// The most steps a storm may have: a minute's steps over more than two months, or 5-minute
// steps over almost a year — and a SWMM rain series SWMM still reads in moments.
inline constexpr int kMostStormSteps = 100000;

struct StormStep {
    double start_min = 0, end_min = 0;
    double depth_mm = 0;
    double intensity_mmmin = 0; // the step's mean: depth / Δt
};

struct ChicagoStorm {
    QList<StormStep> steps;
    double peakTime_min = 0;    // r·T
    double totalDepth_mm = 0;   // the sum of the steps
    double formulaDepth_mm = 0; // H(T) = T·i(T)
};

// q = 167·i (q in L/(s·ha), i in mm/min), as the standard writes the formula
// q = 167·A1(1 + C·lgP)/(t + b)^n and the cities' reports tabulate their design storms; the exact
// factor 1/0.006 = 166.67 that the calculation reports convert with would make every storm of an
// L/(s·ha) formula 0.2 % too heavy against the published tables.
inline constexpr double kStormLShaPerMmMin = 167;

// A storm step's intensity in the three units the storm tables show.
struct StormIntensityUnits {
    double mmmin = 0, mmh = 0, lsha = 0;
};
inline StormIntensityUnits StormUnits(double intensity_mmmin) {
    return {intensity_mmmin, intensity_mmmin * 60, intensity_mmmin * kStormLShaPerMmMin};
}

// The average intensity of the curve over a duration, in mm/min.
using AverageIntensity = std::function<Result<double>(double duration_min)>;

// The shortest duration the curve is asked for: 1e-4 min (6 ms), below which the formula texts'
// evaluator, which takes durations as decimals, would be handed an exponent it cannot read. Over
// a shorter τ the curve's depth is τ·i(0), the formula's own value at zero.
inline constexpr double kShortestCurveDuration_min = 1e-4;

// No design storm is shorter than a minute; a step of a second must still be taken, typed in
// hours or minutes (0.01666666667). Below these, T and Δt are refused before any formula is
// asked, so no duration under kShortestCurveDuration_min reaches the formula texts' evaluator
// but through the curve's own guard.
inline constexpr double kShortestStormDuration_min = 1;
inline constexpr double kShortestStormStep_min = 0.01;

// Whether the inputs make a storm of steps (the refusals of MakeChicagoStorm that need no
// curve), named as typed: to be asked before any work that the storm would come after.
Status CheckChicagoStormInputs(const ChicagoStormInputs& inputs, const StormInputTexts& typed = {});

// Whether the storm's return period is one the main calculation takes for the city (0.1～1000
// years, above a year where its formulas need lg P > 0), named as typed (empty: the number's own
// text). Every storm asks it: a P of 1e308 would otherwise make a storm of 674 mm/h.
Status CheckStormReturnPeriod(double returnPeriod_y, const QString& city,
                              const QString& typed = {});

// The storm, or why not: r outside (0, 1), a duration or step that is not positive, a step that
// does not divide the duration, more than kMostStormSteps steps (refused before any is made), an
// intensity that cannot be determined. A step boundary within a billionth of T of the peak is the
// peak.
Result<ChicagoStorm> MakeChicagoStorm(const ChicagoStormInputs& inputs,
                                      const AverageIntensity& intensity);
