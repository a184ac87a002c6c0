/*
 * Checks the uniform-flow calculation for circular pipes and for rectangular or trapezoidal
 * ditches. Both functions return a bool and fill a SectionFlow with area, wetted perimeter,
 * hydraulic radius, velocity and flow. Expected values come from geometry and the Manning formula,
 * and comparisons between related sections check what single numbers cannot. Failing input must
 * give false and leave the output as it was, which the tests show by filling it with marker values
 * first.
 */
#include "common/decimal_rounding.h"
#include "engine/hydraulics/section_flow.h"
#include "support/qstring_print.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The arguments are diameter in mm, fill as depth over diameter, slope in permille and roughness.
// A full circle has a radius of D / 4 = 0.075 m, so the velocity is 0.075^(2/3) * sqrt(0.003) /
// 0.013, about 0.749 m/s.
TEST(CircularSectionFlow, FullPipeOf300mm) {
    SectionFlow f;
    ASSERT_TRUE(CircularSectionFlow(300, 1, 3, 0.013, f));
    EXPECT_NEAR(f.area_m2, 0.0706858, 5e-8);
    EXPECT_NEAR(f.perimeter_m, 0.942478, 5e-7);
    EXPECT_NEAR(f.radius_m, 0.075, 1e-15);
    EXPECT_NEAR(f.velocity_ms, 0.7493, 5e-5);
    EXPECT_NEAR(f.flow_m3s, 0.05297, 5e-6);
    // Exact on purpose: the flow is the product of the very area and velocity reported, not a
    // separately rounded result.
    EXPECT_EQ(f.flow_m3s, f.area_m2 * f.velocity_ms);
}

TEST(CircularSectionFlow, HalfPipeHasHalfAreaAndPerimeterAndTheSameRadius) {
    SectionFlow full;
    SectionFlow half;
    ASSERT_TRUE(CircularSectionFlow(300, 1, 3, 0.013, full));
    ASSERT_TRUE(CircularSectionFlow(300, 0.5, 3, 0.013, half));
    EXPECT_NEAR(half.area_m2, full.area_m2 / 2, 1e-15);
    EXPECT_NEAR(half.perimeter_m, full.perimeter_m / 2, 1e-15);
    EXPECT_NEAR(half.radius_m, full.radius_m, 1e-15);
    // Velocity depends on the section only through the radius, so equal radii must give equal
    // velocities.
    EXPECT_NEAR(half.velocity_ms, full.velocity_ms, 1e-12);
}

// Just below full the partial formulas must meet the full-pipe branch: the missing cap of a
// 300 mm pipe at 0.999999 is about 1.2e-10 m² of area and 0.6 mm of wetted arc.
TEST(CircularSectionFlow, PartialFormulasMeetTheFullPipeAtTheTop) {
    SectionFlow full;
    SectionFlow nearlyFull;
    ASSERT_TRUE(CircularSectionFlow(300, 1, 3, 0.013, full));
    ASSERT_TRUE(CircularSectionFlow(300, 0.999999, 3, 0.013, nearlyFull));
    // Strictly less shows that the partial formulas were really used; the tolerances below then
    // show that there is no jump between the two branches.
    EXPECT_LT(nearlyFull.area_m2, full.area_m2);
    EXPECT_NEAR(nearlyFull.area_m2, full.area_m2, 1e-9);
    EXPECT_LT(nearlyFull.perimeter_m, full.perimeter_m);
    EXPECT_NEAR(nearlyFull.perimeter_m, full.perimeter_m, 1e-3);
}

// The hydraulic maximum of a circular pipe lies near 0.94 full, above the full-pipe flow.
TEST(CircularSectionFlow, FlowPeaksBelowFull) {
    SectionFlow full;
    SectionFlow peak;
    ASSERT_TRUE(CircularSectionFlow(300, 1, 3, 0.013, full));
    ASSERT_TRUE(CircularSectionFlow(300, 0.94, 3, 0.013, peak));
    // Near the top, the last sliver adds little area but a long wetted arc, so the radius shrinks
    // and the flow falls again.
    EXPECT_GT(peak.flow_m3s, full.flow_m3s);
}

struct FailingPipe {
    const char* name;
    double diameter_mm, fill, slope_permille, roughness;
};

class CircularSectionFailure : public testing::TestWithParam<FailingPipe> {};

TEST_P(CircularSectionFailure, ReportsFalseAndLeavesTheOutputs) {
    const FailingPipe& c = GetParam();
    // Marker values: the first belongs to the area and the last to the flow. If either changed,
    // the function wrote to its output before it knew that the result was valid.
    SectionFlow f{1, 2, 3, 4, 5};
    EXPECT_FALSE(CircularSectionFlow(c.diameter_mm, c.fill, c.slope_permille, c.roughness, f));
    EXPECT_EQ(f.area_m2, 1);
    EXPECT_EQ(f.flow_m3s, 5);
}

// Zero diameter appears both full and part full because the two take different formulas. The NaN
// fill needs its own row since every ordered comparison with NaN is false. In the last row 1e300
// mm is 1e297 m, whose square exceeds the range of a double. The names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rows, CircularSectionFailure,
                         testing::Values(FailingPipe{"ZeroDiameter", 0, 1, 3, 0.013},
                                         FailingPipe{"ZeroDiameterPartFull", 0, 0.5, 3, 0.013},
                                         FailingPipe{"NegativeDiameter", -300, 1, 3, 0.013},
                                         FailingPipe{"ZeroRoughness", 300, 1, 3, 0},
                                         FailingPipe{"NegativeSlope", 300, 0.5, -1, 0.013},
                                         FailingPipe{"EmptyPipe", 300, 0, 3, 0.013},
                                         FailingPipe{"FillAboveOne", 300, 1.2, 3, 0.013},
                                         FailingPipe{"FillBelowZero", 300, -0.1, 3, 0.013},
                                         FailingPipe{"FillNaN", 300, kNaN, 3, 0.013},
                                         FailingPipe{"Overflow", 1e300, 1, 3, 0.013}),
                         [](const auto& info) { return std::string(info.param.name); });

// The open-ditch tool's defaults: b 0.40 m, n 0.013, i 0.005, h 0.20 m.
TEST(DitchSectionFlow, RectangularOpenDitchDefaults) {
    SectionFlow f;
    // The arguments are bottom width, depth, roughness, slope, side slope and whether the ditch is
    // open. The slope is a plain ratio here, 0.005, not permille as for the circular pipe.
    ASSERT_TRUE(DitchSectionFlow(0.40, 0.20, 0.013, 0.005, 0, true, f));
    EXPECT_NEAR(f.area_m2, 0.08, 1e-15);
    EXPECT_NEAR(f.perimeter_m, 0.8, 1e-15);
    EXPECT_NEAR(f.radius_m, 0.1, 1e-15);
    EXPECT_EQ(RoundDecimals(2, f.flow_m3s * 1000), 93.75);
    EXPECT_EQ(RoundDecimals(2, f.velocity_ms), 1.17);
}

TEST(DitchSectionFlow, TrapezoidalOpenDitchWithSideSlope2) {
    SectionFlow f;
    ASSERT_TRUE(DitchSectionFlow(0.40, 0.20, 0.013, 0.005, 2, true, f));
    // The sides lean out 2 * 0.2 = 0.4 m each, so the area is (0.4 + 0.4) * 0.2 = 0.16. Each side
    // is 0.2 * sqrt(1 + 2²) long, which gives the 0.4 * sqrt(5) below.
    EXPECT_NEAR(f.area_m2, 0.16, 1e-15);
    EXPECT_NEAR(f.perimeter_m, 0.4 + 0.4 * std::sqrt(5.0), 1e-15);
    // The same flow in litres per second and, on the next line, in cubic metres per hour.
    EXPECT_EQ(FormatDecimals(2, f.flow_m3s * 1000), u"215.95"_s);
    EXPECT_EQ(FormatDecimals(2, f.flow_m3s * 3600), u"777.43"_s);
    EXPECT_EQ(FormatDecimals(2, f.velocity_ms), u"1.35"_s);
}

// A covered ditch runs full at depth h: the cover, as wide as the water surface, is wetted too.
struct DitchPerimeter {
    const char* name;
    double sideSlope;
    bool open;
    double perimeter_m; // b = 0.5 m, h = 0.3 m
};

class DitchPerimeterTest : public testing::TestWithParam<DitchPerimeter> {};

TEST_P(DitchPerimeterTest, CountsTheWettedSides) {
    const DitchPerimeter& c = GetParam();
    SectionFlow f;
    ASSERT_TRUE(DitchSectionFlow(0.5, 0.3, 0.013, 0.003, c.sideSlope, c.open, f));
    EXPECT_NEAR(f.perimeter_m, c.perimeter_m, 1e-15);
    EXPECT_NEAR(f.radius_m, f.area_m2 / c.perimeter_m, 1e-15);
}

// With side slope 1.5 each side is 0.3 * sqrt(1 + 1.5²) = 0.3 * sqrt(3.25) long. The water surface
// is 0.5 + 2 * 1.5 * 0.3 = 1.4 m wide, and a cover adds that width to the perimeter.
INSTANTIATE_TEST_SUITE_P(
    Rows, DitchPerimeterTest,
    testing::Values(DitchPerimeter{"RectangularOpen", 0, true, 0.5 + 2 * 0.3},
                    DitchPerimeter{"RectangularCovered", 0, false, 2 * 0.5 + 2 * 0.3},
                    DitchPerimeter{"TrapezoidalOpen", 1.5, true, 0.5 + 0.6 * std::sqrt(3.25)},
                    DitchPerimeter{"TrapezoidalCovered", 1.5, false,
                                   0.6 * std::sqrt(3.25) + 0.5 + (0.5 + 0.9)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DitchSectionFlow, CoveredDitchCarriesLessThanOpenAtTheSameDepth) {
    for (const double m : {0.0, 2.0}) {
        SectionFlow open;
        SectionFlow covered;
        ASSERT_TRUE(DitchSectionFlow(0.4, 0.2, 0.013, 0.005, m, true, open));
        ASSERT_TRUE(DitchSectionFlow(0.4, 0.2, 0.013, 0.005, m, false, covered));
        // The cover changes only the perimeter. For m = 0 the area stays 0.08 while the perimeter
        // grows from 0.8 to 1.2, so the radius drops from 0.1 to 0.067 and the flow with it.
        EXPECT_EQ(covered.area_m2, open.area_m2);
        EXPECT_LT(covered.flow_m3s, open.flow_m3s) << "m = " << m;
    }
}

TEST(DitchSectionFlow, ArithmeticFailuresGiveFalse) {
    // One output serves all the failing calls, so the two checks after them cover every call at
    // once.
    SectionFlow f{1, 2, 3, 4, 5};
    EXPECT_FALSE(DitchSectionFlow(0.4, 0.2, 0, 0.005, 0, true, f));      // n = 0
    EXPECT_FALSE(DitchSectionFlow(0.4, 0.2, 0.013, -0.005, 0, true, f)); // negative slope
    EXPECT_FALSE(DitchSectionFlow(0, 0, 0.013, 0.005, 0, true, f));      // no section: 0/0
    // The depth of 0.3 keeps the perimeter at -0.4 + 0.6 = 0.2, so the radius is -0.12 / 0.2 =
    // -0.6 and the failure comes from the fractional power, not from a division by zero.
    EXPECT_FALSE(DitchSectionFlow(-0.4, 0.3, 0.013, 0.005, 0, true, f)); // R < 0 under a power
    EXPECT_FALSE(DitchSectionFlow(0.4, kNaN, 0.013, 0.005, 0, false, f));
    EXPECT_EQ(f.area_m2, 1);
    EXPECT_EQ(f.flow_m3s, 5);
    // A zero slope is no failure: the water stands still.
    ASSERT_TRUE(DitchSectionFlow(0.4, 0.2, 0.013, 0, 0, true, f));
    EXPECT_EQ(f.flow_m3s, 0);
}

} // namespace
