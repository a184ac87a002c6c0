#include "common/decimal_rounding.h"

#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// The value as its 15-digit text reads back.
double WithoutNoise(double x) {
    return ParseNumberOrThrow(FormatG(x));
}

// The rounding below worked in a buffer, without a string on the heap: every report number goes
// through it. The digits are FormatFixed's and are read back as its text would be; anything
// unusual (no number, a value too large for the buffer) is left to the text route.
std::optional<double> RoundInBuffer(int decimals, double x) {
    if (!std::isfinite(x) || decimals > 20)
        return std::nullopt;
    const GText g = FormatGChars(x);
    double value = 0;
    const auto [end, error] = std::from_chars(g.chars, g.chars + g.size, value);
    if (error != std::errc() || end != g.chars + g.size || !std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return 0.0;

    // 15 significant digits d1..d15 of |value| and the exponent of d1.
    char scientific[40];
    const char* scientificEnd = std::to_chars(scientific, scientific + sizeof scientific,
                                              std::fabs(value), std::chars_format::scientific, 14)
                                    .ptr;
    char digits[15];
    digits[0] = scientific[0];
    std::copy(scientific + 2, scientific + 16, digits + 1);
    int exponent = 0;
    const char* exponentText = scientific + 17;
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, scientificEnd, exponent);

    // The places kept, from 10^exponent down to 10^-decimals; the last one has weight
    // 10^-decimals, so the text "<places>e-<decimals>" is the rounded value.
    const int keep = exponent + 1 + decimals;
    if (keep > 60)
        return std::nullopt;
    char text[96];
    char* out = text;
    if (value < 0)
        *out++ = '-';
    if (keep <= 0) {
        // Everything lies below the last place kept; only a first digit of 5 right below it
        // rounds up.
        if (keep < 0 || digits[0] < '5')
            return 0.0;
        *out++ = '1';
    } else {
        // A spare place in front takes a carry out of the first digit; left at 0, it reads as
        // nothing.
        *out++ = '0';
        for (int i = 0; i < keep; ++i)
            *out++ = i < 15 ? digits[i] : '0';
        if (keep < 15 && digits[keep] >= '5') {
            char* k = out - 1;
            while (*k == '9')
                *k-- = '0';
            ++*k;
        }
    }
    *out++ = 'e';
    *out++ = '-';
    out = std::to_chars(out, text + sizeof text, decimals).ptr;
    double rounded = 0;
    std::from_chars(text, out, rounded);
    return rounded;
}

} // namespace

double RoundDecimals(int decimals, double x) {
    const int d = std::max(decimals, 0);
    if (const std::optional<double> rounded = RoundInBuffer(d, x))
        return *rounded;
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
