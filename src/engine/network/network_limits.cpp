#include "engine/network/network_limits.h"

#include "common/number_text.h"
#include "engine/design/city_rules.h"
#include "engine/design/input_texts.h"
#include "engine/hydraulics/ditch_kinds.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace network_limits;

namespace {

// Plain decimals, as a person writes a bound: 100000000 rather than 1e+08.
QString Bound(double x) {
    return QString::number(x, 'f', 3).remove(QRegularExpression(u"\\.?0+$"_s));
}

struct Checked {
    const char16_t* name;
    double value;
    const QuantityRange& range;
};

std::optional<Error> FirstFault(const QString& subject, std::initializer_list<Checked> checks,
                                const QString& field) {
    for (const Checked& c : checks)
        if (!c.range.Holds(c.value))
            return Error::Of(
                ErrorCode::NetworkNumberOutOfRange, field,
                {subject + QString::fromUtf16(c.name), FormatG(c.value), RangeText(c.range)});
    return std::nullopt;
}

// A value not given passes; one given must hold.
double Given(const std::optional<double>& value, const QuantityRange& range) {
    return value.value_or(range.lowest);
}

} // namespace

QString RangeText(const QuantityRange& range) {
    // "1000 年之间" as the main calculation writes it, "9000 m 之间" with a Latin unit.
    const QString unit = QString::fromUtf16(range.unit);
    const bool chinese = !unit.isEmpty() && unit.back().unicode() >= 0x2E80;
    return u"应在 "_s + Bound(range.lowest) + u"～"_s + Bound(range.highest) + unit +
           (chinese ? u"之间"_s : u" 之间"_s);
}

bool ReturnPeriodAccepted(double returnPeriod_y, const QString& city) {
    return kReturnPeriod.Holds(returnPeriod_y) &&
           (!ReturnPeriodMustExceedOneYear(city) || returnPeriod_y > 1);
}

std::optional<Error> ReturnPeriodFault(const QString& city, double returnPeriod_y) {
    if (ReturnPeriodAccepted(returnPeriod_y, city))
        return std::nullopt;
    return Error::Of(ErrorCode::NetworkNumberOutOfRange, QString(),
                     {u"设计参数「重现期P」"_s, FormatG(returnPeriod_y),
                      AcceptedRangeText(u"EditRepeatYear"_s, city)});
}

std::optional<Error> NetworkNumberFault(const Network& network) {
    const NetworkDesignSettings& s = network.settings;
    const QString setting = u"设计参数"_s;
    if (auto fault =
            FirstFault(setting,
                       {{u"「重现期P」", s.returnPeriod_y, kReturnPeriod},
                        {u"「地面集水时间t1」", s.t1_min, kT1},
                        {u"「最小覆土」", s.minCover_m, kMinCover},
                        {u"「最小流速」", s.minVelocity_ms, kMinVelocity},
                        {u"「金属管最大流速」", s.maxVelocityMetal_ms, kMaxVelocity},
                        {u"「非金属管最大流速」", s.maxVelocityOther_ms, kMaxVelocity},
                        {u"「小管最小坡度」", s.minSlopeSmall_permille, kMinSlope},
                        {u"「小塑料管最小坡度」", s.minSlopeSmallPlastic_permille, kMinSlope},
                        {u"「小管管径」", s.smallDiameter_mm, kSmallDiameter},
                        {u"「最大埋深」", s.maxDepth_m, kMaxDepth},
                        {u"「沟渠最小坡度」", s.minSlopeDitch_permille, kMinSlope},
                        {u"「沟渠最小流速」", s.minVelocityDitch_ms, kMinVelocity}},
                       QString()))
        return fault;
    for (const NetworkNode& n : network.nodes)
        if (auto fault =
                FirstFault(u"检查井 %1 的"_s.arg(n.id),
                           {{u"地面标高", Given(n.ground_m, kGround), kGround},
                            {u"坐标X", Given(n.x_m, kCoordinate), kCoordinate},
                            {u"坐标Y", Given(n.y_m, kCoordinate), kCoordinate},
                            {u"固定管内底标高", Given(n.fixedInvert_m, kInvert), kInvert},
                            {u"最低管内底标高", Given(n.lowestInvert_m, kInvert), kInvert}},
                           n.id))
            return fault;
    for (const NetworkPipe& p : network.pipes) {
        const bool ditch = IsDitch(p.material);
        if (auto fault = FirstFault(u"管段 %1 的"_s.arg(p.id),
                                    {{u"管长", Given(p.length_m, kLength), kLength},
                                     {u"汇水面积", p.area_ha, kArea},
                                     {u"附加流量", p.addedFlow_ls, kAddedFlow},
                                     {u"固定管径", Given(p.fixedDiameter_mm, kDiameter), kDiameter},
                                     {u"固定坡度", Given(p.fixedSlope_permille, kSlope), kSlope},
                                     {u"沟底宽", ditch ? p.ditchWidth_m : 0, kDitchWidth},
                                     {u"边坡系数", ditch ? p.ditchSideSlope : 0, kDitchSideSlope},
                                     {u"粗糙系数", ditch ? p.ditchRoughness : 0, kRoughness}},
                                    p.id))
            return fault;
    }
    return std::nullopt;
}
