#include "engine/hydraulics/ditch_depth.h"

#include "engine/hydraulics/section_flow.h"
#include "engine/hydraulics/unit_conversion.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxSteps = 1'000'000;
constexpr double kStep_m = 0.001;
constexpr int kBlockSteps = 1000;
constexpr int kBlocks = kMaxSteps / kBlockSteps;

// The depth after 0, 1000, 2000, … 999,000 steps, summed one step at a time exactly as the walk
// sums it, so that any step's depth is an entry plus fewer than 1000 further additions. Built on
// first use (about a millisecond); as a constexpr table it cost seconds of every compile.
using BlockStartDepths = std::array<double, kBlocks>;

const BlockStartDepths& BlockStarts() {
    static const BlockStartDepths depths = [] {
        BlockStartDepths d{};
        double h = 0;
        for (int block = 0; block < kBlocks; ++block) {
            d[block] = h;
            for (int i = 0; i < kBlockSteps; ++i)
                h = h + kStep_m;
        }
        return d;
    }();
    return depths;
}

double DepthAtStep(int step) {
    double h = BlockStarts()[step / kBlockSteps];
    for (int i = 0; i < step % kBlockSteps; ++i)
        h = h + kStep_m;
    return h;
}

double RequiredFlow_m3s(double flow_ls) {
    double q_ls = flow_ls;
    double q_m3s = 0;
    double q_m3h = 0;
    ConvertFlow(q_ls, q_m3s, q_m3h);
    return q_m3s;
}

bool NotFound(double& depth_m, double& velocity_ms, double& capacity_ls) {
    depth_m = 0;
    velocity_ms = 0;
    capacity_ls = 0;
    return false;
}

bool InRange(double x, double low, double high) {
    return x >= low && x <= high;
}

// Halving the range of steps finds the walk's step only if the computed flow grows with every
// step. It does for b, m >= 0 and n, I > 0: the area alone grows by a factor of at least
// 1 + 0.001/h per step, 1 + 1e-6 at 1000 m, while one evaluation rounds by a few 1e-16, provided
// that no quantity overflows or becomes subnormal. Every quantity grows with the depth, so the
// first and the last step bound all the others; checking those two with a wide margin is enough.
bool FlowGrowsWithEveryStep(double b, double n, double slope, double m, bool open,
                            double lastDepth_m) {
    if (!InRange(b, 0, 1e100) || !InRange(m, 0, 1e100) || !InRange(n, 1e-100, 1e100) ||
        !InRange(slope, 1e-100, 1e100))
        return false;
    for (const double h : {DepthAtStep(1), lastDepth_m}) {
        SectionFlow f;
        if (!DitchSectionFlow(b, h, n, slope, m, open, f))
            return false;
        for (const double x : {f.area_m2, f.radius_m, f.velocity_ms, f.flow_m3s}) {
            if (!InRange(x, 1e-200, 1e200))
                return false;
        }
    }
    return true;
}

// Every step, up to a million section evaluations: the definition of the answer, taken where the
// flow is not known to grow with the depth and halving could miss the first step that carries it.
bool WalkToDepth(double flow_ls, double width_m, double roughness, double slope, double sideSlope,
                 bool open, double& depth_m, double& velocity_ms, double& capacity_ls) {
    const double target_m3s = RequiredFlow_m3s(flow_ls);
    double h = 0;
    double flow_m3s = 0;
    double velocity = velocity_ms;
    int steps = 0;
    while (flow_m3s < target_m3s && steps < kMaxSteps) {
        h = h + kStep_m;
        SectionFlow f;
        if (DitchSectionFlow(width_m, h, roughness, slope, sideSlope, open, f)) {
            flow_m3s = f.flow_m3s;
            velocity = f.velocity_ms;
        }
        ++steps;
    }
    if (steps < kMaxSteps) {
        depth_m = h;
        velocity_ms = velocity;
        capacity_ls = flow_m3s * 1000;
        return true;
    }
    return NotFound(depth_m, velocity_ms, capacity_ls);
}

} // namespace

bool DitchDepthForFlow(double flow_ls, double width_m, double roughness, double slope,
                       double sideSlope, bool open, double& depth_m, double& velocity_ms,
                       double& capacity_ls) {
    const double target_m3s = RequiredFlow_m3s(flow_ls);
    if (!(0 < target_m3s)) {
        depth_m = 0;
        capacity_ls = 0;
        return true;
    }
    // No roughness: every evaluation divides by zero. No slope or a negative one: the flow stays
    // 0 or every evaluation fails. Either way the walk runs out of steps.
    if (roughness == 0 || slope <= 0)
        return NotFound(depth_m, velocity_ms, capacity_ls);
    const double lastDepth_m = DepthAtStep(kMaxSteps - 1);
    if (!FlowGrowsWithEveryStep(width_m, roughness, slope, sideSlope, open, lastDepth_m))
        return WalkToDepth(flow_ls, width_m, roughness, slope, sideSlope, open, depth_m,
                           velocity_ms, capacity_ls);

    auto flowAt = [&](double h) {
        SectionFlow f;
        DitchSectionFlow(width_m, h, roughness, slope, sideSlope, open, f);
        return f;
    };
    auto reaches = [&](double h) { return flowAt(h).flow_m3s >= target_m3s; };

    // The walk stops at the first step whose flow reaches the target and succeeds only before the
    // millionth step.
    if (!reaches(lastDepth_m))
        return NotFound(depth_m, velocity_ms, capacity_ls);

    // Every 1000th step: step 1000·low falls short (step 0 is depth 0), step 1000·high reaches
    // (for high = 1000 read step 999,999, checked above).
    int low = 0;
    int high = kBlocks;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (reaches(BlockStarts()[mid]) ? high : low) = mid;
    }

    const int firstStep = low * kBlockSteps + 1;
    const int lastStep = std::min(high * kBlockSteps, kMaxSteps - 1);
    std::array<double, kBlockSteps> depths;
    double h = BlockStarts()[low];
    for (int step = firstStep; step <= lastStep; ++step) {
        h = h + kStep_m;
        depths[step - firstStep] = h;
    }
    int below = -1; // index into depths; -1 is the block start, which falls short
    int at = lastStep - firstStep;
    while (at - below > 1) {
        const int mid = (below + at) / 2;
        (reaches(depths[mid]) ? at : below) = mid;
    }

    const SectionFlow f = flowAt(depths[at]);
    depth_m = depths[at];
    velocity_ms = f.velocity_ms;
    capacity_ls = f.flow_m3s * 1000;
    return true;
}
