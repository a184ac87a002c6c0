#pragma once

#include "engine/detail/segment_table.h"
#include "engine/network/network_limits.h"

#include <QString>

#include <optional>

// The values each number of a detailed calculation's segment may hold: the network's ranges for
// the same quantity, so that a segment refused here would be refused as a pipe of a network too.
// A 0 of a number the grid leaves blank (a pipe's ditch section, a slope taking the default, a
// result not yet computed) stands for "not given".
namespace segment_limits {
using namespace network_limits;
inline constexpr QuantityRange kSegmentLength{kLength.lowest, kLength.highest, kLength.unit, true};
// P as the main calculation takes it; a segment never calculated holds 0.
inline constexpr QuantityRange kSegmentReturnPeriod{kReturnPeriod.lowest, kReturnPeriod.highest,
                                                    kReturnPeriod.unit, true};
inline constexpr QuantityRange kSegmentDiameter{kDiameter.lowest, kDiameter.highest, kDiameter.unit,
                                                true};
inline constexpr QuantityRange kSegmentSlope{kSlope.lowest, kSlope.highest, kSlope.unit, true};
// A ditch's effective depth, as deep as a ditch is wide at most.
inline constexpr QuantityRange kDitchDepth{0, kDitchWidth.highest, kDitchWidth.unit};
// The results a file carries from its last calculation. Wide: they only have to be numbers the
// grid can show, since the next calculation writes them afresh. A concentration time of 100,000
// minutes is more than two months; an intensity or a unit flow of 100,000 L/(s·ha) is ten times
// any storm's; a flow or a capacity is shown to its two decimals up to 1E16 L/s.
inline constexpr QuantityRange kTime{0, 100000, u" min"};
inline constexpr QuantityRange kIntensity{0, 100000, u" L/(s·ha)"};
inline constexpr QuantityRange kFlow{0, 1e16, u" L/s"};
inline constexpr QuantityRange kVelocity{0, 100, u" m/s"};
inline constexpr QuantityRange kFall{-100000, 100000, u" m"};
} // namespace segment_limits

// A number of a segment outside its range: the field as the grid's header names it, the value
// and what the field accepts ("应在 0.01～100000 m 之间").
struct SegmentNumberFault {
    QString field;
    double value = 0;
    QString accepted;
};

// The first number of the segment outside its range, in the order of the file's fields; none
// when every number holds.
std::optional<SegmentNumberFault> FindSegmentNumberFault(const TDetailCalcData& segment);
