/*
 * Pins the small conversions between numbers, units and texts: intensity and flow units, decimal
 * rounding, reading a number out of a text, and padding a text to a pixel width. Most of it is
 * tables of cases, each row holding an input and the exact result expected. The rounding is also
 * compared with a slower route through text, over fixed extremes and many random values. Failures
 * are expected as RainError, and where the message matters it is compared too.
 */
#include "common/decimal_rounding.h"
#include "engine/hydraulics/number_in_text.h"
#include "common/text_padding.h"
#include "engine/hydraulics/unit_conversion.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Three values in the order of the conversion's parameters. The units differ between the two
// suites that share this type, so a row has to be read with its suite's order in mind.
struct Triple {
    double a, b, c;
};

struct ConversionCase {
    const char* name;
    Triple in, out;
};

class IntensityConversion : public testing::TestWithParam<ConversionCase> {};

// The conversion works in place: the first non-zero argument is the source and the other two are
// overwritten, even when they already hold something. Three zeros leave no source, so they stay
// zero.
TEST_P(IntensityConversion, FillsTheOthersFromTheFirstNonZero) {
    const ConversionCase& c = GetParam();
    Triple t = c.in; // q L/(s·ha), i mm/min, i mm/h
    ConvertIntensity(t.a, t.b, t.c);
    EXPECT_DOUBLE_EQ(t.a, c.out.a);
    EXPECT_DOUBLE_EQ(t.b, c.out.b);
    EXPECT_DOUBLE_EQ(t.c, c.out.c);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IntensityConversion,
    testing::Values(
        ConversionCase{"FromLitresPerSecondHectare", {166.67, 0, 0}, {166.67, 1.00002, 60.0012}},
        ConversionCase{"FromMillimetresPerMinute", {0, 1, 0}, {10000.0 / 60, 1, 60}},
        ConversionCase{"FromMillimetresPerHour", {0, 0, 60}, {10000.0 / 60, 1, 60}},
        ConversionCase{"FirstNonZeroWins", {100, 0, 999}, {100, 0.6, 36}},
        ConversionCase{"AllZeroChangesNothing", {0, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class FlowConversion : public testing::TestWithParam<ConversionCase> {};

// The order of precedence is not the order of the parameters: the third, m³/h, is looked at before
// the second, m³/s. Swapping the two would change the result wherever both are filled.
TEST_P(FlowConversion, TakesLitresThenCubicMetresPerHourThenPerSecond) {
    const ConversionCase& c = GetParam();
    Triple t = c.in; // L/s, m³/s, m³/h
    ConvertFlow(t.a, t.b, t.c);
    EXPECT_DOUBLE_EQ(t.a, c.out.a);
    EXPECT_DOUBLE_EQ(t.b, c.out.b);
    EXPECT_DOUBLE_EQ(t.c, c.out.c);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FlowConversion,
    testing::Values(ConversionCase{"FromCubicMetresPerSecond", {0, 0.05, 0}, {50, 0.05, 180}},
                    ConversionCase{"FromLitresPerSecond", {10, 0, 0}, {10, 0.01, 36}},
                    ConversionCase{"FromCubicMetresPerHour", {0, 0, 36}, {10, 0.01, 36}},
                    // m³/h comes before m³/s: the stale 0.05 m³/s is overwritten.
                    ConversionCase{"HourBeforeSecond", {0, 0.05, 36}, {10, 0.01, 36}},
                    ConversionCase{"AllZeroChangesNothing", {0, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
    const char* name;
    int decimals;
    double x;
    double rounded;
    const char16_t* text;
};

class DecimalRounding : public testing::TestWithParam<RoundingCase> {};

// The value is compared exactly, so it has to be the very double that the decimal literal gives,
// not merely one close to it. The text must agree with it and keep its trailing zeros.
TEST_P(DecimalRounding, RoundsHalfAwayFromZeroOnTheDecimalForm) {
    const RoundingCase& c = GetParam();
    EXPECT_EQ(RoundDecimals(c.decimals, c.x), c.rounded);
    EXPECT_EQ(FormatDecimals(c.decimals, c.x), QString::fromUtf16(c.text));
}

// The text of -0.001 must come out without a minus sign. The value check cannot see this, because
// 0 and -0 compare equal.
INSTANTIATE_TEST_SUITE_P(
    Rows, DecimalRounding,
    testing::Values(RoundingCase{"HalfUp", 2, 0.125, 0.13, u"0.13"},
                    RoundingCase{"HalfDownAwayFromZero", 2, -0.125, -0.13, u"-0.13"},
                    RoundingCase{"WholeNumberGetsItsDecimals", 3, 2, 2, u"2.000"},
                    RoundingCase{"KeepsAHalfThatFits", 2, 2.5, 2.5, u"2.50"},
                    RoundingCase{"NoDecimals", 0, 2.5, 3, u"3"},
                    RoundingCase{"NoDecimalsNegative", 0, -2.5, -3, u"-3"},
                    // 1.005 is stored as 1.00499999999999989…; its 15-digit form is a half.
                    RoundingCase{"BinaryNoiseBelowAHalf", 2, 1.005, 1.01, u"1.01"},
                    RoundingCase{"BinaryNoiseAboveAValue", 1, 0.1 + 0.2, 0.3, u"0.3"},
                    RoundingCase{"CarriesIntoTheInteger", 2, 9.995, 10, u"10.00"},
                    RoundingCase{"RoundsToZero", 2, -0.001, 0, u"0.00"},
                    RoundingCase{"NegativeDecimalsCountAsNone", -1, 7.6, 8, u"8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalRounding, NonFiniteValuesThrow) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(RoundDecimals(2, inf), RainError);
    EXPECT_THROW(FormatDecimals(2, std::numeric_limits<double>::quiet_NaN()), RainError);
}

// The rounding is worked without its texts; it must give, to the bit, the value that reading back
// FormatFixed's text of the value's 15-digit form gives, and fail where that fails: for values of
// every magnitude and sign, halves at every decimal, carries, and numbers beyond the buffer.
TEST(DecimalRounding, GivesTheValueOfItsText) {
    // The slow route: take the 15-digit text, read it back, format it with the wanted decimals and
    // read that back. Decimals below zero are raised to 0 first, as the row
    // NegativeDecimalsCountAsNone expects of the direct rounding.
    const auto byText = [](int decimals, double x) {
        const int d = std::max(decimals, 0);
        return ParseNumberOrThrow(FormatFixed(ParseNumberOrThrow(FormatG(x)), d, d));
    };
    // Turns a result or a failure into one comparable string. %a prints a double exactly in
    // hexadecimal, so equal strings mean equal values and 0 differs from -0, which == would miss.
    // A RainError becomes its message, so both routes must fail with the same words.
    const auto outcome = [](auto round) -> std::string {
        try {
            char text[64];
            std::snprintf(text, sizeof text, "%a", round());
            return text;
        } catch (const RainError& e) {
            return "error: " + e.message().toStdString();
        }
    };
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  0.05,
                                  0.0005,
                                  0.00049,
                                  0.00051,
                                  9.995,
                                  -9.995,
                                  999.9995,
                                  1e15,
                                  1.5e20,
                                  9.99999999999999e59,
                                  1e60,
                                  1e61,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min()};
    // The fixed seed draws the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Decimal halves and their binary neighbours, and arbitrary values over 30 decades.
        const double half = double(random() % 2000001) / 2000 - 500;
        // The kinds take turns by i modulo 3. A draw of 1001 gives 1001/2000 - 500 = -499.4995, a
        // half at the third decimal. The second kind moves such a value to the next double up or
        // down, where the noise must vanish in the 15-digit form. The third scales 53 random bits
        // by a power of two from -80 to 19.
        values.push_back(i % 3 == 0 ? half
                         : i % 3 == 1
                             ? std::nextafter(half, double(random() % 2 ? 1e9 : -1e9))
                             : std::ldexp(double(random() >> 11), int(random() % 100) - 80) *
                                   (random() % 2 ? 1 : -1));
    }
    for (const double x : values) {
        // Starts at -1 to take in the clamped case and goes on to 7, past the last decimal of the
        // half values, where rounding should leave them alone.
        for (int decimals = -1; decimals <= 7; ++decimals) {
            EXPECT_EQ(outcome([&] { return RoundDecimals(decimals, x); }),
                      outcome([&] { return byText(decimals, x); }))
                << "x=" << FormatG(x).toStdString() << " decimals=" << decimals;
        }
    }
}

struct NumberCase {
    const char16_t* text;
    bool fromStart;
    double number;
};

// The direction matters when a text holds several numbers: dn110x160 gives 110 from the start and
// 160 from the end. A leading point counts only from the end, so v.5 is 5 or 0.5. A text without
// digits gives 0 rather than an error, so the caller cannot tell it from a written 0.
TEST(NumberInText, ReadsTheNumberAtEitherEnd) {
    const NumberCase cases[] = {
        {u"dn110", true, 110},
        {u"DN 200(内径)", true, 200},
        {u"管径500", false, 500},
        {u"dn110x160", true, 110},
        {u"dn110x160", false, 160},
        {u"坡度 2.5‰", false, 2.5},
        {u"v.5", true, 5},
        {u"v.5", false, 0.5},
        {u"12.", true, 12},
        {u"无数字", true, 0},
        {u"", false, 0},
        {u"流量0.01m3/s", true, 0.01},
    };
    for (const NumberCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(NumberInText(text, c.fromStart), c.number)
            << text.toStdString() << (c.fromStart ? " from the start" : " from the end");
    }
}

// Digits and points are taken as one piece, so 1.2.3 is found whole from either end and then
// refused. The exception is caught by hand because its message and code are checked as well as its
// type.
TEST(NumberInText, APieceThatIsNoNumberThrows) {
    for (const bool fromStart : {true, false}) {
        try {
            NumberInText(u"版本1.2.3"_s, fromStart);
            ADD_FAILURE() << "no error";
        } catch (const RainError& e) {
            EXPECT_EQ(e.message(), u"“1.2.3”不是有效的数值"_s);
            EXPECT_EQ(e.code(), ErrorCode::NotANumber);
        }
    }
}

// A metric in which one character has no width at all.
class ZeroWidthFill : public TextMetric {
public:
    // Counts 6 px for each UTF-16 unit except the zero-width space U+200B.
    int TextWidth(const QString& text) const override {
        return 6 * int(text.size() - text.count(u'\u200b'));
    }
};

TEST(PadToTextWidth, PadsUpToTheWidthAndNoFurther) {
    const TerminalTextMetric metric;
    // 流速 is 24 px; 21 spaces of 6 px reach 150, the first width of at least 145.
    EXPECT_EQ(PadToTextWidth(u"流速"_s, 145, u' ', metric), u"流速"_s + QString(21, u' '));
    EXPECT_EQ(PadToTextWidth(u"ab"_s, 18, u'.', metric), u"ab."_s); // exactly reached
    // Already 96 px wide, four wide characters of 12 and eight narrow ones of 6, so it comes back
    // unchanged and is not cut to 40.
    EXPECT_EQ(PadToTextWidth(u"最小管径 = dn110"_s, 40, u' ', metric), u"最小管径 = dn110"_s);
    // A wide fill can overshoot: 12 + 12 = 24 is short of 30, so a second one takes it to 36.
    EXPECT_EQ(PadToTextWidth(u"雨"_s, 30, u'中', metric), u"雨中中"_s);
    // This fill never brings the text nearer to 145. The expected result stops after one
    // character, which guards against an endless loop.
    EXPECT_EQ(PadToTextWidth(u"ab"_s, 145, u'\u200b', ZeroWidthFill()), u"ab\u200b"_s);
    // A character beyond the first plane is one wide character; half of one is one narrow.
    EXPECT_EQ(metric.TextWidth(u"\U00020000a"_s), 18);
    EXPECT_EQ(metric.TextWidth(QString(QChar(0xD840)) + u"a"_s), 12);
}

} // namespace
