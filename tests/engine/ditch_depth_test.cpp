/*
 * Holds DitchDepthForFlow to the results of a plain reference walk that raises the water depth by
 * 0.001 m at a time until the ditch carries the required flow. Search and Walk run the two with
 * the same inputs and pre-filled outputs, and the results are compared bit for bit. Depths are
 * named by step number, and a flow can be built so that a chosen step is the first to carry it.
 * Separate tests fix the answers for no required flow, for no depth found and at the limit of a
 * million steps.
 */
#include "common/decimal_rounding.h"
#include "engine/hydraulics/ditch_depth.h"
#include "engine/hydraulics/section_flow.h"
#include "support/ditch_depth_walk.h"
#include "support/qstring_print.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Put into the outputs before a call, so that a test can tell an output left alone from one set to
// 0.
constexpr double kUnwritten = -7.25;

// The depth after `steps` steps of 0.001 m, with the rounding the running sum carries.
double SummedDepth(int steps) {
    // The additions must stay one by one. steps * 0.001 rounds once instead of at each step and
    // can differ in the last bits, which the exact comparisons would report.
    double h = 0;
    for (int i = 0; i < steps; ++i)
        h = h + 0.001;
    return h;
}

struct Ditch {
    double width_m, roughness, slope, sideSlope;
    bool open;
};

// Step 0 is a dry ditch and carries nothing, so the section formula is not asked. A section that
// cannot be computed marks the test as failed but does not stop it.
double FlowAtStep_m3s(const Ditch& d, int step) {
    if (step == 0)
        return 0;
    SectionFlow f;
    EXPECT_TRUE(DitchSectionFlow(d.width_m, SummedDepth(step), d.roughness, d.slope, d.sideSlope,
                                 d.open, f));
    return f.flow_m3s;
}

// A required flow (L/s) that step `step` reaches and step `step` - 1 does not.
double FlowFirstReachedAt(const Ditch& d, int step) {
    // Halfway between the flows of the two steps, so rounding in the conversion from m³/s to L/s
    // cannot move it across either one. This needs the flow to rise from one step to the next.
    return (FlowAtStep_m3s(d, step - 1) + FlowAtStep_m3s(d, step)) / 2 * 1000;
}

struct DepthResult {
    bool found;
    double depth_m, velocity_ms, capacity_ls;
};

DepthResult Search(double flow_ls, const Ditch& d) {
    DepthResult r{false, kUnwritten, kUnwritten, kUnwritten};
    r.found = DitchDepthForFlow(flow_ls, d.width_m, d.roughness, d.slope, d.sideSlope, d.open,
                                r.depth_m, r.velocity_ms, r.capacity_ls);
    return r;
}

DepthResult Walk(double flow_ls, const Ditch& d) {
    DepthResult r{false, kUnwritten, kUnwritten, kUnwritten};
    r.found = ReferenceDitchDepthWalk(flow_ls, d.width_m, d.roughness, d.slope, d.sideSlope, d.open,
                                    r.depth_m, r.velocity_ms, r.capacity_ls);
    return r;
}

// Comparing the bits is stricter than ==, which takes 0 and -0 as equal, and it also lets two
// identical NaNs match.
void ExpectBitwiseEqual(const DepthResult& search, const DepthResult& walk) {
    EXPECT_EQ(search.found, walk.found);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(search.depth_m),
              std::bit_cast<std::uint64_t>(walk.depth_m))
        << search.depth_m << " vs " << walk.depth_m;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(search.velocity_ms),
              std::bit_cast<std::uint64_t>(walk.velocity_ms))
        << search.velocity_ms << " vs " << walk.velocity_ms;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(search.capacity_ls),
              std::bit_cast<std::uint64_t>(walk.capacity_ls))
        << search.capacity_ls << " vs " << walk.capacity_ls;
}

const Ditch kToolDefaults{0.40, 0.013, 0.005, 0, true};
const Ditch kNarrow{0.2, 0.013, 0.001, 0, true};

TEST(DitchDepthForFlow, ToolDefaultsFor10LitresPerSecond) {
    const DepthResult r = Search(10, kToolDefaults);
    ASSERT_TRUE(r.found);
    // The 43rd step of the running sum, 0.04300000000000003, not the literal 0.043.
    EXPECT_EQ(r.depth_m, SummedDepth(43));
    EXPECT_NE(r.depth_m, 0.043);
    EXPECT_EQ(FormatDecimals(3, r.depth_m), u"0.043"_s);
    // The velocity belongs to the full flow at the found depth, not to the 10 L/s asked for, which
    // would give 0.01 / (0.40 × 0.043) = 0.58 m/s.
    EXPECT_EQ(FormatDecimals(2, r.velocity_ms), u"0.59"_s);
    EXPECT_GE(r.capacity_ls, 10);
    // Step 42 falls short, so 43 is the first step that suffices and not just one that does.
    EXPECT_LT(FlowAtStep_m3s(kToolDefaults, 42) * 1000, 10);
}

// A NaN flow is treated like zero or a negative one. The depth counts as found, yet the velocity
// keeps whatever the caller had in it, so callers should set it beforehand.
TEST(DitchDepthForFlow, NoRequiredFlowGivesDepthZeroAndWritesNoVelocity) {
    for (const double flow_ls : {0.0, -5.0, kNaN}) {
        for (const DepthResult& r :
             {Search(flow_ls, kToolDefaults), Walk(flow_ls, kToolDefaults)}) {
            EXPECT_TRUE(r.found) << flow_ls;
            EXPECT_EQ(r.depth_m, 0);
            EXPECT_EQ(r.capacity_ls, 0);
            EXPECT_EQ(r.velocity_ms, kUnwritten);
        }
    }
}

// Fails in two ways: a flow that no depth within the limit carries, and a roughness of 0. As the
// outputs start at -7.25, the zeros show that they were written.
TEST(DitchDepthForFlow, NotFoundClearsAllOutputs) {
    const Ditch noRoughness{0.4, 0, 0.005, 0, true};
    for (const auto& [flow_ls, ditch] : {std::pair{1e9, kNarrow}, std::pair{10.0, noRoughness}}) {
        const DepthResult r = Search(flow_ls, ditch);
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.depth_m, 0);
        EXPECT_EQ(r.velocity_ms, 0);
        EXPECT_EQ(r.capacity_ls, 0);
    }
}

// The walk evaluates the millionth step but then fails on its step count.
TEST(DitchDepthForFlow, TheMillionthStepIsTooLate) {
    // 999,999 steps, a depth of about 1000 m, is the last that can be found. The flows come from
    // FlowFirstReachedAt, so the two searches differ by a single step.
    const DepthResult last = Search(FlowFirstReachedAt(kToolDefaults, 999'999), kToolDefaults);
    ASSERT_TRUE(last.found);
    EXPECT_EQ(last.depth_m, SummedDepth(999'999));
    EXPECT_FALSE(Search(FlowFirstReachedAt(kToolDefaults, 1'000'000), kToolDefaults).found);
}

// A row gives its flow in one of two ways: directly, or by the step that should first reach it.
// With firstStep set, flow_ls is ignored.
struct SearchCase {
    const char* name;
    Ditch ditch;
    double flow_ls;    // used when firstStep is 0
    int firstStep = 0; // else: a flow that this step is the first to reach
};

class DitchDepthAgainstWalk : public testing::TestWithParam<SearchCase> {};

TEST_P(DitchDepthAgainstWalk, GivesTheWalksResultBitForBit) {
    const SearchCase& c = GetParam();
    const double flow_ls = c.firstStep ? FlowFirstReachedAt(c.ditch, c.firstStep) : c.flow_ls;
    const DepthResult walk = Walk(flow_ls, c.ditch);
    ExpectBitwiseEqual(Search(flow_ls, c.ditch), walk);
    // At the millionth step the search and the walk both report nothing found, so the depth is not
    // that of the step and only their agreement is checked.
    if (c.firstStep && c.firstStep < 1'000'000) {
        EXPECT_EQ(walk.depth_m, SummedDepth(c.firstStep));
    }
}

const Ditch kTrapezoidOpen{0.5, 0.02, 0.002, 1.5, true};
const Ditch kTrapezoidCovered{0.6, 0.015, 0.004, 2, false};
const Ditch kRectangularCovered{0.4, 0.013, 0.005, 0, false};
// Narrowing upwards: the flow rises and falls again with depth, so no search may be trusted.
const Ditch kOverhanging{5, 0.013, 0.005, -0.1, true};

// The numbered steps lie at the first step, around 1000, on both sides of 999,000 and at the
// limit, so that a search that skips ahead is caught if it lands one step off.
INSTANTIATE_TEST_SUITE_P(
    Rows, DitchDepthAgainstWalk,
    testing::Values(SearchCase{"SmallFlow", kToolDefaults, 10},
                    SearchCase{"TinyFlowFirstStep", kToolDefaults, 1e-9},
                    SearchCase{"LargeFlowNarrowDitch", kNarrow, 50'000},
                    SearchCase{"TrapezoidOpen", kTrapezoidOpen, 850},
                    SearchCase{"TrapezoidCovered", kTrapezoidCovered, 2'345.6},
                    SearchCase{"RectangularCovered", kRectangularCovered, 93.75},
                    SearchCase{"ZeroFlow", kToolDefaults, 0},
                    SearchCase{"NoDepthSuffices", kNarrow, 1e9},
                    SearchCase{"RoughnessZero", {0.4, 0, 0.005, 0, true}, 10},
                    SearchCase{"SlopeZero", {0.4, 0.013, 0, 0, true}, 10},
                    SearchCase{"WidthAndSideSlopeZero", {0, 0.013, 0.005, 0, true}, 10},
                    SearchCase{"Overhanging", kOverhanging, 3'000},
                    SearchCase{"Step1", kToolDefaults, 0, 1},
                    SearchCase{"Step999", kToolDefaults, 0, 999},
                    SearchCase{"Step1000", kTrapezoidOpen, 0, 1000},
                    SearchCase{"Step1001", kTrapezoidCovered, 0, 1001},
                    SearchCase{"Step500000", kNarrow, 0, 500'000},
                    SearchCase{"Step999000", kNarrow, 0, 999'000},
                    SearchCase{"Step999001", kRectangularCovered, 0, 999'001},
                    SearchCase{"Step999999", kTrapezoidOpen, 0, 999'999},
                    SearchCase{"Step1000000", kNarrow, 0, 1'000'000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
