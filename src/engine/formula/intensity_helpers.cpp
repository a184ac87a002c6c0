#include "engine/formula/intensity_helpers.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/formula/tformula.h"
#include "engine/formula/formula_texts.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <gmpxx.h>
#include <string>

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

// The double nearest to the exact value rounded (half to even, as a correctly rounding
// formatter does) to `digits` significant decimal digits.
double RoundToSignificantDigits(const mpq_class& value, int digits) {
    if (value == 0)
        return 0;
    if (!std::isfinite(value.get_d()))
        return value < 0 ? -HUGE_VAL : HUGE_VAL;
    const mpz_class numerator = abs(value.get_num());
    const mpz_class& denominator = value.get_den();
    // The decimal exponent e with 10^(digits-1) <= |value|·10^e < 10^digits; the double estimate
    // is at most one off, the loops settle it exactly.
    int exponent = digits - 1 - int(std::floor(std::log10(std::fabs(value.get_d()))));
    auto scaled = [&](int e, mpz_class& quotient, mpz_class& remainder) {
        mpz_class n = numerator;
        mpz_class d = denominator;
        mpz_class power;
        mpz_ui_pow_ui(power.get_mpz_t(), 10, unsigned(std::abs(e)));
        (e >= 0 ? n : d) *= power;
        mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
        return d;
    };
    mpz_class smallest;
    mpz_ui_pow_ui(smallest.get_mpz_t(), 10, unsigned(digits - 1));
    const mpz_class largest = smallest * 10;
    mpz_class quotient, remainder, divisor;
    for (;;) {
        divisor = scaled(exponent, quotient, remainder);
        if (quotient < smallest)
            ++exponent;
        else if (quotient >= largest)
            --exponent;
        else
            break;
    }
    const int half = cmp(remainder * 2, divisor);
    if (half > 0 || (half == 0 && mpz_odd_p(quotient.get_mpz_t())))
        ++quotient;
    const std::string text =
        (value < 0 ? "-" : "") + quotient.get_str() + "e" + std::to_string(-exponent);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

} // namespace

namespace {

// The logarithms become the evaluator's operator, with a product before them: "2LGP" is 2·lg P.
QString ParameterText(const QString& expression) {
    QString text = expression.toUpper();
    text.replace(u"LN"_s, u"*eg"_s, Qt::CaseInsensitive);
    text.replace(u"LG"_s, u"*10g"_s, Qt::CaseInsensitive);
    return text;
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

ParameterExpression::ParameterExpression(const QString& expression)
    : value_(ParameterText(expression), CompiledFormula::Variables::PThenT) {}

QString ParameterExpression::Evaluate(double P, double t) const {
    return FormatFixed(value_.Evaluate(P, t), 0, 5);
}

QString EvaluateParameterExpression(const QString& expression, double P, double t) {
    return ParameterExpression(expression).Evaluate(P, t);
}

bool HasParameterExpressions(const TFormulaObject& f) {
    const QString open = u"("_s;
    return f.a1.contains(open) && f.b.contains(open) && f.n.contains(open) && f.a1 != u"@"_s;
}

bool ParameterIsEvaluated(const TFormulaObject& formula, size_t parameter) {
    const QString& text = formula.*FormulaParameters[parameter];
    return !IsBlank(text) &&
           !(FormulaParameters[parameter] == &TFormulaObject::c && text.trimmed() == u"0"_s);
}

CompiledCityFormula::CompiledCityFormula(const TFormulaObject& formula)
    : type_(formula.Formula_Type) {
    TFormulaObject built;
    built.Formula_Type = formula.Formula_Type;
    for (size_t i = 0; i < FormulaParameters.size(); ++i) {
        source_[i] = formula.*FormulaParameters[i];
        built.*FormulaParameters[i] = source_[i];
    }
    panel_ = BuildFormulaTexts(built);
    display_ = built.A_显示公式;
    intensity_ = CompiledFormula(built.A_计算公式, CompiledFormula::Variables::TThenP);
    if (HasParameterExpressions(formula)) {
        for (size_t i = 0; i < FormulaParameters.size(); ++i) {
            if (ParameterIsEvaluated(formula, i))
                parameters_[i].emplace(source_[i]);
        }
    }
}

bool CompiledCityFormula::CompiledFrom(const TFormulaObject& formula) const {
    if (formula.Formula_Type != type_)
        return false;
    for (size_t i = 0; i < FormulaParameters.size(); ++i) {
        if (formula.*FormulaParameters[i] != source_[i])
            return false;
    }
    return true;
}

CompiledCityFormulas::CompiledCityFormulas(const CityFormulaList& formulas) {
    formulas_.reserve(formulas.size());
    for (const auto& formula : formulas)
        formulas_.emplace_back(*formula);
}

const CompiledCityFormula* CompiledCityFormulas::Find(int index,
                                                      const TFormulaObject& formula) const {
    if (index < 0 || size_t(index) >= formulas_.size())
        return nullptr;
    const CompiledCityFormula& compiled = formulas_[size_t(index)];
    return compiled.CompiledFrom(formula) ? &compiled : nullptr;
}

QString EvaluateParameterExpressionByText(const QString& expression, double P, double t) {
    QString text = ParameterText(expression);
    text.replace(u"P"_s, FormatG(P), Qt::CaseInsensitive);
    text.replace(u"T"_s, FormatG(t), Qt::CaseInsensitive);
    return FormatFixed(TFormula().CalcUncompiled(text), 0, 5);
}

double EvaluateComputationByText(const QString& computation, double P, double t) {
    QString text = computation;
    text.replace(u'T', FormatG(t), Qt::CaseInsensitive);
    text.replace(u'P', FormatG(P), Qt::CaseInsensitive);
    return TFormula().CalcUncompiled(text);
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
    // Infinities and NaN have no exact value; they go through plain doubles as they always did.
    if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(x) || !std::isfinite(x1) ||
        !std::isfinite(x2)) {
        if (x2 - x1 == 0)
            throw RainError(Error::Of(y2 - y1 == 0 ? ErrorCode::FormulaInvalidOperation
                                                   : ErrorCode::FormulaDivisionByZero));
        return FormatFixed(y1 + (y2 - y1) / (x2 - x1) * (x - x1), 0, 5);
    }
    // Exact rational arithmetic on the double inputs: the rounding below then never depends on
    // how wide the platform's long double is (80 bits here, 64 on other compilers).
    const mpq_class run = mpq_class(x2) - mpq_class(x1);
    const mpq_class rise = mpq_class(y2) - mpq_class(y1);
    if (run == 0)
        throw RainError(Error::Of(rise == 0 ? ErrorCode::FormulaInvalidOperation
                                            : ErrorCode::FormulaDivisionByZero));
    const mpq_class value = mpq_class(y1) + rise / run * (mpq_class(x) - mpq_class(x1));
    // Round the exact value itself at 15 significant digits, as the formatter does for a double:
    // going through the nearest double first could move a value that lies just beside a rounding
    // boundary to the other side. The 15-digit text survives the trip through double.
    return FormatFixed(RoundToSignificantDigits(value, 15), 0, 5);
}

double ConditionNumber(const QString& A_condition) {
    return ParseNumberOrThrow(A_condition.mid(2));
}
