#include "engine/detail/detailed_calculation.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/hydraulics/ditch_depth.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/hydraulics/pipe_selection.h"
#include "engine/hydraulics/section_flow.h"
#include "engine/hydraulics/unit_conversion.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The depth search gives up after a million steps of 1 mm.
constexpr double kDitchDepthLimit_m = 1000;

QString Quoted(int index) {
    return u"管段\""_s + SegmentNumber(index) + u"\""_s;
}

QString DitchDepthNotFound(int index) {
    return Quoted(index) + u"在有效水深"_s + FormatG(kDitchDepthLimit_m) +
           u"m以内不能排除设计流量，\r\n请增加沟宽或者更换管材！"_s;
}

QString DitchDepthMissing(int index) {
    return u"在"_s + Quoted(index) + u"发现错误有效水深，请检查或先初算"_s;
}

QString PipeSizeExceeded(int index) {
    return Quoted(index) + u"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"_s;
}

void Prepare(SegmentList& s, const DetailRunSettings& settings, DetailRunResult& result) {
    const int n = s.size();
    // Checked before anything is written into the table: a negative length or area (from a file
    // edited by hand) would make the concentration time or the area fall downstream.
    for (int i = 0; i < n; ++i) {
        if (!(s[i].D_管段长度_m >= 0))
            throw RainError(Error::Of(ErrorCode::SegmentLengthNegative, SegmentNumber(i),
                                      {FormatG(s[i].D_管段长度_m)}));
        if (!(s[i].D_本段汇水面积_ha >= 0))
            throw RainError(Error::Of(ErrorCode::SegmentAreaNegative, SegmentNumber(i),
                                      {FormatG(s[i].D_本段汇水面积_ha)}));
    }
    double length = 0;
    double area = 0;
    for (int i = 0; i < n; ++i) {
        length += s[i].D_管段长度_m;
        area += s[i].D_本段汇水面积_ha;
        s[i].D_转输汇水面积_ha =
            i == 0 ? 0 : s[i - 1].D_转输汇水面积_ha + s[i - 1].D_本段汇水面积_ha;
    }
    result.totalLength_m = FormatDecimals(2, length);
    result.totalArea_ha = FormatDecimals(4, area);

    std::optional<double> defaultSlope;
    for (int i = 0; i < n; ++i) {
        TDetailCalcData& d = s[i];
        if (d.D_坡度千分之 == 0) {
            if (!defaultSlope)
                defaultSlope = ParseNumber(settings.defaultSlopeText);
            if (!defaultSlope)
                throw RainError(Error::Of(ErrorCode::InvalidInput, u"[默认坡度(‰)]"_s));
            d.D_坡度千分之 = *defaultSlope;
        }
        d.D_管道坡降_m = d.D_坡度千分之 * d.D_管段长度_m / 1000;
        if (i == 0) {
            d.D_平均径流系数 = d.D_径流系数;
            continue;
        }
        const double a = d.D_本段汇水面积_ha;
        const double b = d.D_转输汇水面积_ha;
        // A floating-point 0/0 would carry a NaN into every later flow without a word.
        if (a + b == 0)
            throw RainError(Error::Of(ErrorCode::SegmentAreaZero, SegmentNumber(i)));
        d.D_平均径流系数 = d.D_径流系数 * a / (a + b) + s[i - 1].D_平均径流系数 * b / (a + b);
    }
    s[0].D_汇流时间_min = settings.t1_min;
}

void LoadRecord(const TDetailCalcData& d, bool byInner, TAllData& r) {
    r.A_重现期 = d.D_重现期_y;
    r.A_降雨历时 = d.D_汇流时间_min;
    r.A_汇水面积 = (d.D_转输汇水面积_ha + d.D_本段汇水面积_ha) * 10000;
    r.A_综合径流系数 = d.D_平均径流系数;
    r.A_横管坡度 = d.D_坡度千分之;
    r.A_管道数量 = 1;
    r.A_管道材质 = d.D_管道材质.trimmed();
    r.A_按内径计算 = byInner;
    if (IsDitch(d.D_管道材质)) {
        r.A_明沟粗糙系数 = d.D_粗糙系数;
        r.A_明沟宽_m = d.D_沟底宽_m;
        r.A_明沟水深_m = d.D_沟深度_m;
        r.A_明沟边坡系数 = d.D_沟边坡系数;
    }
}

// The hydraulics of one ditch segment; an empty text when it worked, else the message.
QString SizeDitch(TDetailCalcData& d, int index, TAllData& r) {
    const bool open = IsOpenDitch(r.A_管道材质);
    const double slope = r.A_横管坡度 / 1000;
    if (!r.A_是复算) {
        if (!DitchDepthForFlow(r.A_总雨水流量_ls + d.D_附加流量_ls, r.A_明沟宽_m, r.A_明沟粗糙系数,
                               slope, r.A_明沟边坡系数, open, r.A_明沟水深_m, r.A_明沟流速_ms,
                               r.A_明沟最大流量_ls))
            return DitchDepthNotFound(index);
    } else {
        if (r.A_明沟水深_m == 0)
            return DitchDepthMissing(index);
        SectionFlow flow;
        if (!DitchSectionFlow(r.A_明沟宽_m, r.A_明沟水深_m, r.A_明沟粗糙系数, slope,
                              r.A_明沟边坡系数, open, flow))
            throw RainError(Error::Of(ErrorCode::SegmentDitchFault, SegmentNumber(index)));
        r.A_明沟流速_ms = flow.velocity_ms;
        r.A_明沟最大流量_m3s = flow.flow_m3s;
        r.A_明沟最大流量_ls = 0;
        r.A_明沟最大流量_m3h = 0;
        ConvertFlow(r.A_明沟最大流量_ls, r.A_明沟最大流量_m3s, r.A_明沟最大流量_m3h);
    }
    d.D_管径前缀.clear();
    d.D_沟深度_m = r.A_明沟水深_m;
    d.D_流速_ms = r.A_明沟流速_ms;
    d.D_排水能力_ls = r.A_明沟最大流量_ls;
    return QString();
}

QString SizePipe(TDetailCalcData& d, int index, TAllData& r, const PipeSeriesSource& pipes) {
    // A broken or unreadable definition would otherwise read as a flow too large for the
    // material, advice that cannot help: name it instead, as the outdoor estimate does.
    const Result<PipeDescriptor> pipe = pipes.UsableSeries(r.A_管道材质, r.A_按内径计算);
    if (!pipe)
        return Quoted(index) + u"："_s + pipe.error().Text();
    // A name defined nowhere (a typing slip in the data file, an empty cell) sizes nothing: that
    // is no flow beyond the material's largest size.
    if (pipe->PipeName.isEmpty())
        return Quoted(index) + u"："_s +
               Error::Of(ErrorCode::SegmentMaterialUnknown, SegmentNumber(index),
                         {r.A_管道材质, pipes.Materials().join(u"、"_s)})
                   .Text();
    PipeSizeResult found;
    const double flow_m3s = r.A_总雨水流量_m3s + d.D_附加流量_ls / 1000;
    if (!r.A_是复算) {
        r.A_横管状态 = SelectPipeSize(*pipe, r.A_按内径计算, flow_m3s, 1, d.D_坡度千分之, found);
        r.A_横管管径 = found.nominal_mm;
    } else {
        r.A_横管管径 = d.D_管径mm;
        r.A_横管状态 =
            PipeSizeCapacity(*pipe, r.A_按内径计算, d.D_管径mm, 1, d.D_坡度千分之, flow_m3s, found);
    }
    r.A_横管排水能力_m3s = found.capacity_m3s;
    r.A_横管管径前缀 = found.prefix;
    r.A_横管计算管径 = found.computation_mm;
    r.A_横管流速_ms = found.velocity_ms;
    if (!r.A_横管状态)
        return PipeSizeExceeded(index);
    r.A_横管排水能力_ls = 0;
    r.A_横管排水能力_m3h = 0;
    ConvertFlow(r.A_横管排水能力_ls, r.A_横管排水能力_m3s, r.A_横管排水能力_m3h);
    d.D_管径前缀 = r.A_横管管径前缀;
    d.D_管径mm = r.A_横管管径;
    d.D_内径mm = r.A_横管计算管径;
    d.D_流速_ms = r.A_横管流速_ms;
    d.D_排水能力_ls = r.A_横管排水能力_ls;
    return QString();
}

} // namespace

DetailRunResult RunDetailedCalculation(SegmentList& segments, TAllData& record,
                                       const DetailRunSettings& settings,
                                       const SegmentDriver& driver, const PipeSeriesSource& pipes) {
    DetailRunResult result;
    if (segments.empty())
        return result;
    try {
        Prepare(segments, settings, result);
        const int n = segments.size();
        for (int i = 0; i < n; ++i) {
            TDetailCalcData& d = segments[i];
            LoadRecord(d, settings.byInner, record);
            const SegmentRunOutcome outcome = driver(record);
            if (!outcome.ok) {
                // Going on would store the intensity and flow of an earlier segment or run.
                result.status = DetailRunResult::Status::SegmentStopped;
                result.stoppedAt = i;
                result.message = Quoted(i) + u"："_s + outcome.error;
                return result;
            }
            d.D_暴雨强度_lsha = record.A_暴雨强度_LSha;
            d.D_单位流量lsha = record.A_暴雨强度_LSha * record.A_综合径流系数;
            d.D_设计流量_ls = record.A_总雨水流量_ls + d.D_附加流量_ls;

            const QString failure =
                IsDitch(d.D_管道材质) ? SizeDitch(d, i, record) : SizePipe(d, i, record, pipes);
            if (!failure.isEmpty()) {
                result.status = DetailRunResult::Status::SegmentStopped;
                result.stoppedAt = i;
                result.message = failure;
                return result;
            }
            if (!(d.D_流速_ms > 0) || !std::isfinite(d.D_流速_ms))
                throw RainError(Error::Of(ErrorCode::SegmentVelocityZero, SegmentNumber(i)));
            d.D_管内时间_min = d.D_管段长度_m / d.D_流速_ms / 60;
            if (i + 1 < n)
                segments[i + 1].D_汇流时间_min = d.D_汇流时间_min + d.D_管内时间_min;
        }
        result.status = DetailRunResult::Status::Done;
    } catch (const RainError& e) {
        result.status = DetailRunResult::Status::Error;
        result.message = u"出错："_s + e.message();
    }
    return result;
}
