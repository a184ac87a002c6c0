/*
 * Lays a calculated chain of segments out as nodes and pipes with absolute elevations. A first
 * loop makes one node per segment and a last one for the outfall; a second walks the segments
 * downstream and fills, for each, a network pipe and a designed pipe of the same index. The invert
 * and height at each lower end are carried to the next segment, so the list must be in the order
 * of flow.
 */
#include "engine/swmm/chain_network.h"

#include "engine/hydraulics/ditch_kinds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ChainNetwork ChainAsNetwork(const SegmentList& segments, const ChainElevations& rule) {
    ChainNetwork chain;
    Network& network = chain.network;
    for (int i = 0; i <= segments.size(); ++i) {
        NetworkNode node;
        node.id = QString::number(i + 1);
        node.ground_m = rule.ground_m;
        node.outfall = i == segments.size();
        network.nodes.append(node);
    }

    // The lower end of the segment laid last. The first segment takes its invert from the cover
    // instead and doesn't read these.
    double arrivingInvert_m = 0, arrivingHeight_m = 0;
    for (int i = 0; i < segments.size(); ++i) {
        const TDetailCalcData& s = segments[i];
        NetworkPipe pipe;
        pipe.id = SegmentNumber(i);
        pipe.from = network.nodes[i].id;
        pipe.to = network.nodes[i + 1].id;
        pipe.length_m = s.D_管段长度_m;
        pipe.area_ha = s.D_本段汇水面积_ha;
        pipe.runoff = s.D_径流系数;
        pipe.material = s.D_管道材质;
        pipe.addedFlow_ls = s.D_附加流量_ls;
        pipe.fixedSlope_permille = s.D_坡度千分之;

        // The index into network.pipes holds because each turn of the loop appends once to both
        // lists.
        DesignedPipe d;
        d.pipe = i;
        d.length_m = s.D_管段长度_m;
        d.ownArea_ha = s.D_本段汇水面积_ha;
        // The average coefficient goes to the design, while the network pipe keeps the segment's
        // own.
        d.runoff = s.D_平均径流系数;
        d.ditch = IsDitch(s.D_管道材质);
        if (d.ditch) {
            pipe.ditchWidth_m = s.D_沟底宽_m;
            pipe.ditchSideSlope = s.D_沟边坡系数;
            pipe.ditchRoughness = s.D_粗糙系数;
            d.ditchWidth_m = s.D_沟底宽_m;
            d.ditchDepth_m = s.D_沟深度_m;
            d.ditchSideSlope = s.D_沟边坡系数;
        } else {
            d.sizePrefix = s.D_管径前缀;
            d.nominal_mm = s.D_管径mm;
            d.inner_mm = s.D_内径mm;
        }
        const double height_m = d.ditch ? d.ditchDepth_m : d.inner_mm / 1000;
        d.slope_permille = s.D_坡度千分之;
        // Per mille times metres: 3‰ over 50 m falls 0.15 m.
        d.fall_m = d.slope_permille * d.length_m / 1000;
        d.groundUp_m = d.groundDown_m = rule.ground_m;
        // Level crowns, unless that would lift the invert. After a pipe 0.5 m high arriving at
        // 98.0, one of 0.8 m starts at 97.7; one of 0.3 m would start at 98.2, so the minimum
        // holds it at 98.0.
        d.invertUp_m =
            i == 0 ? rule.ground_m - rule.cover_m - height_m
                   : std::min(arrivingInvert_m, arrivingInvert_m + arrivingHeight_m - height_m);
        d.invertDown_m = d.invertUp_m - d.fall_m;
        d.crownUp_m = d.invertUp_m + height_m;
        d.crownDown_m = d.invertDown_m + height_m;
        d.coverUp_m = d.groundUp_m - d.crownUp_m;
        d.coverDown_m = d.groundDown_m - d.crownDown_m;
        d.depthUp_m = d.groundUp_m - d.invertUp_m;
        d.depthDown_m = d.groundDown_m - d.invertDown_m;
        d.velocity_ms = s.D_流速_ms;
        d.capacity_ls = s.D_排水能力_ls;
        d.flow_ls = s.D_设计流量_ls;
        d.intensity_lsha = s.D_暴雨强度_lsha;
        arrivingInvert_m = d.invertDown_m;
        arrivingHeight_m = height_m;

        network.pipes.append(pipe);
        chain.design.pipes.append(d);
    }
    return chain;
}
