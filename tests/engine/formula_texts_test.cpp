#include "engine/formula/formula_texts.h"
#include "engine/formula/tformula.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What the intensity step does with a computation text: t first, then P, either case.
double EvaluateAt(const QString& computation, const QString& P, const QString& t) {
    QString text = computation;
    text.replace(u"T"_s, t, Qt::CaseInsensitive);
    text.replace(u"P"_s, P, Qt::CaseInsensitive);
    return TFormula().Calc(text);
}

TFormulaObject WorkedFormula() {
    TFormulaObject f;
    f.a1 = u"2011"_s;
    f.c = u"0.811"_s;
    f.b = u"8"_s;
    f.n = u"0.711"_s;
    f.Formula_Type = 0x1111;
    return f;
}

TEST(BuildFormulaTexts, WorkedExample) {
    TFormulaObject f = WorkedFormula();
    f.A_计算公式 = u"left over from the last calculation"_s;
    const FormulaPanelTexts panel = BuildFormulaTexts(f);

    EXPECT_EQ(panel.symbol, u"q="_s);
    EXPECT_EQ(panel.numerator, u"2011(1+0.811lgP)"_s);
    EXPECT_EQ(panel.denominator, u"(t+8)"_s);
    EXPECT_EQ(panel.exponent, u"0.711"_s);
    EXPECT_EQ(panel.unit, u"(L/s.ha)"_s);
    EXPECT_EQ(f.A_显示公式, u"q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s);
    EXPECT_EQ(f.A_计算公式, u"2011*(1+0.811*(10gP))/(t+8)^(0.711)"_s);
    EXPECT_NEAR(EvaluateAt(f.A_计算公式, u"5"_s, u"10"_s), 403.594, 0.0005);
    // The parameters are left as they were.
    EXPECT_EQ(f.a1, u"2011"_s);
    EXPECT_EQ(f.b, u"8"_s);
}

constexpr double NotEvaluated = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    const char* name;
    const char16_t* a1;
    const char16_t* c;
    const char16_t* a1c;
    const char16_t* b;
    const char16_t* n;
    qint32 type;
    const char16_t* display;
    const char16_t* computation;
    const char16_t* numerator;
    const char16_t* denominator;
    double valueAtP5T10; // NaN: not evaluated
};

const double Lg5 = std::log2(5.0) / std::log2(10.0);

const TextCase TextCases[] = {
    {"BothSymbolBitsGiveI", u"2011", u"0.811", u"", u"8", u"0.711", 0x1113,
     u"i=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"NoSymbolBit", u"2011", u"0.811", u"", u"8", u"0.711", 0x1110,
     u"2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"UnitFieldMmH", u"2011", u"0.811", u"", u"8", u"0.711", 0x1132,
     u"i=2011(1+0.811lgP)/(t+8)^0.711 (mm/h)", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"UnitFieldMmMin", u"2011", u"0.811", u"", u"8", u"0.711", 0x1122,
     u"i=2011(1+0.811lgP)/(t+8)^0.711 (mm/min)", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"NoUnitKeepsTheBlank", u"2011", u"0.811", u"", u"8", u"0.711", 0x1101,
     u"q=2011(1+0.811lgP)/(t+8)^0.711 ", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"StyleOnePlusB", u"2011", u"0.811", u"", u"+8", u"0.711", 0x1111,
     u"q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"StyleOneMinusB", u"2011", u"0.811", u"", u"-2", u"0.711", 0x1111,
     u"q=2011(1+0.811lgP)/(t-2)^0.711 (L/s.ha)", u"2011*(1+0.811*(10gP))/(t-2)^(0.711)",
     u"2011(1+0.811lgP)", u"(t-2)", 2011 * (1 + 0.811 * Lg5) / std::pow(8.0, 0.711)},
    {"StyleOneZeroC", u"2011", u"0", u"", u"8", u"0.711", 0x1111, u"q=2011/(t+8)^0.711 (L/s.ha)",
     u"2011/(t+8)^(0.711)", u"2011", u"(t+8)", 2011 / std::pow(18.0, 0.711)},
    {"StyleOneZeroCWithBlanks", u"2011", u" 0 ", u"", u"8", u"0.711", 0x1111,
     u"q=2011/(t+8)^0.711 (L/s.ha)", u"2011/(t+8)^(0.711)", u"2011", u"(t+8)", NotEvaluated},
    {"NaturalLog", u"2011", u"0.811", u"", u"8", u"0.711", 0x2111,
     u"q=2011(1+0.811lnP)/(t+8)^0.711 (L/s.ha)", u"2011*(1+0.811*(egP))/(t+8)^(0.711)",
     u"2011(1+0.811lnP)", u"(t+8)",
     2011 * (1 + 0.811 * std::log2(5.0) / std::log2(2.71828)) / std::pow(18.0, 0.711)},
    {"CommonLogWinsOverNatural", u"2011", u"0.811", u"", u"8", u"0.711", 0x3111,
     u"q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)", u"2011*(1+0.811*(10gP))/(t+8)^(0.711)",
     u"2011(1+0.811lgP)", u"(t+8)", NotEvaluated},
    {"ExpressionParameterGetsItsProduct", u"2011", u"0.811", u"", u"8", u"0.7+0.1P", 0x1111,
     u"q=2011(1+0.811lgP)/(t+8)^0.7+0.1P (L/s.ha)", u"2011*(1+0.811*(10gP))/(t+8)^(0.7+0.1*p)",
     u"2011(1+0.811lgP)", u"(t+8)", 2011 * (1 + 0.811 * Lg5) / std::pow(18.0, 1.2)},
    {"ImplicitProductBeforeParenthesis", u"10(2)", u"0", u"", u"8", u"0.711", 0x1111,
     u"q=10(2)/(t+8)^0.711 (L/s.ha)", u"10*(2)/(t+8)^(0.711)", u"10(2)", u"(t+8)",
     20 / std::pow(18.0, 0.711)},
    {"StyleTwo", u"2011", u"", u"1631", u"8", u"0.711", 0x1211,
     u"q=(2011+1631lgP)/(t+8)^0.711 (L/s.ha)", u"(2011+1631*(10gP))/(t+8)^(0.711)", u"2011+1631lgP",
     u"(t+8)", (2011 + 1631 * Lg5) / std::pow(18.0, 0.711)},
    {"BothStyleBitsAreStyleTwo", u"2011", u"0.811", u"1631", u"8", u"0.711", 0x1311,
     u"q=(2011+1631lgP)/(t+8)^0.711 (L/s.ha)", u"(2011+1631*(10gP))/(t+8)^(0.711)", u"2011+1631lgP",
     u"(t+8)", NotEvaluated},
    {"StyleTwoZeroLogTerm", u"2011", u"", u" 0", u"8", u"0.711", 0x1211,
     u"q=(2011)/(t+8)^0.711 (L/s.ha)", u"(2011)/(t+8)^(0.711)", u"2011", u"(t+8)",
     2011 / std::pow(18.0, 0.711)},
    {"StyleTwoKeepsASignedB", u"2011", u"", u"1631", u"-2", u"0.711", 0x1211,
     u"q=(2011+1631lgP)/(t+-2)^0.711 (L/s.ha)", u"(2011+1631*(10gP))/(t+-2)^(0.711)",
     u"2011+1631lgP", u"(t+-2)", NotEvaluated},
    {"QuotientForm", u"@", u"2011*(1+0.811*lgP)", u"(t+8)^0.711", u"", u"", 0x1111,
     u"q=2011*(1+0.811*lgP)/(t+8)^0.711 (L/s.ha)", u"(2011*(1+0.811*(10gP)))/((t+8)^0.711)",
     u"2011*(1+0.811*lgP)", u"(t+8)^0.711", 2011 * (1 + 0.811 * Lg5) / std::pow(18.0, 0.711)},
    {"QuotientFormOverOneRepeatsTheNumerator", u" @ ", u"2011", u"1", u"8", u"0.711", 0x1111,
     u"q=2011/12011 (L/s.ha)", u"(2011)/(1)(2011)", u"2011", u"1", 1.0 / 2011},
    {"NoStyleBit", u"2011", u"0.811", u"", u"8", u"0.711", 0x1011, u"q= (L/s.ha)", u"", u"", u"",
     NotEvaluated},
};

class BuildFormulaTextsTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(BuildFormulaTextsTest, DisplayComputationAndPanel) {
    const TextCase& c = GetParam();
    TFormulaObject f;
    f.a1 = QString::fromUtf16(c.a1);
    f.c = QString::fromUtf16(c.c);
    f.a1c = QString::fromUtf16(c.a1c);
    f.b = QString::fromUtf16(c.b);
    f.n = QString::fromUtf16(c.n);
    f.Formula_Type = c.type;
    const FormulaPanelTexts panel = BuildFormulaTexts(f);
    EXPECT_EQ(f.A_显示公式, QString::fromUtf16(c.display));
    EXPECT_EQ(f.A_计算公式, QString::fromUtf16(c.computation));
    EXPECT_EQ(panel.numerator, QString::fromUtf16(c.numerator));
    EXPECT_EQ(panel.denominator, QString::fromUtf16(c.denominator));
    if (!std::isnan(c.valueAtP5T10)) {
        EXPECT_DOUBLE_EQ(EvaluateAt(f.A_计算公式, u"5"_s, u"10"_s), c.valueAtP5T10);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BuildFormulaTextsTest, ::testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildFormulaTexts, QuotientAndMissingStyleHaveNoExponent) {
    TFormulaObject quotient = WorkedFormula();
    quotient.a1 = u"@"_s;
    EXPECT_EQ(BuildFormulaTexts(quotient).exponent, QString());
    TFormulaObject none = WorkedFormula();
    none.Formula_Type = 0x1011;
    EXPECT_EQ(BuildFormulaTexts(none).exponent, QString());
}

} // namespace
