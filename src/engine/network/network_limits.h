#pragma once

#include "common/error.h"
#include "engine/network/network.h"

#include <QString>

#include <optional>

// The values each number of a network can hold and still describe a storm sewer somebody builds.
// They are wide on purpose: a real design is never refused, only what no design is - a ground
// level typed in centimetres, an area of 1e308, a negative added flow, a minimum velocity of 0.
// Every reader (the network file, the imported tables, the window's tables, the command line)
// checks against these, and the design checks once more whatever reaches it.
struct QuantityRange {
    double lowest;
    double highest;
    const char16_t* unit;     // as a message writes it after the bounds (" m", "")
    bool zeroIsUnset = false; // 0 stands for "not given" (a ditch's section on a pipe)

    bool Holds(double value) const {
        return (zeroIsUnset && value == 0) || (value >= lowest && value <= highest);
    }
};

// What the range accepts, for a message: "应在 -500～9000 m 之间".
QString RangeText(const QuantityRange& range);

namespace network_limits {
// Nodes. Ground from the Dead Sea shore to the highest towns; an invert may lie deeper than the
// lowest ground by a deep sewer's depth. Coordinates as a survey gives them, a Gauss-Krüger
// easting with its zone number included.
inline constexpr QuantityRange kGround{-500, 9000, u" m"};
inline constexpr QuantityRange kInvert{-600, 9000, u" m"};
inline constexpr QuantityRange kCoordinate{-1e8, 1e8, u" m"};
// Pipes: no pipe of a design is shorter than a centimetre or longer than 100 km; a catchment of
// 1000 km² is a river basin, not a sewer's; an added flow of 1000 m³/s is a river.
inline constexpr QuantityRange kLength{0.01, 100000, u" m"};
inline constexpr QuantityRange kArea{0, 100000, u" ha"};
// A runoff of 0 is one not given (a file may leave it out); the design refuses it by its pipe.
inline constexpr QuantityRange kRunoff{0.01, 1, u"", true};
inline constexpr QuantityRange kAddedFlow{0, 1e6, u" L/s"};
inline constexpr QuantityRange kDiameter{50, 10000, u" mm"};
inline constexpr QuantityRange kSlope{0.01, 1000, u" ‰"};
inline constexpr QuantityRange kDitchWidth{0.01, 100, u" m", true};
inline constexpr QuantityRange kDitchSideSlope{0, 100, u""};
inline constexpr QuantityRange kRoughness{0.001, 1, u"", true}; // Manning's n
// The design settings; the window's fields take the same ranges. P as the main calculation takes
// it.
inline constexpr QuantityRange kReturnPeriod{0.1, 1000, u" 年"};
inline constexpr QuantityRange kT1{1, 60, u" min"};
inline constexpr QuantityRange kMinCover{0, 5, u" m"};
inline constexpr QuantityRange kMinVelocity{0.1, 3, u" m/s"};
inline constexpr QuantityRange kMaxVelocity{0.5, 20, u" m/s"};
inline constexpr QuantityRange kMinSlope{0, 100, u" ‰"};
inline constexpr QuantityRange kSmallDiameter{0, 10000, u" mm"};
inline constexpr QuantityRange kMaxDepth{0.5, 30, u" m"};
// The formula's number in the city's list, 0 for the city's own choice.
inline constexpr QuantityRange kFormulaNumber{0, 999, u""};
// A profile drawing's scale 1:N, from a detail to a map sheet.
inline constexpr QuantityRange kDrawingScale{1, 100000, u""};
// The SWMM file's subcatchments.
inline constexpr QuantityRange kOverlandFlowLength{0.1, 10000, u" m"};
inline constexpr QuantityRange kSurfaceSlope{0.01, 100, u" %"};
} // namespace network_limits

// The return period as the main calculation takes it: within 0.1～1000 years, and above a year
// where the city's formulas need lg P > 0 (成都, 广汉).
bool ReturnPeriodAccepted(double returnPeriod_y, const QString& city);
// The refusal of a return period not taken so; none when it is taken.
std::optional<Error> ReturnPeriodFault(const QString& city, double returnPeriod_y);

// The first number of the network outside its range, named by its node, pipe or setting; none
// when every number holds. The readers name the place in their files; this is the design's own
// guard for a network put together any other way.
std::optional<Error> NetworkNumberFault(const Network& network);
