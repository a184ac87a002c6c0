#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/formula/tformula.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const char16_t* const Unbalanced = u"表达式不完整：运算符、数值与括号不配对";
const char16_t* const Unrecognised = u"无法识别的数值!";
const char16_t* const Invalid = u"无效的浮点运算";
const char16_t* const ZeroDivide = u"浮点运算除数为零";
const char16_t* const Overflow = u"浮点运算溢出";

struct CalcCase {
    const char* name;
    const char16_t* text;
    double value;          // expected when error is null
    const char16_t* error; // the whole message the user sees
};

// The worked example of a style-one formula, written out with P = 5 and t = 10 substituted.
const double WorkedExample =
    2011 * (1 + 0.811 * (std::log2(5.0) / std::log2(10.0))) / std::pow(18.0, 0.711);

const CalcCase Cases[] = {
    // A sign is only accepted as the very first character.
    {"LeadingMinus", u"-3+2", -1, nullptr},
    {"LeadingPlus", u"+5", 5, nullptr},
    {"LeadingMinusBeforeParenthesis", u"-(2+3)", -5, nullptr},
    {"SignAfterOperator", u"2*-3", 0, Unbalanced},
    {"SignAfterParenthesis", u"(-3)", 0, Unbalanced},
    {"SignInExponent", u"2^-1", 0, Unbalanced},
    {"SignAfterLeadingSpace", u" -3", 0, Unbalanced},
    {"TrailingOperator", u"5+", 0, Unbalanced},
    {"OperatorAlone", u"*", 0, Unrecognised},
    // Parentheses.
    {"UnmatchedOpen", u"(2+3", 0, Unrecognised},
    {"OpenAlone", u"(", 0, Unrecognised},
    {"UnmatchedClose", u"2+3)", 5, nullptr},
    {"OneItemList", u"(5)", 5, nullptr},
    {"TwoOperandsNoOperator", u"(2)(3)", 0, nullptr},
    // Precedence and left associativity of every operator.
    {"PowerIsLeftAssociative", u"2^3^2", 64, nullptr},
    {"DivisionIsLeftAssociative", u"8/2/2", 2, nullptr},
    {"SubtractionIsLeftAssociative", u"2-3-4", -5, nullptr},
    {"Precedence", u"2+3*4^2", 50, nullptr},
    {"LogAndPowerShareALevel", u"10g100^3", 8, nullptr},
    {"LogBindsTighterThanProduct", u"3*10g1000", 9, nullptr},
    // The logarithm: base on the left.
    {"CommonLog", u"10g100", 2, nullptr},
    {"BinaryLog", u"2g8", 3, nullptr},
    {"ShortEIsItsOwnBase", u"eg2.71828", 1, nullptr},
    {"LogOfNegative", u"10g(0-1)", 0, Invalid},
    {"LogOfZero", u"10g0", 0, ZeroDivide},
    {"LogBaseOne", u"1g5", 0, ZeroDivide},
    {"LogOfOneBaseOne", u"1g1", 0, Invalid},
    {"RootOfNegative", u"(0-8)^0.5", 0, Invalid},
    {"ZeroToNegativePower", u"0^(0-1)", 0, ZeroDivide},
    {"PowerOverflow", u"10^400", 0, Overflow},
    {"ProductOverflow", u"1e200*1e200", 0, Overflow},
    // Division by exactly zero is no error.
    {"DivideByZero", u"5/0", 0, nullptr},
    {"DivideByComputedZero", u"5/(2-2)", 0, nullptr},
    // Tokens: spaces vanish, any other character belongs to the operand.
    {"SpaceJoinsDigits", u"1 2+3", 15, nullptr},
    {"ThreeSpaces", u"   ", 0, nullptr},
    {"TabIsPartOfToken", u"1\t2", 0, Unrecognised},
    {"CommaIsNoSeparator", u"1,5", 0, Unrecognised},
    {"Empty", u"", 0, u"无效的表达式"},
    // Numbers and constants.
    {"Exponent", u"3.5e2", 350, nullptr},
    {"NoLeadingDigit", u".5*4", 2, nullptr},
    {"NoTrailingDigit", u"5.*2", 10, nullptr},
    {"SignedExponentSplits", u"2E+3", 0, Unrecognised},
    {"TwoPoints", u"1.2.3", 0, Unrecognised},
    {"ExponentWithoutDigits", u"2e", 0, Unrecognised},
    {"HugeNumber", u"1e400", 0, Unrecognised},
    {"UpperExponentLetter", u"1.5E2", 150, nullptr},
    {"NegativeExponentSplits", u"1e-2", 0, Unrecognised},
    {"ShortPi", u"∏", 3.1415926, nullptr},
    {"ShortE", u"e", 2.71828, nullptr},
    {"PiInProduct", u"2*∏", 6.2831852, nullptr},
    {"UpperE", u"E", 0, Unrecognised},
    {"GreekName", u"pi", 0, Unrecognised},
    {"UpperGIsNoOperator", u"10G100", 0, Unrecognised},
    {"ReturnPeriodNotSubstituted", u"2+P", 0, Unrecognised},
    {"WorkedExample", u"2011*(1+0.811*(10g5))/(10+8)^(0.711)", WorkedExample, nullptr},
};

class CalcTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalcTest, ValueOrMessage) {
    const CalcCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    if (!c.error) {
        EXPECT_DOUBLE_EQ(TFormula().Calc(text), c.value);
        return;
    }
    try {
        const double value = TFormula().Calc(text);
        FAIL() << "no error, value " << value;
    } catch (const RainError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf16(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(Expressions, CalcTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Calc, KeepsNoStateAfterAFailure) {
    const TFormula formula;
    EXPECT_THROW(formula.Calc(u"(2+3"_s), RainError);
    EXPECT_THROW(formula.Calc(u"5+"_s), RainError);
    EXPECT_DOUBLE_EQ(formula.Calc(u"2+3"_s), 5);
    EXPECT_DOUBLE_EQ(formula.Calc(u"-3+2"_s), -1);
}

TEST(Calc, NumbersReadToTheNearestDouble) {
    // Short numbers and long ones are read by different routes; both must give the double that
    // the C library gives for the same text.
    for (const char* number :
         {"0.1", "0.3", "2.675", "1.005", "0.711", "2011", "999999999999999", "123456789.123456",
          "1234567890123456", "9007199254740993", "0.000000000000000000000017", "1e22", "1e23",
          "4.35e10", "12345678901234.5e8", "000000000000000000001.5", "1.50000000000000000000"}) {
        EXPECT_EQ(TFormula().Calc(QString::fromLatin1(number)), std::strtod(number, nullptr))
            << number;
    }
}

TEST(Calc, LongTextsBeyondTheInlineBuffers) {
    // 400 nested parentheses and 300 terms exceed every inline capacity of the passes.
    QString nested = QString(400, u'(') + u"7"_s + QString(400, u')');
    EXPECT_DOUBLE_EQ(TFormula().Calc(nested), 7);
    QString sum = u"1"_s;
    for (int i = 0; i < 299; ++i)
        sum += u"+1"_s;
    EXPECT_DOUBLE_EQ(TFormula().Calc(sum), 300);
    QString longNumber = u"1."_s + QString(100, u'0') + u"1"_s;
    EXPECT_DOUBLE_EQ(TFormula().Calc(longNumber), 1);
}

// What an evaluation gives, to compare two routes: the exact bits of the value, or the message.
template <typename Evaluation> std::string Outcome(Evaluation evaluate) {
    try {
        const double value = evaluate();
        char text[64];
        std::snprintf(text, sizeof text, "%a", value);
        return text;
    } catch (const RainError& e) {
        return "error: " + e.message().toStdString();
    }
}

// Texts that are mostly wrong in some way, and formulas of the usual shape with a fault or two.
QStringList RandomTexts(int count, bool letters) {
    static const QStringList pieces = {u"0"_s, u"1"_s, u"2"_s, u"7"_s, u"10"_s, u"0.5"_s, u"."_s,
                                       u"e"_s, u"E"_s, u"∏"_s, u"+"_s, u"-"_s,  u"*"_s,   u"/"_s,
                                       u"^"_s, u"g"_s, u"("_s, u")"_s, u" "_s,  u"X"_s};
    static const QStringList variables = {u"P"_s, u"p"_s, u"t"_s, u"T"_s};
    static const QStringList shapes = {
        u"2011*(1+0.811*(10gP))/(t+8)^(0.711)"_s, u"167*9.5*(1+0.6*(egP))/(t+7)^(0.7)"_s,
        u"(1000+500*(10gP))/(t+12.5)^(0.68)"_s, u"(100)/(1)(100)"_s, u"(12.5+2*10gP)"_s};
    std::mt19937 random(20241215);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        if (i % 2 == 0) {
            const int length = 1 + int(random() % 12);
            for (int k = 0; k < length; ++k) {
                const bool variable = letters && random() % 4 == 0;
                text += variable ? variables[random() % variables.size()]
                                 : pieces[random() % pieces.size()];
            }
        } else {
            // A formula of the usual shape with one character changed, dropped or doubled.
            text = shapes[random() % shapes.size()];
            if (!letters)
                text.replace(u'P', u"5"_s).replace(u't', u"10"_s);
            const qsizetype at = qsizetype(random() % text.size());
            switch (random() % 3) {
            case 0:
                text[at] = pieces[random() % pieces.size()].front();
                break;
            case 1:
                text.remove(at, 1);
                break;
            default:
                text.insert(at, text[at]);
                break;
            }
        }
        texts.append(text);
    }
    return texts;
}

// Compiling must keep everything reading did: each value to the bit, each error and its text, and
// which of several errors comes first.
TEST(CompiledFormula, CalcGivesWhatReadingTheTextGave) {
    QStringList texts = RandomTexts(20000, false);
    for (const CalcCase& c : Cases)
        texts.append(QString::fromUtf16(c.text));
    int values = 0;
    for (const QString& text : texts) {
        const std::string compiled = Outcome([&] { return TFormula().Calc(text); });
        EXPECT_EQ(compiled, Outcome([&] { return TFormula().CalcUncompiled(text); }))
            << text.toStdString();
        values += compiled.rfind("error", 0) != 0;
    }
    EXPECT_GT(values, 5000) << values; // not only errors were compared
}

// With P and t as variables the compiled form gives what writing FormatG of each value into the
// text and reading it gives: the value's 15-digit text, not the value itself, digits that join
// the characters around the letter, and a sign or an exponent's sign that splits the text apart.
TEST(CompiledFormula, VariablesGiveWhatWritingTheirTextGave) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double numbers[] = {
        0,   1,    2.5, 10, 0.1 + 0.2, 1.0 / 3, 1e-5, -3, 1e20, 1e300, 123456789012345678.0,
        inf, -inf, nan};
    QStringList texts = RandomTexts(3000, true);
    texts += {u"t"_s,           u"2t"_s,   u"tt"_s,  u"eP"_s, u"P∏"_s, u"-t"_s,
              u"(t+8)^(0.7)"_s, u"10gP"_s, u"P^2"_s, u" t"_s, u"t "_s};
    int values = 0;
    for (const auto order :
         {CompiledFormula::Variables::TThenP, CompiledFormula::Variables::PThenT}) {
        for (const QString& text : texts) {
            const CompiledFormula compiled(text, order);
            for (size_t i = 0; i < std::size(numbers); ++i) {
                const double P = numbers[i];
                const double t = numbers[(i * 7 + 3) % std::size(numbers)];
                QString written = text;
                const QString p = FormatG(P);
                const QString d = FormatG(t);
                if (order == CompiledFormula::Variables::TThenP) {
                    written.replace(u'T', d, Qt::CaseInsensitive);
                    written.replace(u'P', p, Qt::CaseInsensitive);
                } else {
                    written.replace(u'P', p, Qt::CaseInsensitive);
                    written.replace(u'T', d, Qt::CaseInsensitive);
                }
                const std::string outcome = Outcome([&] { return compiled.Evaluate(P, t); });
                EXPECT_EQ(outcome, Outcome([&] { return TFormula().CalcUncompiled(written); }))
                    << text.toStdString() << " P=" << p.toStdString() << " t=" << d.toStdString();
                values += outcome.rfind("error", 0) != 0;
            }
        }
    }
    EXPECT_GT(values, 20000) << values;
    const CompiledFormula t(u"t"_s, CompiledFormula::Variables::TThenP);
    EXPECT_EQ(t.Evaluate(0, 0.1 + 0.2), 0.3);
    EXPECT_EQ(CompiledFormula(u"2t"_s, CompiledFormula::Variables::TThenP).Evaluate(0, 10), 210);
}

// One compiled formula evaluated on two threads at once gives each thread its own values.
TEST(CompiledFormula, EvaluatesOnTwoThreadsAtOnce) {
    const CompiledFormula formula(u"2011*(1+0.811*(10gP))/(t+8)^(0.711)"_s,
                                  CompiledFormula::Variables::TThenP);
    const auto run = [&formula](double P, std::vector<double>& out) {
        for (int t = 1; t <= 2000; ++t)
            out.push_back(formula.Evaluate(P, t));
    };
    std::vector<double> serial2, serial5, parallel2, parallel5;
    run(2, serial2);
    run(5, serial5);
    std::thread other([&] { run(2, parallel2); });
    run(5, parallel5);
    other.join();
    EXPECT_EQ(parallel2, serial2);
    EXPECT_EQ(parallel5, serial5);
}

} // namespace
