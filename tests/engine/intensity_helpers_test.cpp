#include "common/rain_error.h"
#include "engine/formula/formula_range.h"
#include "engine/formula/intensity_helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs f and returns the message of the RainError it throws, or "(no error)".
template <typename F> QString ErrorOf(F f) {
    try {
        f();
    } catch (const RainError& e) {
        return e.message();
    }
    return u"(no error)"_s;
}

struct ConditionCase {
    const char* name;
    const char16_t* condition;
    double P;
    double t;
    bool holds;
};

const ConditionCase ConditionCases[] = {
    {"RangeIncludesLowerBound", u"P≥3|P<10", 3, 10, true},
    {"RangeExcludesUpperBound", u"P≥3|P<10", 10, 10, false},
    {"RangeBelow", u"P≥3|P<10", 2.999, 10, false},
    {"StrictGreaterAtBound", u"P>3", 3, 10, false},
    {"LessOrEqualAtBound", u"P≤3", 3, 10, true},
    {"LowerCaseItem", u"p=5", 5, 10, true},
    {"EqualIsExact", u"P=5", 5.0000001, 10, false},
    {"EmptyTextHoldsAlways", u"", 1000, 1000, true},
    {"DurationItem", u"t≤120", 5, 120, true},
    {"DurationItemFails", u"T>120", 5, 120, false},
    {"ReturnPeriodAndDuration", u"P≥2|T<60", 2, 30, true},
    {"DurationFailsTheWhole", u"P≥2|T<60", 2, 60, false},
    {"NegativeBound", u"P>-1", 0, 0, true},
};

class ConditionsTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionsTest, Holds) {
    const ConditionCase& c = GetParam();
    EXPECT_EQ(FormulaConditionsHold(QString::fromUtf16(c.condition), c.P, c.t), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Items, ConditionsTest, ::testing::ValuesIn(ConditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaConditionsHold, ANonNumberStopsTheCalculation) {
    // The item is upper-cased before its number is read, so the message shows it so.
    EXPECT_EQ(ErrorOf([] { FormulaConditionsHold(u"P≥3|p<abc"_s, 5, 10); }),
              u"“ABC”不是有效的数值"_s);
    // A trailing "|" leaves an empty item, and an empty item has no number.
    EXPECT_EQ(ErrorOf([] { FormulaConditionsHold(u"P≥3|"_s, 5, 10); }), u"“”不是有效的数值"_s);
}

struct ExpressionCase {
    const char* name;
    const char16_t* expression;
    double P;
    double t;
    const char16_t* text;
};

const ExpressionCase ExpressionCases[] = {
    {"CommonLog", u"(12.5+2LGP)", 2, 10, u"13.10206"},
    {"LowerCaseCommonLog", u"(12.5+2lgp)", 2, 10, u"13.10206"},
    {"NaturalLogWithShortE", u"(0.5+2LNP)", 5, 10, u"3.71888"},
    {"Duration", u"(8+0.1*t)", 2, 10, u"9"},
    {"FractionalReturnPeriod", u"(1+P)", 0.5, 10, u"1.5"},
    {"PlainNumber", u"2011", 2, 10, u"2011"},
    {"FiveDecimalsAtMost", u"(2/3)", 2, 10, u"0.66667"},
    {"HalfAwayFromZero", u"(0-0.000015)", 2, 10, u"-0.00002"},
};

class ParameterExpressionTest : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ParameterExpressionTest, FormattedValue) {
    const ExpressionCase& c = GetParam();
    EXPECT_EQ(EvaluateParameterExpression(QString::fromUtf16(c.expression), c.P, c.t),
              QString::fromUtf16(c.text));
}

INSTANTIATE_TEST_SUITE_P(Expressions, ParameterExpressionTest, ::testing::ValuesIn(ExpressionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EvaluateParameterExpression, ErrorsAreTheEvaluators) {
    EXPECT_EQ(ErrorOf([] { EvaluateParameterExpression(u"(12.5+2LGX)"_s, 2, 10); }),
              u"无法识别的数值!"_s);
    EXPECT_EQ(ErrorOf([] { EvaluateParameterExpression(u""_s, 2, 10); }), u"无效的表达式"_s);
}

struct InterpolationCase {
    const char* name;
    double y1, y2, x, x1, x2;
    const char16_t* text;
};

const InterpolationCase InterpolationCases[] = {
    {"Between", 2011, 2500, 3, 2, 5, u"2174"},
    {"ExtendedBelow", 2011, 2500, 1, 2, 5, u"1848"},
    {"ExtendedAbove", 2011, 2500, 20, 5, 10, u"3478"},
    {"FiveDecimals", 8, 9, 3, 2, 5, u"8.33333"},
    {"TrailingZerosDropped", 0.711, 0.75, 3, 2, 5, u"0.724"},
    {"Falling", 0, -1, 3, 2, 5, u"-0.33333"},
    {"HalfAwayFromZero", 0, 0.00003, 0.5, 0, 1, u"0.00002"},
    // Exactly 0.723765 in decimals, but the extended result is 0.72376499999999949…; rounding
    // it through a double first would give 0.72377.
    {"ExtendedPrecisionDecides", 0.7, 0.70049, 100, 3, 5, u"0.72376"},
    // The exact values lie 9e-22 above and 3e-21 beyond a 15-digit midpoint; an 80-bit long
    // double lands on the other side and would give 0.74858 and -0.18434.
    {"ExactBeyondExtended", 2.40521, 1.74256, 95, 20, 50, u"0.74859"},
    {"ExactBeyondExtendedFalling", 2.03611, 1.25242, 105, 20, 50, u"-0.18435"},
};

class InterpolateValueTest : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(InterpolateValueTest, FormattedValue) {
    const InterpolationCase& c = GetParam();
    EXPECT_EQ(InterpolateValue(c.y1, c.y2, c.x, c.x1, c.x2), QString::fromUtf16(c.text));
}

INSTANTIATE_TEST_SUITE_P(Values, InterpolateValueTest, ::testing::ValuesIn(InterpolationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterpolateValue, TwoFormulasWithOneReturnPeriodFail) {
    EXPECT_EQ(ErrorOf([] { InterpolateValue(1, 2, 3, 5, 5); }), u"浮点运算除数为零"_s);
    EXPECT_EQ(ErrorOf([] { InterpolateValue(1, 1, 3, 5, 5); }), u"无效的浮点运算"_s);
}

TEST(ConditionNumber, ReadsFromTheThirdCharacter) {
    EXPECT_EQ(ConditionNumber(u"P=5"_s), 5);
    EXPECT_EQ(ConditionNumber(u"p=2.5"_s), 2.5);
    EXPECT_EQ(ConditionNumber(u"P=10"_s), 10);
    // Not upper-cased, unlike a condition item, and not split at "|".
    EXPECT_EQ(ErrorOf([] { ConditionNumber(u"P=abc"_s); }), u"“abc”不是有效的数值"_s);
    EXPECT_EQ(ErrorOf([] { ConditionNumber(u"P=5|T<10"_s); }), u"“5|T<10”不是有效的数值"_s);
}

} // namespace

// What the user is told when P or t lies outside what a formula says it holds for: its
// conditions and the range its source gives both count, and each input outside is named with
// the range written as an engineer writes it.
struct RangeCase {
    const char* name;
    const char16_t* condition;
    const char16_t* range;
    double P;
    double t;
    const char16_t* notice;
};

const RangeCase RangeCases[] = {
    {"InsideSaysNothing", u"P≥2|P≤100|T≥5|T≤1440", u"", 2, 5, u""},
    {"NoStatementSaysNothing", u"", u"", 1000, 10000, u""},
    {"SourceRangeOnTopOfTheChoice", u"P=5", u"T≤180", 5, 200,
     u"注意：降雨历时 t = 200分钟 超出公式的适用范围 t≤180分钟，暴雨强度为外推值"},
    {"BothInputsNamed", u"P≥2|P≤100|T≥5|T≤1440", u"", 1, 2000,
     u"注意：重现期 P = 1年 超出公式的适用范围 2≤P≤100年，降雨历时 t = 2000分钟 超出公式的适用范围 "
     u"5≤t≤1440分钟，暴雨强度为外推值"},
    {"StrictBoundsKeepTheirSign", u"P≥1|P<10|T>180|T≤1440", u"", 10, 180,
     u"注意：重现期 P = 10年 超出公式的适用范围 1≤P<10年，降雨历时 t = 180分钟 超出公式的适用范围 "
     u"180<t≤1440分钟，暴雨强度为外推值"},
    {"SinglePeriod", u"P=2|T≤180", u"", 3, 60,
     u"注意：重现期 P = 3年 超出公式的适用范围 P=2年，暴雨强度为外推值"},
    {"LowerBoundOnly", u"P≥10", u"", 5, 60,
     u"注意：重现期 P = 5年 超出公式的适用范围 P≥10年，暴雨强度为外推值"},
    {"TightestBoundWins", u"T≤1440", u"T≤180", 2, 240,
     u"注意：降雨历时 t = 240分钟 超出公式的适用范围 t≤180分钟，暴雨强度为外推值"},
    {"LowerCaseAndBlanks", u" p≥2 | t≤120 ", u"", 2, 150,
     u"注意：降雨历时 t = 150分钟 超出公式的适用范围 t≤120分钟，暴雨强度为外推值"},
    {"UnreadableItemIgnored", u"P≥abc|T≤120", u"", 2, 60, u""},
};

class RangeNoticeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeNoticeTest, NamesEachInputOutside) {
    const RangeCase& c = GetParam();
    TFormulaObject f;
    f.A_condition = QString::fromUtf16(c.condition);
    f.A_range = QString::fromUtf16(c.range);
    EXPECT_EQ(FormulaRangeNotice(f, c.P, c.t), QString::fromUtf16(c.notice));
}

INSTANTIATE_TEST_SUITE_P(Items, RangeNoticeTest, ::testing::ValuesIn(RangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaRangeNotice, ASpanOfDurationsIsWrittenOnceWithTwoDecimals) {
    TFormulaObject f;
    f.A_range = u"T≤180"_s;
    EXPECT_EQ(
        FormulaRangeNotice(f, 5, 185.3149, 240.5),
        u"注意：降雨历时 t = 185.31–240.5分钟 超出公式的适用范围 t≤180分钟，暴雨强度为外推值"_s);
    EXPECT_EQ(FormulaRangeNotice(f, 5, 10, 180), QString());
}
