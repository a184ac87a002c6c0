#pragma once

#include <QString>

// The pure steps of determining the design intensity: evaluating a parameter written as an
// expression of P and t, testing a formula's conditions, interpolating a parameter between two
// formulas and reading the return period of an interpolation formula. They throw RainError with
// the text the user sees; the report lines around them are the caller's.

// Evaluates a parameter expression such as "(12.5+2LGP)" for the return period P (years) and the
// duration t (minutes). LG and LN (either case) are the common and natural logarithms of what
// follows. Returns the value with at most five decimals ("###0.#####").
QString EvaluateParameterExpression(const QString& expression, double P, double t);

// Whether every item of a condition text such as "P≥3|P<10" holds for P (years) and t (minutes).
// An empty text holds always. An item's number is read from its third character; an item that
// names both P and t counts once for each test that holds.
bool FormulaConditionsHold(const QString& A_condition, double P, double t);

// y1 + (y2 - y1) / (x2 - x1) * (x - x1) in extended precision, with at most five decimals.
QString InterpolateValue(double y1, double y2, double x, double x1, double x2);

// The return period of a formula of an interpolating city, whose condition is one item "P=" and a
// number: the number from the third character.
double ConditionNumber(const QString& A_condition);
