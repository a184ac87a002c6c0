#pragma once

#include "engine/formula/formula_object.h"
#include "engine/formula/tformula.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// The pure steps of determining the design intensity: evaluating a parameter written as an
// expression of P and t, testing a formula's conditions, interpolating a parameter between two
// formulas and reading the return period of an interpolation formula. They throw RainError with
// the text the user sees; the report lines around them are the caller's.

// A parameter written as an expression of P and t, such as "(12.5+2LGP)", read once. LG and LN
// (either case) are the common and natural logarithms of what follows.
class ParameterExpression {
public:
    explicit ParameterExpression(const QString& expression);
    // The value for the return period P (years) and the duration t (minutes) with at most five
    // decimals ("###0.#####"): the digits the report shows and the derived formula is built from.
    QString Evaluate(double P, double t) const;

private:
    CompiledFormula value_;
};

// ParameterExpression(expression).Evaluate(P, t).
QString EvaluateParameterExpression(const QString& expression, double P, double t);

// The five parameters in the order the report lists them: a1, c, a1c, b, n.
inline constexpr std::array<QString TFormulaObject::*, 5> FormulaParameters = {
    &TFormulaObject::a1, &TFormulaObject::c, &TFormulaObject::a1c, &TFormulaObject::b,
    &TFormulaObject::n};

// Whether the calculation evaluates the formula's parameters as expressions of P and t: a1, b and
// n all hold a "(" and the formula is no quotient. Then each parameter with a text is evaluated,
// except c where it is "0".
bool HasParameterExpressions(const TFormulaObject& formula);
bool ParameterIsEvaluated(const TFormulaObject& formula, size_t parameter);

// One formula of a city read once: the texts BuildFormulaTexts makes of it, its computation text
// compiled with P and t as variables, and its parameters compiled where they are expressions of P
// and t. Immutable, so calculations on several threads may share it.
class CompiledCityFormula {
public:
    explicit CompiledCityFormula(const TFormulaObject& formula);
    // Whether it was compiled from the very parameter texts and type of `formula`.
    bool CompiledFrom(const TFormulaObject& formula) const;

    // The formula as written, with its texts built.
    const QString& DisplayText() const { return display_; }
    const FormulaPanelTexts& PanelTexts() const { return panel_; }
    // The computation text (still holding the letters P and t) compiled.
    const CompiledFormula& Intensity() const { return intensity_; }
    // The parameter at this index of FormulaParameters where the calculation evaluates it.
    const std::optional<ParameterExpression>& Parameter(size_t parameter) const {
        return parameters_[parameter];
    }

private:
    std::array<QString, 5> source_;
    qint32 type_ = 0;
    QString display_;
    FormulaPanelTexts panel_;
    CompiledFormula intensity_;
    std::array<std::optional<ParameterExpression>, 5> parameters_;
};

// The formulas of a city list compiled once, for callers that calculate many times on one list.
// Immutable.
class CompiledCityFormulas {
public:
    CompiledCityFormulas() = default;
    explicit CompiledCityFormulas(const CityFormulaList& formulas);
    // The compiled form of the formula at this index of the list, provided it was compiled from
    // these very texts; none for a formula changed or added since, which the calculation then
    // compiles for itself.
    const CompiledCityFormula* Find(int index, const TFormulaObject& formula) const;

private:
    std::vector<CompiledCityFormula> formulas_;
};

// The routes of evaluation before formulas were compiled: P and t written into the text as
// FormatG gives them, the text read and evaluated at every call. The program does not use them;
// they stay as the reference that the compiled routes are checked against and measured beside.
QString EvaluateParameterExpressionByText(const QString& expression, double P, double t);
// A computation text of BuildFormulaTexts: t written in first, then P.
double EvaluateComputationByText(const QString& computation, double P, double t);

// Whether every item of a condition text such as "P≥3|P<10" holds for P (years) and t (minutes).
// An empty text holds always. An item's number is read from its third character; an item that
// names both P and t counts once for each test that holds.
bool FormulaConditionsHold(const QString& A_condition, double P, double t);

// y1 + (y2 - y1) / (x2 - x1) * (x - x1) in extended precision, with at most five decimals.
QString InterpolateValue(double y1, double y2, double x, double x1, double x2);

// The return period of a formula of an interpolating city, whose condition is one item "P=" and a
// number: the number from the third character.
double ConditionNumber(const QString& A_condition);
