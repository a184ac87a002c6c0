#pragma once

#include "engine/hydraulics/section_flow.h"

// The ditch depth by its definition, written out plainly for the tests and the benchmark: the
// depth rises from 0 in steps of 0.001 m (each the previous depth plus 0.001), at most a million
// steps, until the section carries the flow; a step whose section cannot be computed keeps the
// previous flow and velocity. The program's search must give the same bits.
inline bool ReferenceDitchDepthWalk(double flow_ls, double width_m, double roughness, double slope,
                                    double sideSlope, bool open, double& depth_m,
                                    double& velocity_ms, double& capacity_ls) {
    constexpr int kMaxSteps = 1'000'000;
    const double target_m3s = flow_ls / 1000;
    double h = 0;
    double flow_m3s = 0;
    double velocity = velocity_ms;
    int steps = 0;
    while (flow_m3s < target_m3s && steps < kMaxSteps) {
        h = h + 0.001;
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
    depth_m = 0;
    velocity_ms = 0;
    capacity_ls = 0;
    return false;
}
