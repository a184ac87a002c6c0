/*
 * Rounds through text: the value goes to 15 digits and back before fixed formatting, so binary
 * noise such as 0.30000000000000004 is dropped first.
 */
#include "hydraulics/decimal_rounding.h"

#include "common/number_text.h"

#include <algorithm>

namespace {

// The value as its 15-digit text reads back.
double WithoutNoise(double x) {
    return ParseNumberOrThrow(FormatG(x));
}

} // namespace

double RoundDecimals(int decimals, double x) {
    // A negative number of decimals counts as 0.
    const int d = std::max(decimals, 0);
    return ParseNumberOrThrow(FormatFixed(WithoutNoise(x), d, d));
}

QString FormatDecimals(int decimals, double x) {
    const int d = std::max(decimals, 0);
    return FormatFixed(WithoutNoise(x), d, d);
}
