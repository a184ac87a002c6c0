#pragma once

#include "engine/hydraulics/pipe_series.h"
#include "engine/hydraulics/section_flow.h"

#include <QString>

// What a pipe-selection routine found for one size of a material. On a false result the fields
// hold the last size or slope tried (velocity and capacity 0 if its flow could not be computed).
struct PipeSizeResult {
    double capacity_m3s = 0;
    double velocity_ms = 0;
    double nominal_mm = 0;     // the size reports show after the prefix
    double computation_mm = 0; // the diameter the hydraulics used: inner or nominal
    double slope_permille = 0;
    QString prefix;
};

// With byInner the computation diameter of a size is its inner diameter, else its nominal one.
// A size whose piece is missing or not a number or a failed computation makes a routine that
// reaches it return false; none of them throws. A material read through a PipeSeriesSource is
// checked with UsableSeries first, so that a broken definition is named rather than read as a
// flow too large for the material.

// The first size of the material, in list order, that carries the flow at this fill ratio and
// slope.
bool SelectPipeSize(const PipeDescriptor& pipe, bool byInner, double flow_m3s, double fill,
                    double slope_permille, PipeSizeResult& out);

// The capacity of the first size whose nominal diameter equals nominal_mm exactly. False when
// no size has it or the flow cannot be computed. flow_m3s is accepted and not used.
bool PipeSizeCapacity(const PipeDescriptor& pipe, bool byInner, double nominal_mm, double fill,
                      double slope_permille, double flow_m3s, PipeSizeResult& out);

// The least whole slope of 2 ‰ or more at which the size carries the flow, trying at most
// 10,000 slopes (up to 10,001 ‰). A size that is not listed takes the last listed size. False
// once the velocity exceeds the limit of the pipe type (5 m/s for "塑料管", else 10 m/s), which
// is checked before the capacity at each slope.
bool FindPipeSlope(const PipeDescriptor& pipe, bool byInner, double nominal_mm, double flow_m3s,
                   double fill, PipeSizeResult& out);

// The slope search of FindPipeSlope for one computation diameter and roughness: true with the
// first slope that carries the flow. False with the slope that stopped the search (its flow
// failed to compute, then with `flow` zeroed, or its velocity exceeded velocityLimit_ms), or
// with the last slope tried when none was enough.
bool LeastSlopeForFlow(double diameter_mm, double fill, double roughness, double velocityLimit_ms,
                       double flow_m3s, double& slope_permille, SectionFlow& flow);
