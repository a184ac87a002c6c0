/*
 * Turns the typed texts of the input edits into numbers in the calculation record, and supplies
 * the captions, starting texts and accepted ranges that go with them. In ReadCalcInputTexts a text
 * passes ReadInputNumber and then InputWithinRange, and the first one that fails comes back as an
 * InputRefusal built by RefuseInput. The edit name ties a text to its range. Fields read before a
 * refusal are already written to the record.
 */
#include "engine/design/input_texts.h"

#include "common/number_text.h"
#include "engine/design/city_rules.h"
#include "engine/hydraulics/ditch_kinds.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An edit named by its caption button is labelled with the caption less its full-width colon.
QString LabelFromCaption(const QString& caption) {
    // An empty caption is guarded because chopped may not remove more characters than there are;
    // 坡度(‰)： becomes [坡度(‰)].
    return u"["_s + caption.chopped(caption.isEmpty() ? 0 : 1) + u"]"_s;
}

// The values a field can hold and still describe a drainage design; outside them the number has
// no physical meaning, or its text form is one the formula evaluator cannot read (1E-5), or
// the results overflow. A zero is refused before these apply.
struct InputRange {
    double lowest;
    double highest;
    const char16_t* unit; // as the message writes it after the bounds
};

std::optional<InputRange> RangeOf(const QString& editName) {
    // Both bounds are accepted. The keys must match the edit names passed by ReadCalcInputTexts: a
    // misspelt one finds no range and lets every number through.
    static const QHash<QString, InputRange> ranges = {
        {u"EditRepeatYear"_s, {0.1, 1000, u" 年"}},
        {u"EditStormTime"_s, {0.01, 1440, u" 分钟"}}, // up to a whole day of rain
        {u"EditFlowArea"_s, {0.01, 1e8, u" m²"}},     // up to 100 km²
        {u"EditRunoffCoefficient"_s, {0.01, 1, u""}}, // ψ
        {u"EditPipeNum"_s, {1, 10000, u""}},          // pipes or ditches
        {u"EditFlowK"_s, {0.1, 10, u""}},             // k: 1 or 1.5 in practice
        {u"EditHengGuanPoDu"_s, {0.01, 1000, u" ‰"}},
        {u"EditXuanDiaoGuanPoDu"_s, {0.01, 1000, u" ‰"}},
        {u"EditGouKuan"_s, {0.01, 100, u" m"}},
        {u"EditGouCuCaoXiShu"_s, {0.001, 1, u""}}, // Manning's n
        {u"EditBianPoXiShu"_s, {0.01, 100, u""}},  // m = B/H
    };
    if (const auto it = ranges.constFind(editName); it != ranges.cend())
        return *it;
    return std::nullopt;
}

} // namespace

bool InputWithinRange(const QString& editName, double value) {
    const std::optional<InputRange> range = RangeOf(editName);
    return !range || (value >= range->lowest && value <= range->highest);
}

QString AcceptedRangeText(const QString& editName, const QString& city) {
    const std::optional<InputRange> range = RangeOf(editName);
    if (!range)
        return QString();
    // Plain decimals: 100000000 rather than 1e+08 in a message meant for a person.
    const auto number = [](double x) {
        // Three decimals keep the smallest bound, 0.001, intact; the pattern then strips trailing
        // zeros and a bare point, so 0.100 becomes 0.1 and 1000.000 becomes 1000.
        return QString::number(x, 'f', 3).remove(QRegularExpression(u"\\.?0+$"_s));
    };
    const QString unit = QString::fromUtf16(range->unit);
    // The table's lower bound of 0.1 would mislead for these cities, where 1 itself is refused, so
    // the text gives an open lower limit.
    if (editName == u"EditRepeatYear"_s && ReturnPeriodMustExceedOneYear(city))
        return u"应大于 1"_s + unit + u"、不超过 "_s + number(range->highest) + unit;
    return u"应在 "_s + number(range->lowest) + u"～"_s + number(range->highest) +
           (unit.isEmpty() ? u" 之间"_s : unit + u"之间"_s);
}

InputRefusal RefuseInput(const QString& editName, const QString& label, const QString& text,
                         const QString& city) {
    InputRefusal refusal{editName, label, QString()};
    const std::optional<double> number = ParseNumber(text);
    // Zero and unreadable text leave accepted empty, which makes ToError report InvalidInput
    // instead of InputOutOfRange.
    if (number && *number != 0)
        refusal.accepted = AcceptedRangeText(editName, city);
    return refusal;
}

InputCaptions CaptionsFor(CalcMode mode, const QString& material) {
    const bool ditch = IsDitch(material);
    InputCaptions c{u"降雨历时t(分钟)："_s, u"排出管坡度(‰)："_s, u"管道材质："_s,
                    u"管道数量n："_s};
    switch (mode) {
    case CalcMode::RoofSingleDrain:
    case CalcMode::RoofMultiDrain:
        break;
    case CalcMode::OutdoorEstimate:
        c.slope = ditch ? u"沟渠坡度(‰)："_s : u"坡度(‰)："_s;
        c.count = ditch ? u"沟渠数量n："_s : u"管道数量n："_s;
        break;
    case CalcMode::OutdoorDetailed:
        c.stormTime = u"地面集水t1(分钟)："_s;
        c.slope = ditch ? u"沟渠坡度(‰)："_s : u"默认坡度(‰)："_s;
        c.material = u"默认管道材质："_s;
        break;
    }
    return c;
}

CalcInputTexts ModeDefaultTexts(CalcMode mode) {
    // The values fill the fields by position, in the order CalcInputTexts declares them, so a new
    // field there must be inserted here at the same place. The switch then overrides what differs
    // by mode.
    CalcInputTexts t{u"5"_s,  u"5"_s,  u"500"_s,  u"0.65"_s,  u"1"_s,  u"1"_s,
                     u"10"_s, u"10"_s, u"0.40"_s, u"0.013"_s, u"2.0"_s};
    switch (mode) {
    case CalcMode::RoofSingleDrain:
    case CalcMode::RoofMultiDrain:
        t.runoff = u"1.00"_s;
        t.slope = u"10.0"_s;
        t.flowK = u"1.0"_s;
        if (mode == CalcMode::RoofMultiDrain)
            t.suspendedSlope = u"10.0"_s;
        break;
    case CalcMode::OutdoorEstimate:
        t.repeatYear = u"3"_s;
        t.stormTime = u"20"_s;
        t.slope = u"5.0"_s;
        break;
    case CalcMode::OutdoorDetailed:
        t.repeatYear = u"3"_s;
        t.stormTime = u"10"_s;
        t.slope = u"3.0"_s;
        break;
    }
    return t;
}

int DefaultMaterialPosition(const QStringList& materials, CalcMode mode) {
    constexpr int kRoofMaterialIndex = 3;
    constexpr int kOutdoorMaterialIndex = 7;
    int pipeCount = int(materials.size());
    // Only the last entry is tested, so the ditch kinds must stand together and complete at the
    // end. With six pipes before them an outdoor mode wants index 7 and gets 5.
    if (pipeCount > 0 && IsDitch(materials.last()))
        pipeCount -= int(DitchKinds().size());
    const int position = IsRoofMode(mode) ? kRoofMaterialIndex : kOutdoorMaterialIndex;
    return pipeCount > 0 ? std::min(position, pipeCount - 1) : -1;
}

bool ReadInputNumber(const QString& text, bool nonZero, bool isReturnPeriod, const QString& city,
                     double& target) {
    const std::optional<double> value = ParseNumber(text);
    if (!value)
        return false;
    target = *value;
    if (nonZero && target == 0)
        return false;
    // For 成都 P = 1 is refused and 1.5 passes. A negative value of another field passes here and is
    // left to InputWithinRange.
    if (isReturnPeriod)
        return ReturnPeriodMustExceedOneYear(city) ? target > 1 : target > 0;
    return true;
}

std::optional<InputRefusal> ReadCalcInputTexts(const CalcInputTexts& texts, CalcMode mode,
                                               const QString& material, const QString& city,
                                               const InputCaptions& captions, TAllData& d) {
    const QString stormTimeLabel = LabelFromCaption(captions.stormTime);
    const auto read = [&](const QString& text, const QString& editName, const QString& label,
                          double& target) -> std::optional<InputRefusal> {
        // The label text itself switches on the return period rule, so it must stay identical to
        // the one in steps below.
        if (ReadInputNumber(text, true, label == u"[重现期P]"_s, city, target) &&
            InputWithinRange(editName, target))
            return std::nullopt;
        return RefuseInput(editName, label, text, city);
    };

    // Modes that do not read n or k calculate with 1; k is read for the roof modes only.
    d.A_管道数量 = 1;
    d.A_流量校正系数 = 1;
    // The duration goes to t1 in every mode. All but the detailed mode read the same text again
    // into A_降雨历时 below.
    if (auto r = read(texts.stormTime, u"EditStormTime"_s, stormTimeLabel, d.A_地面集水时间t1))
        return r;
    // The other values come from the segment table, loaded for each segment by LoadRecord.
    if (mode == CalcMode::OutdoorDetailed)
        return std::nullopt;
    const std::pair<const QString*, std::pair<QString, QString>> steps[] = {
        {&texts.slope, {u"EditHengGuanPoDu"_s, LabelFromCaption(captions.slope)}},
        {&texts.repeatYear, {u"EditRepeatYear"_s, u"[重现期P]"_s}},
        {&texts.flowArea, {u"EditFlowArea"_s, u"[汇水面积F]"_s}},
        {&texts.stormTime, {u"EditStormTime"_s, stormTimeLabel}},
        {&texts.runoff, {u"EditRunoffCoefficient"_s, u"[综合径流系数ψ]"_s}},
        {&texts.pipeCount, {u"EditPipeNum"_s, u"[管道数量]"_s}},
    };
    // Parallel to steps: the target at index i receives the text at index i, so both lists must
    // change together.
    double* const targets[] = {&d.A_横管坡度, &d.A_重现期,       &d.A_汇水面积,
                               &d.A_降雨历时, &d.A_综合径流系数, &d.A_管道数量};
    for (size_t i = 0; i < std::size(steps); ++i)
        if (auto r =
                read(*steps[i].first, steps[i].second.first, steps[i].second.second, *targets[i]))
            return r;
    if (mode == CalcMode::RoofMultiDrain)
        if (auto r = read(texts.suspendedSlope, u"EditXuanDiaoGuanPoDu"_s, u"[悬吊管坡度]"_s,
                          d.A_悬吊管坡度))
            return r;
    if (IsRoofMode(mode))
        if (auto r = read(texts.flowK, u"EditFlowK"_s, u"[流量校正系数k]"_s, d.A_流量校正系数))
            return r;

    d.A_管道材质 = material;
    // The material name, not the ditch kind list, decides: any name with 明沟 or 暗沟 reads the
    // ditch inputs, and the side slope is read even where its edit is hidden.
    const bool open = material.contains(u"明沟"_s);
    if (open || material.contains(u"暗沟"_s)) {
        const QString w = open ? u"明沟"_s : u"暗沟"_s;
        if (auto r =
                read(texts.ditchWidth, u"EditGouKuan"_s, u"["_s + w + u"宽度]"_s, d.A_明沟宽_m))
            return r;
        if (auto r = read(texts.roughness, u"EditGouCuCaoXiShu"_s, u"["_s + w + u"粗糙系数]"_s,
                          d.A_明沟粗糙系数))
            return r;
        if (auto r = read(texts.sideSlope, u"EditBianPoXiShu"_s, u"[边坡系数]"_s, d.A_明沟边坡系数))
            return r;
        // A vertical wall has side slope 0, which would be refused as a typed text, so it is set
        // only after the reading.
        if (material.contains(u"矩形"_s))
            d.A_明沟边坡系数 = 0;
        // Depth is not typed in; this clears one left in the record by an earlier calculation.
        d.A_明沟水深_m = 0;
    }
    return std::nullopt;
}
