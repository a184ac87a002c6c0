#pragma once

#include "engine/formula/formula_object.h"

#include <QString>

// What a formula says about the P and t it holds for: the items of its conditions and of the
// range its source gives ("P≥2", "T≤180"). A formula evaluated outside them still gives a number;
// the user is told that the number is an extrapolation.

// Whether P (years) lies inside every P item of the formula's conditions and range.
bool PeriodInsideFormulaRange(const TFormulaObject& formula, double P);
// Whether t (minutes) lies inside every t item of the formula's conditions and range.
bool DurationInsideFormulaRange(const TFormulaObject& formula, double t);

// The stated bounds written for a reader, "2≤P≤100年" or "t≤180分钟"; empty where the formula
// states none for that variable.
QString PeriodRangeText(const TFormulaObject& formula);
QString DurationRangeText(const TFormulaObject& formula);

// Empty when P and t lie inside what the formula states; else one line that names each input
// outside and its range, "注意：降雨历时 t = 200分钟 超出公式的适用范围
// t≤180分钟，暴雨强度为外推值".
// durationLabel names t as the input shows it: "降雨历时 t" for an intensity, "降雨总历时 T"
// for a design storm.
QString FormulaRangeNotice(const TFormulaObject& formula, double P, double t,
                           const QString& durationLabel = QStringLiteral("降雨历时 t"));
// The same for the durations from tFrom to tTo (minutes) that one design evaluated the formula
// at, each end written with at most two decimals: "t = 185.31–240.5分钟".
QString FormulaRangeNotice(const TFormulaObject& formula, double P, double tFrom, double tTo);
