#pragma once

#include "engine/design/calc_result.h"

#include <QString>

class TextMetric;

// The calculation report of the main window's memo, with CR LF line ends.
struct CalcReport {
    QString text;
    // Why the report ends early: the calculation's error, or a number that cannot be shown
    // (an infinite flow has no rounded text). Empty when the report is complete.
    QString error;
    Error failure; // the same, with its number and field
};

// Writes the report of a calculation: the intensity's trace, the formula, the inputs, the flows
// and the sizes, as far as the calculation got. Columns are padded to pixel widths measured in
// `metric`, so that they line up in the font that shows them.
CalcReport WriteCalcReport(const CalcResult& result, const TextMetric& metric);
