#include "engine/formula/formula_range.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"

#include <QList>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct RangeItem {
    QChar variable; // 'P' or 'T'
    QChar relation; // one of = ≥ > ≤ <
    double bound = 0;
};

// An item of the condition form ("P≥2", "t≤180"); none for a text that is not one, which then
// says nothing about the range rather than stopping a calculation that has its number already.
std::optional<RangeItem> ReadItem(const QString& raw) {
    const QString item = raw.trimmed().toUpper();
    if (item.size() < 3)
        return std::nullopt;
    const QChar variable = item[0];
    const QChar relation = item[1];
    if ((variable != u'P' && variable != u'T') || !QStringView(u"=≥>≤<").contains(relation))
        return std::nullopt;
    const std::optional<double> bound = ParseNumber(item.mid(2));
    if (!bound)
        return std::nullopt;
    return RangeItem{variable, relation, *bound};
}

QList<RangeItem> ItemsOf(const TFormulaObject& formula, QChar variable) {
    QList<RangeItem> items;
    for (const QString* text : {&formula.A_condition, &formula.A_range})
        for (const QString& raw : text->split(u'|', Qt::SkipEmptyParts))
            if (const auto item = ReadItem(raw); item && item->variable == variable)
                items.append(*item);
    return items;
}

bool Holds(const RangeItem& item, double x) {
    switch (item.relation.unicode()) {
    case u'=':
        return x == item.bound;
    case u'≥':
        return x >= item.bound;
    case u'>':
        return x > item.bound;
    case u'≤':
        return x <= item.bound;
    default:
        return x < item.bound;
    }
}

bool Inside(const TFormulaObject& formula, QChar variable, double x) {
    for (const RangeItem& item : ItemsOf(formula, variable))
        if (!Holds(item, x))
            return false;
    return true;
}

// The tightest lower and upper bound, written around the symbol as an engineer writes a range.
QString RangeText(const TFormulaObject& formula, QChar variable, const QString& symbol,
                  const QString& unit) {
    std::optional<RangeItem> equal, lower, upper;
    for (const RangeItem& item : ItemsOf(formula, variable)) {
        if (item.relation == u'=')
            equal = item;
        else if (item.relation == u'≥' || item.relation == u'>') {
            if (!lower || item.bound > lower->bound ||
                (item.bound == lower->bound && item.relation == u'>'))
                lower = item;
        } else if (!upper || item.bound < upper->bound ||
                   (item.bound == upper->bound && item.relation == u'<'))
            upper = item;
    }
    if (equal)
        return symbol + u"="_s + FormatG(equal->bound) + unit;
    const auto upperText = [&] { return QString(upper->relation) + FormatG(upper->bound); };
    if (lower && upper)
        return FormatG(lower->bound) + (lower->relation == u'>' ? u"<"_s : u"≤"_s) + symbol +
               upperText() + unit;
    if (lower)
        return symbol + QString(lower->relation) + FormatG(lower->bound) + unit;
    if (upper)
        return symbol + upperText() + unit;
    return {};
}

} // namespace

bool PeriodInsideFormulaRange(const TFormulaObject& formula, double P) {
    return Inside(formula, u'P', P);
}

bool DurationInsideFormulaRange(const TFormulaObject& formula, double t) {
    return Inside(formula, u'T', t);
}

QString PeriodRangeText(const TFormulaObject& formula) {
    return RangeText(formula, u'P', u"P"_s, u"年"_s);
}

QString DurationRangeText(const TFormulaObject& formula) {
    return RangeText(formula, u'T', u"t"_s, u"分钟"_s);
}

namespace {

QString Notice(const TFormulaObject& formula, double P, bool durationOutside,
               const QString& durationLabel, const QString& durationText) {
    QStringList outside;
    if (!PeriodInsideFormulaRange(formula, P))
        outside.append(u"重现期 P = "_s + FormatG(P) + u"年 超出公式的适用范围 "_s +
                       PeriodRangeText(formula));
    if (durationOutside)
        outside.append(durationLabel + u" = "_s + durationText + u"分钟 超出公式的适用范围 "_s +
                       DurationRangeText(formula));
    if (outside.isEmpty())
        return {};
    return u"注意："_s + outside.join(u"，"_s) + u"，暴雨强度为外推值"_s;
}

} // namespace

QString FormulaRangeNotice(const TFormulaObject& formula, double P, double t,
                           const QString& durationLabel) {
    return Notice(formula, P, !DurationInsideFormulaRange(formula, t), durationLabel, FormatG(t));
}

QString FormulaRangeNotice(const TFormulaObject& formula, double P, double tFrom, double tTo) {
    const bool outside =
        !DurationInsideFormulaRange(formula, tFrom) || !DurationInsideFormulaRange(formula, tTo);
    const QString from = FormatG(RoundDecimals(2, tFrom));
    const QString to = FormatG(RoundDecimals(2, tTo));
    return Notice(formula, P, outside, u"降雨历时 t"_s, from == to ? from : from + u"–"_s + to);
}
