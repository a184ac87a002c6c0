// The depth search against the step-by-step walk it replaces, on the case that made the walk
// visible to users: a large flow in a narrow ditch (50 m³/s in a 0.2 m ditch at 1 ‰, found at
// about 477 m, some 477,000 steps).
#include "engine/hydraulics/ditch_depth.h"
#include "support/ditch_depth_walk.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kFlow_ls = 50'000;
constexpr double kWidth_m = 0.2;
constexpr double kRoughness = 0.013;
constexpr double kSlope = 0.001;

template <auto Search> void Depth(benchmark::State& state) {
    for (auto _ : state) {
        double depth_m = 0;
        double velocity_ms = 0;
        double capacity_ls = 0;
        const bool found = Search(kFlow_ls, kWidth_m, kRoughness, kSlope, 0, true, depth_m,
                                  velocity_ms, capacity_ls);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(depth_m);
        benchmark::DoNotOptimize(capacity_ls);
    }
}

} // namespace

BENCHMARK(Depth<DitchDepthForFlow>)->Name("DitchDepthForFlow/NarrowDitchLargeFlow");
BENCHMARK(Depth<ReferenceDitchDepthWalk>)
    ->Name("ReferenceDitchDepthWalk/NarrowDitchLargeFlow")
    ->Unit(benchmark::kMillisecond);
