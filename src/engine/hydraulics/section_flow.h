#pragma once

// Manning flow of a partly filled circular pipe and of a rectangular or trapezoidal ditch.

struct SectionFlow {
    double area_m2 = 0;
    double perimeter_m = 0; // wetted perimeter
    double radius_m = 0;    // hydraulic radius
    double velocity_ms = 0;
    double flow_m3s = 0;
};

// A circular pipe at fill ratio `fill` (water depth / diameter, 0 < fill <= 1; exactly 1 takes
// the full-pipe formulas). False when the arithmetic fails (a zero diameter or roughness, a
// negative slope, a fill outside 0..1, an overflow); `out` is then left as it was.
bool CircularSectionFlow(double diameter_mm, double fill, double slope_permille, double roughness,
                         SectionFlow& out);

// A ditch of bottom width b and side slope m (horizontal run per unit of height, 0 for a
// rectangular ditch) at water depth h; `slope` is a fraction, not per mille. A covered ditch runs
// full at depth h, so its cover (the top width) is wetted as well. False when the arithmetic
// fails; `out` is then left as it was.
bool DitchSectionFlow(double width_m, double depth_m, double roughness, double slope,
                      double sideSlope, bool open, SectionFlow& out);
