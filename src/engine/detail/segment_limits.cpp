#include "engine/detail/segment_limits.h"

#include "engine/hydraulics/ditch_kinds.h"

using namespace Qt::StringLiterals;
using namespace segment_limits;

std::optional<SegmentNumberFault> FindSegmentNumberFault(const TDetailCalcData& d) {
    const bool ditch = IsDitch(d.D_管道材质);
    const struct {
        const char16_t* field;
        double value;
        const QuantityRange& range;
    } checks[] = {
        {u"管段长度", d.D_管段长度_m, kSegmentLength},
        {u"本段汇水面积", d.D_本段汇水面积_ha, kArea},
        {u"转输汇水面积", d.D_转输汇水面积_ha, kArea},
        {u"重现期", d.D_重现期_y, kSegmentReturnPeriod},
        {u"汇流时间", d.D_汇流时间_min, kTime},
        {u"管内时间", d.D_管内时间_min, kTime},
        {u"暴雨强度", d.D_暴雨强度_lsha, kIntensity},
        {u"径流系数", d.D_径流系数, kRunoff},
        {u"平均径流系数", d.D_平均径流系数, kRunoff},
        {u"单位流量", d.D_单位流量lsha, kIntensity},
        {u"附加流量", d.D_附加流量_ls, kAddedFlow},
        {u"设计流量", d.D_设计流量_ls, kFlow},
        // A pipe's row may carry a ditch's old section; only a ditch's own is used.
        {u"粗糙系数", ditch ? d.D_粗糙系数 : 0, kRoughness},
        {u"沟底宽", ditch ? d.D_沟底宽_m : 0, kDitchWidth},
        {u"沟深度", ditch ? d.D_沟深度_m : 0, kDitchDepth},
        {u"边坡系数", ditch ? d.D_沟边坡系数 : 0, kDitchSideSlope},
        {u"管径", d.D_管径mm, kSegmentDiameter},
        {u"内径", d.D_内径mm, kSegmentDiameter},
        {u"坡度", d.D_坡度千分之, kSegmentSlope},
        {u"流速", d.D_流速_ms, kVelocity},
        {u"排水能力", d.D_排水能力_ls, kFlow},
        {u"管道坡降", d.D_管道坡降_m, kFall},
    };
    for (const auto& c : checks)
        if (!c.range.Holds(c.value))
            return SegmentNumberFault{QString::fromUtf16(c.field), c.value, RangeText(c.range)};
    return std::nullopt;
}
