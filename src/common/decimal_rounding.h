#pragma once

#include <QString>

// The rounding of every number a report shows: half away from zero at the given decimal, worked
// on the value's shortest decimal form of at most 15 significant digits, so that representation
// noise (0.1 + 0.2) never decides a half. Both throw RainError for an infinity or a NaN, whose
// text does not read back as a number. A negative number of decimals counts as 0.

// The rounded value; it prints with FormatG without trailing zeros (2.5 stays 2.5).
double RoundDecimals(int decimals, double x);

// The rounded value with exactly `decimals` decimals ("2.000" for 2 with 3 decimals, no decimal
// point for 0 decimals).
QString FormatDecimals(int decimals, double x);
