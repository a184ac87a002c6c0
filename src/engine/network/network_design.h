#pragma once

#include "common/result.h"
#include "engine/hydraulics/pipe_series.h"
#include "engine/network/network.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The design intensity q in L/(s·ha) at the settings' return period for a duration in minutes,
// as the program determines it for the chosen city and formula.
using IntensityAt = std::function<Result<double>(double duration_min)>;

// One pipe of the hydraulic calculation table, in flow order. Elevations in m; the crown is the
// inside top of the pipe (invert + inner diameter).
struct DesignedPipe {
    int pipe = -1; // index into Network::pipes
    double length_m = 0;
    double ownArea_ha = 0, upstreamArea_ha = 0, totalArea_ha = 0;
    double runoff = 0; // area-weighted over the total area
    double t1_min = 0;
    double upstreamTime_min = 0; // Σt2: the longest flow time from a head to this pipe
    double flowTime_min = 0;     // t2 = L / (60 v) in this pipe
    double intensity_lsha = 0;
    double flow_ls = 0; // ψ·q·F plus every added flow from here up
    QString sizePrefix;
    double nominal_mm = 0, inner_mm = 0; // 0 for a ditch
    bool ditch = false;
    double ditchWidth_m = 0, ditchDepth_m = 0, ditchSideSlope = 0; // the water depth found
    double slope_permille = 0;
    double velocity_ms = 0; // at full flow; a ditch's at its depth
    double capacity_ls = 0; // at full flow; a ditch's at its depth
    double fall_m = 0;      // i·L
    double groundUp_m = 0, groundDown_m = 0;
    double invertUp_m = 0, invertDown_m = 0;
    double crownUp_m = 0, crownDown_m = 0; // a ditch's: its water surface
    double coverUp_m = 0, coverDown_m = 0; // ground − crown
    double depthUp_m = 0, depthDown_m = 0; // ground − invert
    // The drop at the upstream manhole (跌水) where falling ground is steeper than the maximum
    // velocity allows: the pipe starts this much below where the alignment would put it.
    double dropUp_m = 0;
    bool sized = true; // false: no size met the rules; the largest is used and flagged
    QStringList flags; // what the engineer has to look at, in Chinese
};

struct NetworkDesign {
    QList<DesignedPipe> pipes; // in flow order
    int FlagCount() const;
};

// Designs every pipe in flow order: areas and ψ added up from every branch, t from the longest
// upstream path, Q from the intensity, the smallest size (not smaller than any pipe entering,
// unless the settings allow it) whose full-flow capacity at the largest of the minimum slope, the
// minimum-velocity slope, the ground slope and the cover slope carries Q within the maximum
// velocity; elevations by the alignment at the manholes. A pipe no size fits is flagged and
// designed with the largest size, so that one run shows every problem. A ditch takes the fixed
// slope, else the ground's, not less than the ditch minimum, and the depth that carries Q.
// Refused: the network's faults (see OrderNetwork), a ditch without its section, a material that
// cannot size a pipe, an intensity that cannot be determined.
Result<NetworkDesign> DesignNetwork(const Network& network, const IntensityAt& intensity,
                                    const PipeSeriesSource& series);
