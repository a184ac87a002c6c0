#include "formula/intensity_helpers.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "formula/tformula.h"

#include <QStringList>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

enum class Relation { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };

struct ConditionForm {
    QChar relation;
    Relation test;
};

// Tried in this order; the first one found in an item decides.
constexpr ConditionForm Forms[] = {
    {u'=', Relation::Equal}, {u'>', Relation::Greater},     {u'≥', Relation::GreaterOrEqual},
    {u'<', Relation::Less},  {u'≤', Relation::LessOrEqual},
};

bool Holds(Relation test, double value, double bound) {
    switch (test) {
    case Relation::Equal:
        return value == bound;
    case Relation::Greater:
        return value > bound;
    case Relation::GreaterOrEqual:
        return value >= bound;
    case Relation::Less:
        return value < bound;
    case Relation::LessOrEqual:
        return value <= bound;
    }
    return false;
}

// The test of the first form of this variable ("P" or "T") found in the item; 0 or 1.
int VariableTestHolds(const QString& item, QChar variable, double value, double bound) {
    for (const ConditionForm& form : Forms) {
        const QChar pattern[2] = {variable, form.relation};
        if (item.contains(QStringView(pattern, 2)))
            return Holds(form.test, value, bound) ? 1 : 0;
    }
    return 0;
}

} // namespace

QString EvaluateParameterExpression(const QString& expression, double P, double t) {
    QString text = expression.toUpper();
    text.replace(u"LN"_s, u"*eg"_s, Qt::CaseInsensitive);
    text.replace(u"LG"_s, u"*10g"_s, Qt::CaseInsensitive);
    text.replace(u"P"_s, FormatG(P), Qt::CaseInsensitive);
    text.replace(u"T"_s, FormatG(t), Qt::CaseInsensitive);
    return FormatFixed(TFormula().Calc(text), 0, 5);
}

bool FormulaConditionsHold(const QString& A_condition, double P, double t) {
    if (A_condition.isEmpty())
        return true;
    const QStringList items = A_condition.split(u'|');
    qsizetype holding = 0;
    for (const QString& rawItem : items) {
        const QString item = rawItem.toUpper();
        const double bound = ParseNumberOrThrow(item.mid(2));
        holding += VariableTestHolds(item, u'P', P, bound);
        holding += VariableTestHolds(item, u'T', t, bound);
    }
    return holding == items.size();
}

QString InterpolateValue(double y1, double y2, double x, double x1, double x2) {
    const long double run = static_cast<long double>(x2) - x1;
    const long double rise = static_cast<long double>(y2) - y1;
    if (run == 0)
        throw RainError(rise == 0 ? u"Invalid floating point operation"_s
                                  : u"Floating point division by zero"_s);
    const long double value = y1 + rise / run * (static_cast<long double>(x) - x1);
    // Round the extended value itself at 15 significant digits, as the formatter does for a
    // double: going through the nearest double first could move a value that lies just beside a
    // rounding boundary to the other side. The 15-digit text survives the trip through double.
    char digits[48];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 14).ptr;
    double rounded = 0;
    std::from_chars(digits, end, rounded);
    return FormatFixed(rounded, 0, 5);
}

double ConditionNumber(const QString& A_condition) {
    return ParseNumberOrThrow(A_condition.mid(2));
}
