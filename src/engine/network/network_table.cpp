#include "engine/network/network_table.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/visible_text.h"

using namespace Qt::StringLiterals;

QList<NetworkTableColumn> NetworkTableColumns() {
    const QString area = u"汇水面积(ha)"_s, time = u"集水时间(min)"_s;
    const QString ground = u"地面标高(m)"_s, invert = u"管内底标高(m)"_s, depth = u"埋深(m)"_s;
    return {
        {{}, u"管段编号"_s, -1},
        {{}, u"起点"_s, -1},
        {{}, u"终点"_s, -1},
        {{}, u"管长L(m)"_s, 2},
        {area, u"本段"_s, 4},
        {area, u"转输"_s, 4},
        {area, u"总计"_s, 4},
        {{}, u"径流系数ψ"_s, 3},
        {time, u"t1"_s, 2},
        {time, u"Σt2"_s, 2},
        {time, u"t2"_s, 2},
        {{}, u"暴雨强度q(L/(s·ha))"_s, 3},
        {{}, u"设计流量Q(L/s)"_s, 2},
        {{}, u"管径D(mm)"_s, -1},
        {{}, u"坡度i(‰)"_s, 2},
        {{}, u"流速v(m/s)"_s, 2},
        {{}, u"输水能力Q′(L/s)"_s, 2},
        {{}, u"坡降iL(m)"_s, 3},
        {ground, u"上端"_s, 3},
        {ground, u"下端"_s, 3},
        {invert, u"上端"_s, 3},
        {invert, u"下端"_s, 3},
        {depth, u"上端"_s, 2},
        {depth, u"下端"_s, 2},
        {{}, u"说明"_s, -1},
    };
}

QString DesignedSizeText(const DesignedPipe& p) {
    if (p.ditch)
        return u"B×H "_s + FormatDecimals(2, p.ditchWidth_m) + u"×"_s +
               FormatDecimals(2, p.ditchDepth_m);
    return p.sizePrefix + FormatG(p.nominal_mm);
}

// The flags, and a drop at the upstream manhole, which is a choice of the design, not a fault.
QString NetworkRemarks(const DesignedPipe& p) {
    QStringList remarks;
    if (p.dropUp_m > 0.0005)
        remarks << u"上游检查井跌水 %1 m"_s.arg(FormatDecimals(3, p.dropUp_m));
    remarks << p.flags;
    return remarks.join(u"；"_s);
}

QList<QStringList> NetworkTableRows(const Network& network, const NetworkDesign& design) {
    QList<QStringList> rows;
    rows.reserve(design.pipes.size());
    const auto n = [](int decimals, double x) { return FormatDecimals(decimals, x); };
    for (const DesignedPipe& p : design.pipes) {
        const NetworkPipe& pipe = network.pipes[p.pipe];
        // The ids and texts come from the user's files; a line break or a tab in one would start
        // a row or a column of its own in the text table and the CSV.
        rows.append({VisibleText(pipe.id),
                     VisibleText(pipe.from),
                     VisibleText(pipe.to),
                     n(2, p.length_m),
                     n(4, p.ownArea_ha),
                     n(4, p.upstreamArea_ha),
                     n(4, p.totalArea_ha),
                     n(3, p.runoff),
                     n(2, p.t1_min),
                     n(2, p.upstreamTime_min),
                     n(2, p.flowTime_min),
                     n(3, p.intensity_lsha),
                     n(2, p.flow_ls),
                     VisibleText(DesignedSizeText(p)),
                     n(2, p.slope_permille),
                     n(2, p.velocity_ms),
                     n(2, p.capacity_ls),
                     n(3, p.fall_m),
                     n(3, p.groundUp_m),
                     n(3, p.groundDown_m),
                     n(3, p.invertUp_m),
                     n(3, p.invertDown_m),
                     n(2, p.depthUp_m),
                     n(2, p.depthDown_m),
                     VisibleText(NetworkRemarks(p))});
    }
    return rows;
}
