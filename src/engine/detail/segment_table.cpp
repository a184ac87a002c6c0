#include "engine/detail/segment_table.h"

#include "common/number_text.h"
#include "common/decimal_rounding.h"
#include "engine/hydraulics/ditch_kinds.h"

#include <utility>

using namespace Qt::StringLiterals;

void ClearSegment(TDetailCalcData& record) {
    record = TDetailCalcData{};
}

void SegmentList::Store(TDetailCalcData& record, const SegmentInput& input, bool modify) {
    record.D_管段长度_m = input.length_m;
    record.D_本段汇水面积_ha = input.area_ha;
    record.D_重现期_y = input.returnPeriod_y;
    record.D_径流系数 = input.runoff;
    record.D_附加流量_ls = input.addedFlow_ls;
    record.D_管道材质 = input.material;
    record.D_坡度千分之 = input.slope_permille;
    if (IsDitch(input.material)) {
        record.D_沟边坡系数 = IsTrapezoidDitch(input.material) ? input.sideSlope : 0;
        record.D_粗糙系数 = input.roughness;
        record.D_沟底宽_m = input.width_m;
        // A new ditch has no depth until the initial calculation finds one; a modified one
        // keeps the depth typed for the repeat calculation.
        record.D_沟深度_m = modify ? input.depth_m : 0;
    } else if (!modify) {
        record.D_管径mm = 0;
        record.D_内径mm = 0;
    } else if (input.size) {
        record.D_管径mm = input.size->nominal_mm;
        record.D_内径mm = input.size->inner_mm;
    }
}

int SegmentList::AddSegment(const SegmentInput& input) {
    items_.emplace_back();
    Store(items_.back(), input, false);
    return size() - 1;
}

int SegmentList::InsertSegment(int index, const SegmentInput& input) {
    if (index < 0 || index > size())
        return -1;
    auto it = items_.emplace(items_.begin() + index);
    Store(*it, input, false);
    return index;
}

int SegmentList::ModifySegment(int index, const SegmentInput& input) {
    if (index < 0 || index >= size())
        return -1;
    Store(items_[size_t(index)], input, true);
    return index;
}

bool SegmentList::DeleteSegment(int index) {
    if (index < 0 || index >= size())
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

bool SegmentList::MoveSegmentUp(int index) {
    if (index < 1 || index >= size())
        return false;
    std::swap(items_[size_t(index)], items_[size_t(index - 1)]);
    return true;
}

bool SegmentList::MoveSegmentDown(int index) {
    if (index < 0 || index + 1 >= size())
        return false;
    std::swap(items_[size_t(index)], items_[size_t(index + 1)]);
    return true;
}

QString SegmentNumber(int index) {
    return QString::number(index + 1) + u'-' + QString::number(index + 2);
}

QString ExtractBetween(const QString& text, const QString& start, const QString& end) {
    qsizetype from = 0;
    if (!start.isEmpty()) {
        const qsizetype at = text.indexOf(start);
        if (at < 0)
            return QString();
        from = at + start.size();
    }
    const qsizetype to = end.isEmpty() ? -1 : text.indexOf(end, from);
    return to < 0 ? text.mid(from) : text.mid(from, to - from);
}

QStringList SegmentColumnHeaders() {
    return {u"管段编号"_s,    u"管段长度m"_s,    u"本段面积ha"_s,     u"转输面积ha"_s,
            u"重现期Y"_s,     u"汇流时间min"_s,  u"管内时间min"_s,    u"暴雨强度L/s.ha"_s,
            u"径流系数"_s,    u"平均径流系数"_s, u"单位流量L/s.ha"_s, u"附加流量L/s"_s,
            u"设计流量L/s"_s, u"管(沟)材质"_s,   u"管径|沟底宽(m)"_s, u"内径mm|沟W×H(m)"_s,
            u"坡度‰"_s,       u"流速m/s"_s,      u"排水能力L/s"_s,    u"管道坡降m"_s};
}

namespace {

QString Fixed(int decimals, double x) {
    return FormatDecimals(decimals, x);
}

QString FixedOrBlank(int decimals, double x) {
    return x == 0 ? QString() : FormatDecimals(decimals, x);
}

QString ShortestOrBlank(double x) {
    return x == 0 ? QString() : FormatG(x);
}

} // namespace

QStringList RefreshSegmentRow(const TDetailCalcData& d, int index, bool byInner) {
    QStringList row;
    row.reserve(20);
    row << SegmentNumber(index) << Fixed(2, d.D_管段长度_m) << Fixed(4, d.D_本段汇水面积_ha)
        << (index == 0 ? Fixed(4, d.D_转输汇水面积_ha) : FixedOrBlank(4, d.D_转输汇水面积_ha))
        << Fixed(1, d.D_重现期_y) << FixedOrBlank(2, d.D_汇流时间_min)
        << FixedOrBlank(2, d.D_管内时间_min) << FixedOrBlank(3, d.D_暴雨强度_lsha)
        << Fixed(3, d.D_径流系数) << FixedOrBlank(3, d.D_平均径流系数)
        << FixedOrBlank(3, d.D_单位流量lsha) << Fixed(2, d.D_附加流量_ls)
        << FixedOrBlank(2, d.D_设计流量_ls);

    const QString& material = d.D_管道材质;
    if (IsRectangularDitch(material)) {
        row << material + u" n="_s + Fixed(3, d.D_粗糙系数);
    } else if (IsTrapezoidDitch(material)) {
        row << material + u" n="_s + Fixed(3, d.D_粗糙系数) + u" m="_s + Fixed(2, d.D_沟边坡系数);
    } else {
        row << material;
    }
    if (IsDitch(material)) {
        row << Fixed(2, d.D_沟底宽_m);
        row << (d.D_沟深度_m == 0 ? QString()
                                  : Fixed(2, d.D_沟底宽_m) + u"×"_s + Fixed(2, d.D_沟深度_m));
    } else {
        row << (d.D_管径mm == 0 ? QString() : d.D_管径前缀 + FormatG(d.D_管径mm));
        row << ShortestOrBlank(byInner ? d.D_内径mm : d.D_管径mm);
    }
    row << Fixed(2, d.D_坡度千分之) << FixedOrBlank(2, d.D_流速_ms)
        << FixedOrBlank(2, d.D_排水能力_ls) << FixedOrBlank(2, d.D_管道坡降_m);
    return row;
}

bool IsResultColumn(const TDetailCalcData& record, int column) {
    switch (column) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 12:
    case 15:
    case 17:
    case 18:
    case 19:
        return true;
    case 14: // a ditch's bottom width is typed, a pipe's size is chosen
        return !IsDitch(record.D_管道材质);
    default:
        return false;
    }
}

QList<QStringList> RefreshSegmentRows(const SegmentList& segments, bool byInner) {
    QList<QStringList> rows;
    rows.reserve(segments.size());
    for (int i = 0; i < segments.size(); ++i)
        rows.append(RefreshSegmentRow(segments[i], i, byInner));
    return rows;
}

std::optional<PipeSizeText> ParsePipeSizeText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return PipeSizeText{};
    qsizetype first = 0;
    while (first < trimmed.size() && !trimmed[first].isDigit() && trimmed[first] != u'.')
        ++first;
    const std::optional<double> number = ParseNumber(trimmed.mid(first));
    if (!number)
        return std::nullopt;
    return PipeSizeText{trimmed.left(first).trimmed(), *number};
}
