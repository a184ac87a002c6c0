#pragma once

// The water depth at which a ditch first carries a required flow. The depth rises from 0 in steps
// of 0.001 m, each depth being the previous one plus 0.001 (so it carries the rounding of that
// running sum), for at most 1,000,000 steps; reaching the flow only at the millionth step still
// counts as not found. Width, side slope, roughness, slope (a fraction) and `open` are those of
// DitchSectionFlow; a step whose section cannot be computed keeps the previous flow and velocity.
//
// Found: true with the depth (m), the velocity there (m/s) and the capacity (L/s). A required
// flow of 0 or less (or NaN) gives true with depth 0 and capacity 0 and leaves velocity_ms as it
// was. Not found: false with all three outputs 0.
bool DitchDepthForFlow(double flow_ls, double width_m, double roughness, double slope,
                       double sideSlope, bool open, double& depth_m, double& velocity_ms,
                       double& capacity_ls);
