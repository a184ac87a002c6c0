/*
 * Pins down how numbers are turned into text and back: the shortest form with up to 15 digits, the
 * fixed form with a range of decimals, and the strict parser. Tables of values cover rounding and
 * the switch to exponents. The last test repeats a selection under a locale with a decimal comma,
 * and adds interpolation and formula evaluation, which also pass numbers through text.
 */
#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/formula/tformula.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct GCase {
    double value;
    const char* text;
};

class FormatGTest : public ::testing::TestWithParam<GCase> {};

TEST_P(FormatGTest, WritesShortestFifteenDigitText) {
    EXPECT_EQ(FormatG(GetParam().value).toStdString(), GetParam().text);
}

// The edges matter most: 0.0001 and 999999999999999 are still written out, while 0.00001 and 1e15
// switch to an exponent. 0.1 + 0.2 is stored as 0.30000000000000004, and cutting to 15 digits
// brings back 0.3.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatGTest,
    ::testing::Values(GCase{0, "0"}, GCase{5, "5"}, GCase{-2.5, "-2.5"}, GCase{0.1 + 0.2, "0.3"},
                      GCase{10.0, "10"}, GCase{403.59412345678912, "403.594123456789"},
                      GCase{0.0001, "0.0001"}, GCase{0.00001, "1E-5"}, GCase{-0.000015, "-1.5E-5"},
                      GCase{999999999999999.0, "999999999999999"}, GCase{1e15, "1E15"},
                      GCase{1.5e20, "1.5E20"}, GCase{123456789012345678.0, "1.23456789012346E17"},
                      GCase{0.99999999999999999, "1"}));

// Spaces around a number are accepted, spaces inside it are not. Hexadecimal, full-width digits
// and "inf" are refused, and so are texts too large for a double, whether written as 1e400 or as
// 400 nines.
TEST(ParseNumber, AcceptsDecimalTextsOnly) {
    EXPECT_EQ(ParseNumber(u"12"_s), 12.0);
    EXPECT_EQ(ParseNumber(u" -0.5 "_s), -0.5);
    EXPECT_EQ(ParseNumber(u".5"_s), 0.5);
    EXPECT_EQ(ParseNumber(u"5."_s), 5.0);
    EXPECT_EQ(ParseNumber(u"3.5e2"_s), 350.0);
    EXPECT_EQ(ParseNumber(u"1E-5"_s), 1e-5);
    for (const QString& bad : {u""_s, u"."_s, u"1.2.3"_s, u"1,5"_s, u"abc"_s, u"1e"_s, u"0x10"_s,
                               u"１２"_s, u"5 0"_s, u"inf"_s, u"1e400"_s, QString(400, u'9')})
        EXPECT_FALSE(ParseNumber(bad).has_value()) << bad.toStdString();
}

TEST(ParseNumber, OrThrowNamesTheText) {
    try {
        ParseNumberOrThrow(u"1.2.3"_s);
        // Reached only if nothing was thrown; without it a parser that accepted the text would
        // pass.
        FAIL();
    } catch (const RainError& e) {
        EXPECT_EQ(e.message(), u"“1.2.3”不是有效的数值"_s);
        EXPECT_EQ(e.code(), ErrorCode::NotANumber);
    }
}

struct FixedCase {
    double value;
    int minDecimals;
    int maxDecimals;
    const char* text;
};

class FormatFixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, RoundsHalfAwayFromZero) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.minDecimals, c.maxDecimals).toStdString(), c.text);
}

// Rounding follows the decimal text of the value, not its binary form: 1.005 is stored slightly
// below 1.005 and must still give 1.01. Zeros fill up to the minimum of decimals, and beyond it
// trailing zeros are dropped, so 12.5 with 0 to 5 stays "12.5". A negative value that rounds to
// zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFixedTest,
    ::testing::Values(FixedCase{0.125, 2, 2, "0.13"}, FixedCase{-0.125, 2, 2, "-0.13"},
                      FixedCase{2, 3, 3, "2.000"}, FixedCase{2.5, 0, 0, "3"},
                      FixedCase{-2.5, 0, 0, "-3"}, FixedCase{0.0995, 2, 2, "0.10"},
                      FixedCase{9.995, 2, 2, "10.00"}, FixedCase{0.005, 2, 2, "0.01"},
                      FixedCase{0.004, 2, 2, "0.00"}, FixedCase{-0.004, 2, 2, "0.00"},
                      FixedCase{0.0000049, 0, 5, "0"}, FixedCase{0.000005, 0, 5, "0.00001"},
                      FixedCase{12.3456789, 0, 5, "12.34568"}, FixedCase{12.5, 0, 5, "12.5"},
                      FixedCase{1.005, 2, 2, "1.01"}, FixedCase{1234567.891, 0, 2, "1234567.89"},
                      FixedCase{0, 0, 5, "0"}, FixedCase{0, 2, 2, "0.00"}));

// A program with a window takes LC_NUMERIC from the environment at start-up. Under a locale
// whose decimal separator is a comma, every number text must read and write as under C.
TEST(NumberText, IgnoresADecimalCommaLocale) {
    CommaLocale locale;
    // Where the comma locale cannot be had, the test is skipped with the reason, since passing
    // would prove nothing.
    if (!locale.active)
        GTEST_SKIP() << locale.why.toStdString();
    EXPECT_EQ(FormatG(2.5), u"2.5"_s);
    EXPECT_EQ(FormatG(1.5e20), u"1.5E20"_s);
    EXPECT_EQ(FormatG(-0.00001), u"-1E-5"_s);
    EXPECT_EQ(FormatFixed(1.005, 2, 2), u"1.01"_s);
    EXPECT_EQ(FormatDecimals(3, 403.5935), u"403.594"_s);
    EXPECT_EQ(ParseNumber(u"2.5"_s), 2.5);
    EXPECT_EQ(ParseNumber(u"-.5e1"_s), -5);
    EXPECT_EQ(ParseNumber(u"7.5"_s), 7.5);
    // The comma stays invalid even where the locale would allow it.
    EXPECT_EQ(ParseNumber(u"2,5"_s), std::nullopt);
    // 3 lies one third of the way from 2 to 5, so the value is 1000 + 1000 / 3, written with five
    // decimals.
    EXPECT_EQ(InterpolateValue(1000, 2000, 3, 2, 5), u"1333.33333"_s);
    // P takes the first number: 0.5 + 0.25 * 2.5 = 1.125.
    EXPECT_EQ(EvaluateParameterExpression(u"(0.5+0.25*P)"_s, 2.5, 7.5), u"1.125"_s);
    EXPECT_DOUBLE_EQ(TFormula().Calc(u"2.5*2"_s), 5);
}
