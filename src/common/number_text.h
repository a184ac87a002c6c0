#pragma once

#include <QString>
#include <optional>

// Number text that never depends on the user's locale: "." is always the decimal separator.

// The `%g` text of the reports: at most 15 significant digits, trailing zeros and a trailing point
// dropped, fixed-point unless |x| < 0.0001 or |x| >= 1E15 (then "1.5E20", "1E-5").
QString FormatG(double x);

// The same text in a buffer of the caller's, for evaluations that must not allocate.
struct GText {
    char chars[32]; // the longest is "-1.23456789012345E-308"
    int size = 0;
};
GText FormatGChars(double x);

// Reads a decimal number ("12", "-0.5", ".5", "5.", "3.5e2"), blanks around it allowed.
// Anything else (thousands separators, a comma as separator, two points, hex, a value beyond the
// range of a double) gives nullopt.
std::optional<double> ParseNumber(QStringView text);
std::optional<double> ParseNumber(const QString& text);

// A number read where the caller has no way to carry on: throws RainError with
// ErrorCode::NotANumber ("“text”不是有效的数值").
double ParseNumberOrThrow(const QString& text);

// Fixed-point text with at least minDecimals and at most maxDecimals decimals, rounded half away
// from zero on the value's 15-significant-digit decimal form, at least one integer digit.
// Picture formats: "0.000" is (3, 3); "###0.#####" is (0, 5); "0." is (0, 0).
QString FormatFixed(double x, int minDecimals, int maxDecimals);
