#include "engine/network/network_design.h"

#include "engine/hydraulics/ditch_depth.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/hydraulics/section_flow.h"
#include "engine/network/network_limits.h"
#include "engine/network/network_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double kTolerance = 1e-9;

QString Metres(double value) {
    return QString::number(value, 'f', 3);
}

bool IsMetal(const QString& pipeType) {
    return pipeType == u"钢管"_s || pipeType == u"铸铁管"_s;
}

// The slope (‰) at which a full pipe of this inner diameter flows at the velocity.
double SlopeForVelocity(double inner_mm, double roughness, double velocity_ms) {
    const double radius_m = inner_mm / 1000.0 / 4.0;
    const double root = velocity_ms * roughness / std::pow(radius_m, 2.0 / 3.0);
    return root * root * 1000.0;
}

struct Trial {
    double nominal_mm = 0, inner_mm = 0, slope_permille = 0;
    double invertUp_m = 0;
    double drop_m = 0; // at the upstream manhole, below where the alignment puts the pipe
    SectionFlow full;
};

} // namespace

int NetworkDesign::FlagCount() const {
    int count = 0;
    for (const DesignedPipe& p : pipes)
        count += int(p.flags.size());
    return count;
}

Result<NetworkDesign> DesignNetwork(const Network& network, const IntensityAt& intensity,
                                    const PipeSeriesSource& series) {
    if (auto fault = NetworkNumberFault(network))
        return *fault;
    const Result<NetworkOrder> ordered = OrderNetwork(network);
    if (!ordered)
        return ordered.error();
    const NetworkOrder& order = *ordered;
    const NetworkDesignSettings& s = network.settings;

    NetworkDesign design;
    QList<int> rowOf(network.pipes.size(), -1);
    for (int p : order.pipesInFlowOrder) {
        const NetworkPipe& pipe = network.pipes[p];
        const bool ditch = IsDitch(pipe.material);
        if (ditch &&
            !(pipe.ditchWidth_m > 0 && pipe.ditchRoughness > 0 && pipe.ditchSideSlope >= 0))
            return Error::Of(ErrorCode::NetworkDitchMaterial, pipe.id, {pipe.id, pipe.material});
        if (ditch && pipe.fixedDiameter_mm)
            return Error::Message(u"管段 %1 是沟渠，不能指定管径"_s.arg(pipe.id));
        Result<PipeDescriptor> material = PipeDescriptor{};
        if (!ditch) {
            material = series.UsableSeries(pipe.material, true);
            if (!material)
                return material.error();
        }

        DesignedPipe d;
        d.pipe = p;
        d.length_m = order.length_m[p];
        d.ownArea_ha = pipe.area_ha;
        double weighted = pipe.area_ha * pipe.runoff;
        double addedFlow_ls = pipe.addedFlow_ls;
        double largestEntering_mm = 0;
        double lowestCrown_m = std::numeric_limits<double>::infinity();
        double lowestInvert_m = std::numeric_limits<double>::infinity();
        for (int e : order.entering[p]) {
            const DesignedPipe& up = design.pipes[rowOf[e]];
            d.upstreamArea_ha += up.totalArea_ha;
            weighted += up.totalArea_ha * up.runoff;
            d.upstreamTime_min =
                std::max(d.upstreamTime_min, up.upstreamTime_min + up.flowTime_min);
            largestEntering_mm = std::max(largestEntering_mm, up.nominal_mm);
            lowestCrown_m = std::min(lowestCrown_m, up.crownDown_m);
            lowestInvert_m = std::min(lowestInvert_m, up.invertDown_m);
            addedFlow_ls += up.flow_ls - up.totalArea_ha * up.runoff * up.intensity_lsha;
        }
        d.totalArea_ha = d.ownArea_ha + d.upstreamArea_ha;
        d.runoff = d.totalArea_ha > 0 ? weighted / d.totalArea_ha : pipe.runoff;
        d.t1_min = s.t1_min;
        const Result<double> q = intensity(s.t1_min + d.upstreamTime_min);
        if (!q)
            return q.error();
        d.intensity_lsha = *q;
        d.flow_ls = d.runoff * d.intensity_lsha * d.totalArea_ha + addedFlow_ls;

        const NetworkNode& upNode = network.nodes[order.fromNode[p]];
        const NetworkNode& downNode = network.nodes[order.toNode[p]];
        d.groundUp_m = *upNode.ground_m;
        d.groundDown_m = *downNode.ground_m;
        const double crownLimitUp_m = d.groundUp_m - s.minCover_m;
        const double groundSlope_permille =
            std::max(0.0, (d.groundUp_m - d.groundDown_m) / d.length_m * 1000.0);
        const double maxVelocity_ms =
            !ditch && IsMetal(material->PipeType) ? s.maxVelocityMetal_ms : s.maxVelocityOther_ms;
        const double minSlopeSmall_permille = material->PipeType == u"塑料管"_s
                                                  ? s.minSlopeSmallPlastic_permille
                                                  : s.minSlopeSmall_permille;
        const double flow_m3s = d.flow_ls / 1000.0;

        if (ditch) {
            // A ditch runs at the surface: its water surface starts no higher than the ground
            // and than the lowest crown entering, and its slope follows the ground.
            const double slope_permille =
                pipe.fixedSlope_permille ? *pipe.fixedSlope_permille
                                         : std::max(groundSlope_permille, s.minSlopeDitch_permille);
            double depth_m = 0, velocity_ms = 0, capacity_ls = 0;
            if (!DitchDepthForFlow(d.flow_ls, pipe.ditchWidth_m, pipe.ditchRoughness,
                                   slope_permille / 1000.0, pipe.ditchSideSlope,
                                   IsOpenDitch(pipe.material), depth_m, velocity_ms, capacity_ls))
                return Error::Message(u"管段 %1（%2）找不到能排除设计流量 %3 L/s 的沟深"_s.arg(
                    pipe.id, pipe.material, QString::number(d.flow_ls, 'f', 2)));
            d.ditch = true;
            d.ditchWidth_m = pipe.ditchWidth_m;
            d.ditchDepth_m = depth_m;
            d.ditchSideSlope = pipe.ditchSideSlope;
            d.slope_permille = slope_permille;
            d.velocity_ms = velocity_ms;
            d.capacity_ls = capacity_ls;
            d.invertUp_m =
                upNode.fixedInvert_m
                    ? *upNode.fixedInvert_m
                    : std::min(std::min(lowestCrown_m, d.groundUp_m) - depth_m, lowestInvert_m);
            if (velocity_ms > maxVelocity_ms + kTolerance)
                d.flags << u"流速 %1 m/s 超过最大允许流速 %2 m/s"_s.arg(
                    QString::number(velocity_ms, 'f', 2), QString::number(maxVelocity_ms));
            if (velocity_ms < s.minVelocityDitch_ms - kTolerance)
                d.flags << u"流速 %1 m/s 低于沟渠最小设计流速 %2 m/s"_s.arg(
                    QString::number(velocity_ms, 'f', 2), QString::number(s.minVelocityDitch_ms));
        } else {
            // One size as the rules lay it: where it starts, its slope, its full flow.
            const auto lay = [&](double nominal_mm, double inner_mm, Trial& t) {
                t.nominal_mm = nominal_mm;
                t.inner_mm = inner_mm;
                const double diameter_m = inner_mm / 1000.0;
                if (upNode.fixedInvert_m) {
                    t.invertUp_m = *upNode.fixedInvert_m;
                } else {
                    // Crown alignment; at full flow the water surfaces are the crowns, so the
                    // water-surface alignment lays the same.
                    const double crown = std::min(lowestCrown_m, crownLimitUp_m);
                    t.invertUp_m = std::min(crown - diameter_m, lowestInvert_m);
                }
                if (pipe.fixedSlope_permille) {
                    t.slope_permille = *pipe.fixedSlope_permille;
                } else {
                    const double coverSlope_permille =
                        (t.invertUp_m + diameter_m - (d.groundDown_m - s.minCover_m)) / d.length_m *
                        1000.0;
                    // Steep ground is not followed beyond the maximum velocity: the pipe drops
                    // at its upstream manhole instead (跌水井), so that one steep pipe does not
                    // make every pipe below it the largest size.
                    const double steepest_permille =
                        SlopeForVelocity(inner_mm, material->CrudeRadio, maxVelocity_ms);
                    t.slope_permille = std::max(
                        {nominal_mm <= s.smallDiameter_mm ? minSlopeSmall_permille : 0.0,
                         SlopeForVelocity(inner_mm, material->CrudeRadio, s.minVelocity_ms),
                         std::min(groundSlope_permille, steepest_permille),
                         std::min(coverSlope_permille, steepest_permille)});
                    if (coverSlope_permille > t.slope_permille + kTolerance) {
                        t.drop_m = (coverSlope_permille - t.slope_permille) / 1000.0 * d.length_m;
                        t.invertUp_m -= t.drop_m;
                    }
                }
                return CircularSectionFlow(inner_mm, 1.0, t.slope_permille, material->CrudeRadio,
                                           t.full);
            };

            Trial chosen, last;
            bool found = false, any = false;
            for (qsizetype i = 0; i < material->NominalDiameters.size() && !found; ++i) {
                const std::optional<double> nominal = material->NominalAt(i);
                const std::optional<double> inner = material->InnerAt(i);
                if (!nominal || !inner)
                    continue;
                if (pipe.fixedDiameter_mm &&
                    std::abs(*nominal - *pipe.fixedDiameter_mm) > kTolerance)
                    continue;
                if (!pipe.fixedDiameter_mm && !s.allowSmallerDownstream &&
                    *nominal < largestEntering_mm - kTolerance)
                    continue;
                Trial t;
                if (!lay(*nominal, *inner, t))
                    continue;
                last = t;
                any = true;
                const bool carries = t.full.flow_m3s >= flow_m3s - kTolerance;
                const bool calm = t.full.velocity_ms <= maxVelocity_ms + kTolerance;
                if ((carries && calm) || pipe.fixedDiameter_mm) {
                    chosen = t;
                    found = carries && calm;
                    if (pipe.fixedDiameter_mm)
                        break;
                }
            }
            if (!any) {
                // Without a size there are no elevations for the pipes below to start from: a
                // material with no size (or a fixed size it does not have) is refused, not flagged.
                return Error::Message(
                    pipe.fixedDiameter_mm
                        ? u"管段 %1 的材质“%2”没有管径 %3"_s.arg(pipe.id, pipe.material)
                              .arg(*pipe.fixedDiameter_mm)
                        : u"管段 %1 的材质“%2”没有可用的管径"_s.arg(pipe.id, pipe.material));
            }
            if (!found && !pipe.fixedDiameter_mm)
                chosen = last;
            d.sized = found;
            if (!found) {
                if (chosen.full.flow_m3s < flow_m3s - kTolerance)
                    d.flags << u"设计流量 %1 L/s 超过管径 %2 的输水能力 %3 L/s"_s.arg(
                        QString::number(d.flow_ls, 'f', 2), QString::number(chosen.nominal_mm),
                        QString::number(chosen.full.flow_m3s * 1000, 'f', 2));
                if (chosen.full.velocity_ms > maxVelocity_ms + kTolerance)
                    d.flags << u"流速 %1 m/s 超过最大允许流速 %2 m/s"_s.arg(
                        QString::number(chosen.full.velocity_ms, 'f', 2),
                        QString::number(maxVelocity_ms));
            }
            if (chosen.full.velocity_ms < s.minVelocity_ms - kTolerance)
                d.flags << u"流速 %1 m/s 低于最小设计流速 %2 m/s"_s.arg(
                    QString::number(chosen.full.velocity_ms, 'f', 2),
                    QString::number(s.minVelocity_ms));

            d.sizePrefix = material->Prefix;
            d.nominal_mm = chosen.nominal_mm;
            d.inner_mm = chosen.inner_mm;
            d.slope_permille = chosen.slope_permille;
            d.velocity_ms = chosen.full.velocity_ms;
            d.capacity_ls = chosen.full.flow_m3s * 1000.0;
            d.invertUp_m = chosen.invertUp_m;
            d.dropUp_m = chosen.drop_m;
        }
        d.flowTime_min = d.velocity_ms > 0 ? d.length_m / (60.0 * d.velocity_ms) : 0;
        d.fall_m = d.slope_permille / 1000.0 * d.length_m;
        d.invertDown_m = d.invertUp_m - d.fall_m;
        const double height_m = ditch ? d.ditchDepth_m : d.inner_mm / 1000.0;
        d.crownUp_m = d.invertUp_m + height_m;
        d.crownDown_m = d.invertDown_m + height_m;
        d.coverUp_m = d.groundUp_m - d.crownUp_m;
        d.coverDown_m = d.groundDown_m - d.crownDown_m;
        d.depthUp_m = d.groundUp_m - d.invertUp_m;
        d.depthDown_m = d.groundDown_m - d.invertDown_m;

        // A ditch is open to the surface or under its own cover plates: no cover to keep.
        if (!ditch && d.coverUp_m < s.minCover_m - 1e-6)
            d.flags << u"上端覆土 %1 m 小于最小覆土 %2 m"_s.arg(Metres(d.coverUp_m),
                                                                QString::number(s.minCover_m));
        if (!ditch && d.coverDown_m < s.minCover_m - 1e-6)
            d.flags << u"下端覆土 %1 m 小于最小覆土 %2 m"_s.arg(Metres(d.coverDown_m),
                                                                QString::number(s.minCover_m));
        if (std::max(d.depthUp_m, d.depthDown_m) > s.maxDepth_m + 1e-6)
            d.flags << u"埋深 %1 m 超过 %2 m"_s.arg(Metres(std::max(d.depthUp_m, d.depthDown_m)),
                                                    QString::number(s.maxDepth_m));
        if (downNode.outfall && downNode.lowestInvert_m &&
            d.invertDown_m < *downNode.lowestInvert_m - 1e-6)
            d.flags << u"出水口 %1 处管内底标高 %2 m 低于允许的最低标高 %3 m，低 %4 m"_s.arg(
                downNode.id, Metres(d.invertDown_m), Metres(*downNode.lowestInvert_m),
                Metres(*downNode.lowestInvert_m - d.invertDown_m));
        design.pipes << d;
        rowOf[p] = int(design.pipes.size() - 1);
    }
    return design;
}
