#include "common/number_text.h"

#include "common/rain_error.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The decimal digits of |x| rounded to 15 significant digits: digits "d1d2...d15" and the
// exponent of d1 (x = 0.d1d2... * 10^(exponent+1)).
struct Decimal15 {
    QByteArray digits; // exactly 15 digits, no point
    int exponent = 0;
};

// to_chars, unlike printf, never takes the decimal separator from the process locale.
Decimal15 ToDecimal15(double magnitude) {
    char buf[40];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14).ptr;
    // buf is "d.dddddddddddddde[+-]XX"
    Decimal15 d;
    d.digits.append(buf[0]);
    d.digits.append(buf + 2, 14);
    const char* exponent = buf + 17;
    if (*exponent == '+')
        ++exponent;
    std::from_chars(exponent, end, d.exponent);
    return d;
}

QString NonFinite(double x) {
    if (std::isnan(x))
        return u"NAN"_s;
    return x < 0 ? u"-INF"_s : u"INF"_s;
}

} // namespace

GText FormatGChars(double x) {
    GText g;
    const auto put = [&g](const char* chars, int count) {
        for (int i = 0; i < count; ++i)
            g.chars[g.size++] = chars[i];
    };
    const auto zeros = [&g](int count) {
        for (int i = 0; i < count; ++i)
            g.chars[g.size++] = '0';
    };
    if (std::isnan(x)) {
        put("NAN", 3);
        return g;
    }
    if (std::isinf(x)) {
        if (x < 0)
            put("-", 1);
        put("INF", 3);
        return g;
    }
    if (x == 0) {
        put("0", 1);
        return g;
    }
    // The same 15 digits as ToDecimal15, read in place.
    char buf[40];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14).ptr;
    char digits[15];
    digits[0] = buf[0];
    for (int i = 0; i < 14; ++i)
        digits[i + 1] = buf[2 + i];
    const char* exponentText = buf + 17;
    if (*exponentText == '+')
        ++exponentText;
    int exponent = 0;
    std::from_chars(exponentText, end, exponent);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0')
        --count;

    if (x < 0)
        put("-", 1);
    if (exponent < -4 || exponent >= 15) {
        put(digits, 1);
        if (count > 1) {
            put(".", 1);
            put(digits + 1, count - 1);
        }
        put("E", 1);
        g.size =
            int(std::to_chars(g.chars + g.size, g.chars + sizeof g.chars, exponent).ptr - g.chars);
    } else if (exponent < 0) {
        put("0.", 2);
        zeros(-exponent - 1);
        put(digits, count);
    } else {
        const int intDigits = exponent + 1;
        if (count <= intDigits) {
            put(digits, count);
            zeros(intDigits - count);
        } else {
            put(digits, intDigits);
            put(".", 1);
            put(digits + intDigits, count - intDigits);
        }
    }
    return g;
}

QString FormatG(double x) {
    const GText g = FormatGChars(x);
    return QString::fromLatin1(g.chars, g.size);
}

std::optional<double> ParseNumber(QStringView text) {
    const QStringView t = text.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int mantissaDigits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // from_chars reads "." whatever the process locale says; it takes no "+" and no leading
    // point, which the check above has accepted. The characters are ASCII by now; a short
    // number (every real one) is copied without allocating.
    std::array<char, 64> small;
    std::string large;
    char* chars = small.data();
    if (t.size() + 1 > qsizetype(small.size())) {
        large.resize(size_t(t.size()) + 1);
        chars = large.data();
    }
    qsizetype length = 0;
    qsizetype from = 0;
    if (from < t.size() && t[from] == u'+')
        ++from;
    const bool negative = from < t.size() && t[from] == u'-';
    if (negative)
        ++from;
    if (from < t.size() && t[from] == u'.')
        chars[length++] = '0';
    for (qsizetype k = from; k < t.size(); ++k)
        chars[length++] = char(t[k].unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(chars, chars + length, value);
    // Beyond the range of a double ("1e400", a run of 400 digits) is no number to calculate with.
    if (error != std::errc() || end != chars + length || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> ParseNumber(const QString& text) {
    return ParseNumber(QStringView(text));
}

double ParseNumberOrThrow(const QString& text) {
    if (auto v = ParseNumber(text))
        return *v;
    throw RainError(Error::Of(ErrorCode::NotANumber, QString(), {text}));
}

QString FormatFixed(double x, int minDecimals, int maxDecimals) {
    if (!std::isfinite(x))
        return NonFinite(x);
    QByteArray intPart;
    QByteArray fracPart;
    bool negative = x < 0;
    if (x == 0) {
        intPart = "0";
    } else {
        Decimal15 d = ToDecimal15(std::fabs(x));
        // Place the 15 digits on a fixed grid: position p (0-based) has weight 10^(exponent-p).
        // Keep digits down to weight 10^-maxDecimals, rounding half away from zero on the rest.
        const int keep = d.exponent + 1 + maxDecimals; // number of leading digits kept
        QByteArray kept;
        if (keep <= 0) {
            // Everything is below the last kept decimal; rounds up only for exactly
            // keep == 0 and a first digit of 5 or more.
            kept = (keep == 0 && d.digits[0] >= '5') ? QByteArray("1") : QByteArray("0");
            // kept now has weight 10^-maxDecimals
            QByteArray all = kept;
            const int totalDigits = maxDecimals + 1;
            all = QByteArray(totalDigits - all.size(), '0') + all;
            intPart = all.left(all.size() - maxDecimals);
            fracPart = all.right(maxDecimals);
        } else {
            QByteArray digits = d.digits;
            if (keep < digits.size()) {
                const bool roundUp = digits[keep] >= '5';
                digits.truncate(keep);
                if (roundUp) {
                    int k = keep - 1;
                    while (k >= 0 && digits[k] == '9') {
                        digits[k] = '0';
                        --k;
                    }
                    if (k >= 0) {
                        digits[k] = char(digits[k] + 1);
                    } else {
                        digits.prepend('1');
                        d.exponent += 1;
                    }
                }
            } else {
                digits.append(QByteArray(keep - digits.size(), '0'));
            }
            // digits now hold all places from 10^exponent down to 10^-maxDecimals
            const int intDigits = d.exponent + 1;
            if (intDigits <= 0) {
                intPart = "0";
                fracPart = QByteArray(-intDigits, '0') + digits;
            } else {
                intPart = digits.left(intDigits);
                fracPart = digits.mid(intDigits);
            }
        }
    }
    while (fracPart.size() > minDecimals && fracPart.endsWith('0'))
        fracPart.chop(1);
    if (fracPart.size() < minDecimals)
        fracPart.append(QByteArray(minDecimals - fracPart.size(), '0'));
    const bool allZero =
        QByteArray(intPart + fracPart).count('0') == intPart.size() + fracPart.size();
    QByteArray out;
    if (negative && !allZero)
        out.append('-');
    out.append(intPart);
    if (!fracPart.isEmpty()) {
        out.append('.');
        out.append(fracPart);
    }
    return QString::fromLatin1(out);
}
