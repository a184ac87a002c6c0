#pragma once

#include "common/result.h"

#include <QList>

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

// The average intensity of the curve over a duration, in mm/min.
using AverageIntensity = std::function<Result<double>(double duration_min)>;

// The storm, or why not: r outside (0, 1), a duration or step that is not positive, a step that
// does not divide the duration, an intensity that cannot be determined.
Result<ChicagoStorm> MakeChicagoStorm(const ChicagoStormInputs& inputs,
                                      const AverageIntensity& intensity);
