#include "engine/hydraulics/section_flow.h"

#include <cmath>
#include <numbers>

namespace {

// Manning's formula from area and wetted perimeter. Every quantity must come out finite: a zero
// perimeter or roughness, a negative radius or slope and an overflow all show up here as an
// infinity or a NaN, and no size or depth may be chosen on such a number: it is a failed
// computation.
bool Manning(double area_m2, double perimeter_m, double slope, double roughness, SectionFlow& out) {
    const double radius_m = area_m2 / perimeter_m;
    const double velocity_ms = std::pow(radius_m, 2.0 / 3.0) * std::sqrt(slope) / roughness;
    const double flow_m3s = area_m2 * velocity_ms;
    if (!std::isfinite(area_m2) || !std::isfinite(perimeter_m) || !std::isfinite(radius_m) ||
        !std::isfinite(velocity_ms) || !std::isfinite(flow_m3s))
        return false;
    out = {area_m2, perimeter_m, radius_m, velocity_ms, flow_m3s};
    return true;
}

} // namespace

bool CircularSectionFlow(double diameter_mm, double fill, double slope_permille, double roughness,
                         SectionFlow& out) {
    const double d = diameter_mm / 1000;
    double area_m2 = 0;
    double perimeter_m = 0;
    if (fill == 1) {
        area_m2 = std::numbers::pi * ((d / 2) * (d / 2));
        perimeter_m = std::numbers::pi * d;
    } else {
        // phi is half the central angle of the wetted arc; s = sin(phi).
        const double u = 1 - 2 * fill;
        const double phi = std::acos(u);
        const double s = std::sqrt(1 - u * u);
        area_m2 = d * d * (2 * phi - 2 * s * u) / 8;
        perimeter_m = d * phi;
    }
    return Manning(area_m2, perimeter_m, slope_permille / 1000, roughness, out);
}

bool DitchSectionFlow(double width_m, double depth_m, double roughness, double slope,
                      double sideSlope, bool open, SectionFlow& out) {
    const double b = width_m;
    const double h = depth_m;
    const double m = sideSlope;
    const double area_m2 = (m * h + b) * h;
    const double sides_m = 2 * h * std::sqrt(1 + m * m);
    const double perimeter_m = open ? b + sides_m : sides_m + b + (b + 2 * m * h);
    return Manning(area_m2, perimeter_m, slope, roughness, out);
}
