#include "common/decimal_rounding.h"

#include "common/number_text.h"

#include <algorithm>

namespace {

// The value as its 15-digit text reads back.
double WithoutNoise(double x) {
    return ParseNumberOrThrow(FormatG(x));
}

} // namespace

double RoundDecimals(int decimals, double x) {
    const int d = std::max(decimals, 0);
    return ParseNumberOrThrow(FormatFixed(WithoutNoise(x), d, d));
}

// The arithmetic form of this rounding (scale, add a half, truncate) was always done on the value
// read back from its 15-digit text in extended precision, where 1.005 is 1.00500000000000000002
// and not the double just below the half. Rounding the decimal text itself gives the same digits
// without depending on a wider floating-point type, which not every platform has.
QString FormatDecimals(int decimals, double x) {
    const int d = std::max(decimals, 0);
    return FormatFixed(WithoutNoise(x), d, d);
}
