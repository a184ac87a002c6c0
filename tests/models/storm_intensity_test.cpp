/*
 * Drives a storm intensity calculation from stored formulas to the numbers and report text it
 * leaves behind. Formulas go into the fixture first, then the city is started and a mode is
 * clicked, which already runs one calculation; later runs change an input and call the main
 * function again. Outcomes are read from three places: the shared result data, the control states
 * with the memo text, and the prompts raised on errors. The cases cover choice by condition,
 * interpolation, table lookup with fallback, expression parameters, precompiled formulas and unit
 * conversion.
 */
#include "calculation_fixture.h"
#include "engine/design/calculate.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/report/report_writer.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"
#include "support/roof_fixture.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A city whose formulas are chosen by P and t, calculated in the outdoor mode (t 20 min).
class AutoCityTest : public CalculationTest {
protected:
    // The mode click already calculates, with P 3 and t 20, so formulas must be added before this
    // call. Tests that never call CalculateFor check the outcome of that first run.
    void StartAuto(int calcType) {
        store.AddAutoCity(5, u"测试省"_s, u"自动市"_s, calcType);
        AddPlaceholderItem();
        Start(u"测试省"_s, u"自动市"_s);
        model->RadioButton1Click(3);
    }
    // Each run writes the memo anew, so what StartAuto's calculation left there does not show up
    // in the text compared afterwards.
    void CalculateFor(const QString& p) {
        controls.EditRepeatYear.text = p;
        model->MyCalcFuncMain();
    }
};

// Conditions joined by | must all hold, and the order of adding decides between several matches.
// At P 10 the first formula fails on P<10, while the second and third both hold, so the second
// wins with 200. At P 2 only the one without conditions is left. The letters p and T are read in
// either case.
TEST_F(AutoCityTest, FirstFormulaWhoseConditionsAllHoldIsChosen) {
    AddFormula(u"100"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"P≥3|P<10"_s);
    AddFormula(u"200"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"p=10|T>15"_s);
    AddFormula(u"300"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"P=10"_s);
    AddFormula(u"400"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u""_s);
    StartAuto(5);
    // q = a1/(t+0)^0 = a1: which formula was used shows in the intensity.
    const struct {
        const char16_t* p;
        double q;
        // Counted from 0, and used both as the position in the combo box and as the index into
        // formulas.
        int item;
    } cases[] = {{u"3", 100, 0}, {u"9.5", 100, 0}, {u"10", 200, 1}, {u"2", 400, 3}};
    for (const auto& c : cases) {
        CalculateFor(QString::fromUtf16(c.p));
        SCOPED_TRACE(QString::fromUtf16(c.p).toStdString());
        EXPECT_EQ(model->AllData.A_暴雨强度_LSha, c.q);
        EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, c.item);
        EXPECT_EQ(model->CurrentFormula, formulas[c.item].get());
    }
    controls.EditStormTime.text = u"15"_s; // T>15 fails: the plain P=10 formula follows
    CalculateFor(u"10"_s);
    EXPECT_EQ(model->AllData.A_暴雨强度_LSha, 300);
}

// The header line is already in the memo when the condition fails to parse, so it stays there and
// the error itself goes to a prompt.
TEST_F(AutoCityTest, AConditionThatIsNoNumberEndsTheCalculation) {
    AddFormula(u"100"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"P>abc"_s);
    StartAuto(5);
    // Must be an ASSERT: the next line reads the first message and would go out of range on an
    // empty list.
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(u"出错："_s));
    EXPECT_EQ(controls.Memo_Result, u"计算过程：\r\n"_s);
}

// P is 3 after the start, so P>5 does not hold. With this calculation type the miss is a line in
// the memo and no formula stays current.
TEST_F(AutoCityTest, NoFormulaForCalcTypeFiveIsReported) {
    AddFormula(u"100"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"P>5"_s);
    StartAuto(5);
    EXPECT_EQ(controls.Memo_Result, u"计算过程：\r\n[按P-t自动选择]，没有找到合适的公式\r\n"_s);
    EXPECT_EQ(model->CurrentFormula, nullptr);
}

// The same miss as for type five, but shown in the controls: an extra entry is appended to the
// combo box and selected, the labels are hidden, and the memo stays empty.
TEST_F(AutoCityTest, NoFormulaForCalcTypeTwoShowsNoCorrespondingFormula) {
    AddFormula(u"100"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"P≥10"_s);
    StartAuto(2);
    const FormulaComboState& box = controls.ComboBoxFormulaInCity;
    // Entries are numbered from 1 in their text while itemIndex counts from 0, so index 1 is the
    // appended entry.
    EXPECT_EQ(box.items, (QStringList{u"1. P≥10"_s, u"没有对应的公式"_s}));
    EXPECT_EQ(box.itemIndex, 1);
    EXPECT_EQ(controls.PanelFormula.caption, u"没有对应的公式"_s);
    EXPECT_FALSE(controls.LabelFormulaLeftVisible);
    EXPECT_FALSE(controls.LabelFormulaRightVisible);
    EXPECT_FALSE(controls.PanelMidVisible);
    EXPECT_EQ(controls.Memo_Result, u""_s);
    EXPECT_TRUE(prompts.messages.isEmpty());

    CalculateFor(u"10"_s); // the labels come back with the next calculation
    EXPECT_TRUE(controls.LabelFormulaLeftVisible);
    EXPECT_EQ(controls.PanelFormula.caption, u""_s);
    // box is a reference to the control's state, so it shows the new selection without being
    // fetched again.
    EXPECT_EQ(box.itemIndex, 0);
}

// The memo ends after its header although the city has a formula.
TEST_F(AutoCityTest, CalcTypeZeroEvaluatesNothing) {
    AddFormula(u"100"_s, u"0"_s, u"0"_s, u"0"_s);
    StartAuto(0);
    EXPECT_EQ(controls.Memo_Result, u"计算过程：\r\n"_s);
}

// Formulas for P = 2, 5 and 10 years (q = a1/(t+b)^n). Between two of them, and beyond the
// ends, a1, b and n are interpolated linearly in P:
//   P 3:  a1 = 1000 + 300/3·1 = 1100, b = 5 + 3/3 = 6, n = 0.6 + 0.15/3 = 0.65
//   P 1:  the first pair extended: 900, 4, 0.55
//   P 20: the last pair extended: 1300 + 500/5·15 = 2800, 8 + 2/5·15 = 14, 0.75 + 0.05/5·15 = 0.9
struct InterpolationCase {
    const char16_t* p;
    // The three parameters are compared as text, so an interpolated 0.65 must also be written
    // without a rounding tail.
    const char16_t* a1;
    const char16_t* b;
    const char16_t* n;
    // True when the result is built in the model's WorkFormula, false when a stored formula is
    // used directly.
    bool interpolated;
    const char16_t* source; // that of the lower formula of the pair
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const InterpolationCase& c, std::ostream* os) {
    *os << "P " << QString::fromUtf16(c.p).toStdString();
}

class InterpolationTest : public AutoCityTest,
                          public ::testing::WithParamInterface<InterpolationCase> {};

TEST_P(InterpolationTest, BuildsTheFormulaForP) {
    const InterpolationCase& c = GetParam();
    AddFormula(u"1000"_s, u"0"_s, u"5"_s, u"0.6"_s, 0x1111, u"P=2"_s)->A_source = u"甲"_s;
    AddFormula(u"1300"_s, u"0"_s, u"8"_s, u"0.75"_s, 0x1111, u"P=5"_s)->A_source = u"乙"_s;
    AddFormula(u"1800"_s, u"0"_s, u"10"_s, u"0.8"_s, 0x1111, u"P=10"_s)->A_source = u"丙"_s;
    StartAuto(1);
    const QString p = QString::fromUtf16(c.p);
    CalculateFor(p);

    const TFormulaObject& used = *model->CurrentFormula;
    EXPECT_EQ(used.a1, QString::fromUtf16(c.a1));
    EXPECT_EQ(used.b, QString::fromUtf16(c.b));
    EXPECT_EQ(used.n, QString::fromUtf16(c.n));
    // Compares addresses, not contents: a formula whose period matches exactly must be the stored
    // object itself.
    EXPECT_EQ(&used == &model->WorkFormula, c.interpolated);
    // All three formulas have c "0", so the factor (1+c·lgP) does not appear in the printed
    // formula.
    const QString display =
        u"q="_s + used.a1 + u"/(t+"_s + used.b + u")^"_s + used.n + u" (L/s.ha)"_s;
    const QString head =
        c.interpolated
            ? ReportLines({u"计算过程："_s, u"公式重现期没有符合要求的，用插值法确定公式"_s})
            : ReportLines({u"计算过程："_s});
    // Only the part before the list of values is compared. Were that marker absent, indexOf would
    // give -1 and left(-1) the whole memo, so the comparison would fail.
    EXPECT_EQ(controls.Memo_Result.left(controls.Memo_Result.indexOf(u"其中："_s)),
              head + ReportLines({u"暴雨强度公式："_s, u"      "_s + display,
                                  u"      公式出处："_s + QString::fromUtf16(c.source),
                                  u"      适用条件：P="_s + p}));
    if (c.interpolated) {
        EXPECT_EQ(used.A_condition, u"P="_s + p);
        EXPECT_EQ(used.A_source, QString::fromUtf16(c.source));
        EXPECT_EQ(controls.ComboBoxFormulaInCity.SelectedText(), u"插值法公式 P="_s + p);
    } else {
        EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, 1);
    }
    // q = a1/(20+b)^n, evaluated from the texts shown.
    const double q = used.a1.toDouble() / std::pow(20 + used.b.toDouble(), used.n.toDouble());
    EXPECT_NEAR(model->AllData.A_暴雨强度_LSha, q, 1e-9 * q);
}

// One period between two formulas, one below the first, one above the last, and one that matches
// P=5 and is therefore not interpolated.
INSTANTIATE_TEST_SUITE_P(
    Periods, InterpolationTest,
    ::testing::Values(InterpolationCase{u"3", u"1100", u"6", u"0.65", true, u"甲"},
                      InterpolationCase{u"1", u"900", u"4", u"0.55", true, u"甲"},
                      InterpolationCase{u"20", u"2800", u"14", u"0.9", true, u"乙"},
                      InterpolationCase{u"5", u"1300", u"8", u"0.75", false, u"乙"}));

TEST_F(AutoCityTest, InterpolationThatFindsNoPairReportsNoFormula) {
    // P 5 is neither strictly between nor beyond the periods 2 and 5 of "P>5".
    AddFormula(u"1000"_s, u"0"_s, u"5"_s, u"0.6"_s, 0x1111, u"P=2"_s);
    // The comparison is strict, so P 5 does not satisfy this condition directly either, and the
    // search goes on to interpolation.
    AddFormula(u"1300"_s, u"0"_s, u"8"_s, u"0.75"_s, 0x1111, u"P>5"_s);
    StartAuto(1);
    CalculateFor(u"5"_s);
    EXPECT_EQ(controls.Memo_Result,
              ReportLines({u"计算过程："_s, u"公式重现期没有符合要求的，用插值法确定公式"_s,
                           u"[按P-t自动选择]，没有找到合适的公式"_s}));
    // Finding no pair is reported in the memo alone, unlike having fewer than two formulas, which
    // raises a prompt.
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(AutoCityTest, InterpolationNeedsTwoFormulas) {
    AddFormula(u"1000"_s, u"0"_s, u"5"_s, u"0.6"_s, 0x1111, u"P=2"_s);
    StartAuto(1);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"出错：插值法需要至少两个公式"_s);
    EXPECT_EQ(controls.Memo_Result,
              ReportLines({u"计算过程："_s, u"公式重现期没有符合要求的，用插值法确定公式"_s}));
}

// The starting P of 3 lies between 2 and 5, so a1 of both formulas is needed as a number, and the
// message names the text that is none.
TEST_F(AutoCityTest, InterpolationOfATextThatIsNoNumberIsAnError) {
    AddFormula(u"1000"_s, u"0"_s, u"5"_s, u"0.6"_s, 0x1111, u"P=2"_s);
    AddFormula(u"abc"_s, u"0"_s, u"8"_s, u"0.75"_s, 0x1111, u"P=5"_s);
    StartAuto(1);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].text.contains(u"abc"_s));
}

TEST_F(AutoCityTest, TableWithoutRowFallsBackToTheFormulas) {
    store.AddSubStorm(5, 2, 10, 0x10, 250); // not the 3 years and 20 minutes asked for
    AddFormula(u"100"_s, u"0"_s, u"0"_s, u"0"_s, 0x1111, u"P<3"_s);
    StartAuto(3);
    QString head =
        ReportLines({u"计算过程："_s, u"依据重现期P=3年，降雨历时t=20分钟进行数据库查询……"_s,
                     u"没有在数据库中查询到测试省-自动市对应暴雨强度,按公式计算"_s});
    EXPECT_EQ(controls.Memo_Result, head + ReportLines({u"[按P-t自动选择]，没有找到合适的公式"_s}));

    CalculateFor(u"2.5"_s);
    // replace changes head in place, so the comparison with P=3 above has to come first.
    EXPECT_TRUE(controls.Memo_Result.startsWith(
        head.replace(u"P=3年"_s, u"P=2.5年"_s) +
        ReportLines({u"暴雨强度公式："_s, u"      q=100/(t+0)^0 (L/s.ha)"_s})));
    // The table row holds 250; a result of 100 shows that the formula was used.
    EXPECT_EQ(model->AllData.A_暴雨强度_LSha, 100);
}

// Parameters written as expressions of P and t are evaluated first and reported:
// with P 5 and t 5, b = 12.5 + 2·lg5 = 13.89794 and n = 0.7 + 0.01·5 = 0.75.
TEST_F(CalculationTest, ParameterExpressionsAreEvaluatedAndReported) {
    TFormulaObject* f = AddFormula(u"(2011)"_s, u"0.811"_s, u"(12.5+2LGP)"_s, u"(0.7+0.01*t)"_s);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(1);
    EXPECT_TRUE(controls.Memo_Result.startsWith(
        ReportLines({u"计算过程："_s, u"区间变量计算："_s, u"      167A = (2011) = 2011"_s,
                     u"      c = 0.811 = 0.811"_s, u"      b = (12.5+2LGP) = 13.89794"_s,
                     u"      n = (0.7+0.01*t) = 0.75"_s, u"暴雨强度公式："_s,
                     u"      q=2011(1+0.811lgP)/(t+13.89794)^0.75 (L/s.ha)"_s})))
        << controls.Memo_Result.toStdString();
    // The evaluated texts live in WorkFormula, and the next line checks that the city's own
    // formula keeps its expressions.
    EXPECT_EQ(model->CurrentFormula, &model->WorkFormula);
    EXPECT_EQ(f->b, u"(12.5+2LGP)"_s);
    const double q = 2011 * (1 + 0.811 * std::log10(5.0)) / std::pow(5 + 13.89794, 0.75);
    EXPECT_NEAR(model->AllData.A_暴雨强度_LSha, q, 1e-9 * q);
}

// The first formula has brackets around b only and is used as it stands. The second has them
// around a1, b and n, which is enough for the evaluation step even though no P or t occurs in
// them.
TEST_F(CalculationTest, OnlyFormulasWithA1BAndNAsExpressionsAreEvaluatedFirst) {
    AddFormula(u"2011"_s, u"0.811"_s, u"(8)"_s, u"0.711"_s);
    AddFormula(u"(2011)"_s, u"0"_s, u"(8)"_s, u"(0.711)"_s);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(1);
    EXPECT_FALSE(controls.Memo_Result.contains(u"区间变量计算"_s));
    EXPECT_EQ(model->CurrentFormula, formulas[0].get());
    // The city's formula stays as loaded: the texts built for it belong to this calculation.
    EXPECT_TRUE(formulas[0]->A_显示公式.isEmpty());
    EXPECT_TRUE(formulas[0]->A_计算公式.isEmpty());
    EXPECT_TRUE(controls.panelTexts.numerator.contains(u"2011"_s));

    controls.ComboBoxFormulaInCity.Select(1);
    model->MyCalcFuncMain(); // c "0" is not reported, a1c is blank
    EXPECT_TRUE(controls.Memo_Result.startsWith(
        ReportLines({u"计算过程："_s, u"区间变量计算："_s, u"      167A = (2011) = 2011"_s,
                     u"      b = (8) = 8"_s, u"      n = (0.711) = 0.711"_s})));
}

// A caller that compiled the city's formulas gets the very result and report the calculation
// gives without them: for a formula chosen as written, one with expression parameters and an
// interpolated one. A formula edited after they were compiled is calculated as it now reads.
TEST_F(AutoCityTest, CompiledFormulasOfTheCallerChangeNoResult) {
    // With these conditions P 2 takes the first formula as written, P 5 is interpolated between
    // the periods 2 and 10, and P 20 takes the one with expressions.
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s, 0x1111, u"P=2"_s);
    AddFormula(u"1800"_s, u"0.7"_s, u"10"_s, u"0.68"_s, 0x1111, u"P=10"_s);
    AddFormula(u"(2011)"_s, u"0.811"_s, u"(12.5+2LGP)"_s, u"(0.7+0.01*t)"_s, 0x1111, u"P=20"_s);
    StartAuto(1);
    const FormulaStore formulaStore(*pipes.db);
    const PipeCatalogue catalogue(pipes);
    const CompiledCityFormulas compiled(formulas);

    CalcInputs inputs;
    inputs.mode = CalcMode::RoofSingleDrain;
    inputs.record = BeijingRoofRecord();
    inputs.record.Province = u"测试省"_s;
    inputs.record.City = u"自动市"_s;
    inputs.formulas = &formulas;
    // Changes the shared inputs on each call; a null pointer means calculating without compiled
    // formulas. Intensity and report text are returned as a pair, so one comparison demands exact
    // equality of both.
    const auto calculate = [&](double P, double t, const CompiledCityFormulas* with) {
        inputs.record.A_重现期 = P;
        inputs.record.A_降雨历时 = t;
        inputs.compiled = with;
        const CalcResult result = Calculate(inputs, formulaStore, *catalogue.Current());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(result.outcome, CalcOutcome::Completed) << result.error.toStdString();
        return std::pair{result.data.A_暴雨强度_LSha, WriteCalcReport(result, metric).text};
    };
    for (const double P : {2.0, 5.0, 20.0}) {
        for (const double t : {5.0, 12.7}) {
            SCOPED_TRACE(testing::Message() << "P=" << P << " t=" << t);
            EXPECT_EQ(calculate(P, t, &compiled), calculate(P, t, nullptr));
        }
    }

    const double before = calculate(2, 5, &compiled).first;
    // compiled was built while a1 was still 2011, so the next call passes it together with a
    // formula that has since changed.
    formulas[0]->a1 = u"1000"_s;
    const auto edited = calculate(2, 5, &compiled);
    EXPECT_EQ(edited, calculate(2, 5, nullptr));
    // q is proportional to a1, so the edit scales the earlier value by 1000/2011.
    EXPECT_DOUBLE_EQ(edited.first, before * 1000 / 2011);
}

// A formula in mm/h: its value is i, and q = i/60/60·10000.
TEST_F(CalculationTest, FormulaInMillimetresPerHour) {
    // With b and n 0 the divisor is 1, so i = 90 mm/h. That is 90/60 = 1.5 mm/min, and
    // 1.5/60·10000 = 250 L/(s·ha).
    AddFormula(u"90"_s, u"0"_s, u"0"_s, u"0"_s, 0x1132);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(1);
    const TAllData& d = model->AllData;
    EXPECT_EQ(d.A_暴雨强度_MmH, 90);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_MmMin, 1.5);
    EXPECT_DOUBLE_EQ(d.A_暴雨强度_LSha, 250);
    EXPECT_TRUE(
        controls.Memo_Result.contains(ReportLines({u"      i=90/(t+0)^0 (mm/h)"_s, u"其中："_s})));
    EXPECT_TRUE(controls.Memo_Result.contains(u"      暴雨强度 q = 250(L/S.ha) = 90(mm/H)\r\n"_s));
}

} // namespace
