#include "common/text_codec.h"
#include "common/text_metric.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/report/report_writer.h"
#include "storage/formulas/formula_store.h"
#include "storage/files/pipe_catalogue.h"
#include "support/qstring_print.h"
#include "support/roof_fixture.h"
#include "support/test_formula_db.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Numbers a hostile or careless user types, each refused at its field with the field's message
// instead of giving a negative flow, a pipe for no rain or an unreadable text for the evaluator.
TEST(HostileInputTest, NumbersWithoutPhysicalMeaningAreRefusedAtTheirField) {
    struct Case {
        CalcMode mode;
        const char16_t* material;
        QString CalcInputTexts::*field;
        const char16_t* text;
        const char16_t* label; // nullptr: accepted
    };
    const CalcMode roof = CalcMode::RoofMultiDrain;
    const CalcMode outdoor = CalcMode::OutdoorEstimate;
    const Case cases[] = {
        {roof, u"PVC-U排水管", &CalcInputTexts::flowArea, u"-5", u"[汇水面积F]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::flowArea, u"1e308", u"[汇水面积F]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::flowArea, u"100000000", nullptr},
        {roof, u"PVC-U排水管", &CalcInputTexts::runoff, u"-0.9", u"[综合径流系数ψ]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::runoff, u"1.5", u"[综合径流系数ψ]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::runoff, u"1", nullptr},
        {roof, u"PVC-U排水管", &CalcInputTexts::flowK, u"-1.5", u"[流量校正系数k]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::pipeCount, u"-2", u"[管道数量]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::pipeCount, u"0.5", u"[管道数量]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::slope, u"-10", u"[排出管坡度(‰)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::slope, u"1e15", u"[排出管坡度(‰)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::suspendedSlope, u"-3", u"[悬吊管坡度]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::repeatYear, u"1e-5", u"[重现期P]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::repeatYear, u"100000", u"[重现期P]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::repeatYear, u"0.5", nullptr},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"1e-5", u"[降雨历时t(分钟)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"-5", u"[降雨历时t(分钟)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"1e15", u"[降雨历时t(分钟)]"},
        {roof, u"PVC-U排水管", &CalcInputTexts::stormTime, u"120", nullptr},
        {outdoor, u"梯形明沟", &CalcInputTexts::ditchWidth, u"-5", u"[明沟宽度]"},
        {outdoor, u"矩形暗沟", &CalcInputTexts::roughness, u"-0.013", u"[暗沟粗糙系数]"},
        {outdoor, u"梯形明沟", &CalcInputTexts::sideSlope, u"-1", u"[边坡系数]"},
        {outdoor, u"梯形明沟", &CalcInputTexts::slope, u"-5", u"[沟渠坡度(‰)]"},
        {outdoor, u"梯形明沟", &CalcInputTexts::ditchWidth, u"0.4", nullptr},
    };
    for (const Case& c : cases) {
        const QString material = QString::fromUtf16(c.material);
        CalcInputTexts texts = ModeDefaultTexts(c.mode);
        texts.*c.field = QString::fromUtf16(c.text);
        TAllData record;
        const auto refusal = ReadCalcInputTexts(texts, c.mode, material, u"北京"_s,
                                                CaptionsFor(c.mode, material), record);
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        if (!c.label) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        // Each of these reads as a number, so the message says what the field accepts.
        const QString message = refusal->Message();
        EXPECT_TRUE(
            message.startsWith(u"出错："_s + QString::fromUtf16(c.label) + u"数值有误，应在 "_s) &&
            message.endsWith(u"之间，请检查！"_s))
            << message.toStdString();
    }
}

// A formula that gives no usable rain, or cannot be evaluated, stops the calculation with a
// message that names the formula and the fault; no pipe is sized for it.
TEST(HostileInputTest, FormulasWithoutAUsableIntensityFailWithTheirReason) {
    TestFormulaDb db;
    db.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"110|160"_s, u"103.6|152"_s, u"dn"_s, 0.01);
    db.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
    FormulaDatabase& open = db.Open();
    const FormulaStore store(open);
    const PipeCatalogue pipes(PipeSources{&open, QString()});
    struct Case {
        const char16_t *a1, *c, *b, *n;
        const char16_t* error;
    };
    const Case cases[] = {
        // (t+b)^n with b = -5 at t = 5 divides by zero, which the evaluator takes as 0.
        {u"2001", u"0.811", u"-5", u"1",
         u"暴雨强度的计算结果为 0，不是正数，请检查公式的参数和重现期、降雨历时"},
        {u"-2001", u"0.811", u"8", u"0.711",
         u"暴雨强度的计算结果为 -448.015160140705，不是正数，请检查公式的参数和重现期、降雨历时"},
        {u"2001", u"0.811", u"8", u"",
         u"公式“自定义”无法计算（q=2001(1+0.811lgP)/(t+8)^ (L/s.ha)）：参数n为空"},
        {u"2001", u"0.811", u"8", u"-0.7",
         u"公式“自定义”无法计算（q=2001(1+0.811lgP)/(t+8)^-0.7 (L/s.ha)）：表达式不完整：运算符、数值与括号"
         u"不配对"},
    };
    for (const Case& c : cases) {
        CityFormulaList formulas;
        auto f = StyleOneFormula(QString::fromUtf16(c.a1), QString::fromUtf16(c.c),
                                 QString::fromUtf16(c.b), QString::fromUtf16(c.n));
        f->id = u"50001"_s;
        f->A_title = u"自定义"_s;
        formulas.push_back(std::move(f));
        CalcInputs inputs;
        inputs.mode = CalcMode::RoofSingleDrain;
        inputs.record = BeijingRoofRecord();
        inputs.formulas = &formulas;
        inputs.picked = formulas.front().get();
        const CalcResult r = Calculate(inputs, store, *pipes.Current());
        SCOPED_TRACE(QString::fromUtf16(c.n).toStdString());
        EXPECT_EQ(r.outcome, CalcOutcome::Failed);
        EXPECT_EQ(r.error, QString::fromUtf16(c.error));
        EXPECT_FALSE(r.sized);
    }
}

// A number as wide as its report column still leaves a space before the next column.
TEST(HostileInputTest, AVeryLongNumberKeepsTheGapBetweenColumns) {
    TestFormulaDb db;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"pipes.ini"_s);
    QString error;
    ASSERT_TRUE(WriteFileAtomically(file,
                                    ToGbk(u"[巨管]\r\nDiamter=1234567890123\r\n"
                                          u"InnerDiamter=1234567890123\r\nPrefix=dn\r\n"
                                          u"CrudeRadio=0.01\r\nPipeType=塑料管\r\n"_s),
                                    &error));
    FormulaDatabase& open = db.Open();
    const FormulaStore store(open);
    const PipeCatalogue pipes(PipeSources{&open, file});
    CityFormulaList formulas;
    formulas.push_back(StyleOneFormula(u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s));
    CalcInputs inputs;
    inputs.mode = CalcMode::OutdoorEstimate;
    TAllData& d = inputs.record;
    d = BeijingRoofRecord();
    d.A_降雨历时 = 20;
    d.A_综合径流系数 = 0.65;
    d.A_横管坡度 = 5;
    d.A_管道材质 = u"巨管"_s;
    inputs.formulas = &formulas;
    inputs.picked = formulas.front().get();
    const CalcResult r = Calculate(inputs, store, *pipes.Current());
    ASSERT_EQ(r.outcome, CalcOutcome::Completed) << r.error.toStdString();
    const QString report = WriteCalcReport(r, TerminalTextMetric()).text;
    EXPECT_TRUE(report.contains(u"最小管径 = dn1234567890123 排水能力 = "_s))
        << report.toStdString();
}

} // namespace
