#include "calculation_fixture.h"
#include "support/recorded_prompts.h"

using namespace Qt::StringLiterals;

namespace {

EditState& EditByName(MainWindowControls& c, const QString& name) {
    if (name == u"EditRepeatYear"_s)
        return c.EditRepeatYear;
    if (name == u"EditStormTime"_s)
        return c.EditStormTime;
    if (name == u"EditFlowArea"_s)
        return c.EditFlowArea;
    if (name == u"EditHengGuanPoDu"_s)
        return c.EditHengGuanPoDu;
    if (name == u"EditXuanDiaoGuanPoDu"_s)
        return c.EditXuanDiaoGuanPoDu;
    if (name == u"EditFlowK"_s)
        return c.EditFlowK;
    if (name == u"EditGouKuan"_s)
        return c.EditGouKuan;
    if (name == u"EditGouCuCaoXiShu"_s)
        return c.EditGouCuCaoXiShu;
    if (name == u"EditBianPoXiShu"_s)
        return c.EditBianPoXiShu;
    if (name == u"EditRunoffCoefficient"_s)
        return c.EditRunoffCoefficient;
    throw std::invalid_argument("no such edit");
}

struct InputCase {
    const char* name;
    int mode;
    const char16_t* material; // nullptr: the mode's default
    const char16_t* city;
    const char16_t* edit;
    const char16_t* text;
    const char16_t* label;              // nullptr: the input is accepted
    const char16_t* accepted = nullptr; // what a number refused by its range is told
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputCheckTest : public CalculationTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCheckTest, RefusesAtTheEditOrCalculates) {
    const InputCase& c = GetParam();
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    Start(u"四川"_s, QString::fromUtf16(c.city));
    model->RadioButton1Click(c.mode);
    if (c.material) {
        controls.cbb_Pipe.Select(
            int(controls.cbb_Pipe.items.indexOf(QString::fromUtf16(c.material))));
        model->cbb_PipeChange();
    }
    prompts = RecordedPrompts();
    EditByName(controls, QString::fromUtf16(c.edit)).text = QString::fromUtf16(c.text);
    model->MyCalcFuncMain();

    EXPECT_EQ(prompts.balloonHides, 1);
    if (!c.label) {
        EXPECT_TRUE(prompts.balloons.isEmpty());
        EXPECT_TRUE(controls.Memo_Result.startsWith(u"计算过程：\r\n暴雨强度公式："_s))
            << controls.Memo_Result.toStdString();
        return;
    }
    const QString edit = QString::fromUtf16(c.edit);
    const QString accepted = c.accepted ? u"，"_s + QString::fromUtf16(c.accepted) : QString();
    EXPECT_EQ(prompts.balloons, QStringList{u"出错："_s + QString::fromUtf16(c.label) +
                                            u"数值有误"_s + accepted + u"，请检查！"_s});
    EXPECT_EQ(prompts.balloonTargets, QStringList{edit});
    EXPECT_EQ(prompts.focused, QStringList{edit});
    EXPECT_EQ(controls.Memo_Result, u""_s);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputCheckTest,
    ::testing::Values(
        InputCase{"ZeroReturnPeriod", 1, nullptr, u"成都", u"EditRepeatYear", u"0", u"[重现期P]"},
        InputCase{"EmptyReturnPeriod", 3, nullptr, u"绵阳", u"EditRepeatYear", u"", u"[重现期P]"},
        InputCase{"NegativeReturnPeriod", 3, nullptr, u"绵阳", u"EditRepeatYear", u"-2",
                  u"[重现期P]", u"应在 0.1～1000 年之间"},
        InputCase{"ChengduOneYear", 1, nullptr, u"成都", u"EditRepeatYear", u"1", u"[重现期P]",
                  u"应大于 1 年、不超过 1000 年"},
        InputCase{"ChengduYearAndAHalf", 1, nullptr, u"成都", u"EditRepeatYear", u"1.5", nullptr},
        InputCase{"GuanghanBelowOne", 3, nullptr, u"广汉", u"EditRepeatYear", u"0.5", u"[重现期P]",
                  u"应大于 1 年、不超过 1000 年"},
        InputCase{"RunoffAboveOne", 3, nullptr, u"绵阳", u"EditRunoffCoefficient", u"1.2",
                  u"[综合径流系数ψ]", u"应在 0.01～1 之间"},
        InputCase{"AreaBeyondHundredSquareKilometres", 1, nullptr, u"绵阳", u"EditFlowArea", u"2e8",
                  u"[汇水面积F]", u"应在 0.01～100000000 m²之间"},
        InputCase{"TinyDitchRoughness", 3, u"矩形明沟", u"绵阳", u"EditGouCuCaoXiShu", u"0.0001",
                  u"[明沟粗糙系数]", u"应在 0.001～1 之间"},
        InputCase{"OneYearElsewhere", 1, nullptr, u"绵阳", u"EditRepeatYear", u"1", nullptr},
        InputCase{"TwoPoints", 1, nullptr, u"绵阳", u"EditFlowArea", u"1..2", u"[汇水面积F]"},
        InputCase{"EmptyDurationLabelFromCaption", 1, nullptr, u"绵阳", u"EditStormTime", u"",
                  u"[降雨历时t(分钟)]"},
        InputCase{"EmptyCollectionTimeInDetailMode", 4, nullptr, u"绵阳", u"EditStormTime", u"",
                  u"[地面集水t1(分钟)]"},
        InputCase{"ZeroDischargeSlope", 1, nullptr, u"绵阳", u"EditHengGuanPoDu", u"0",
                  u"[排出管坡度(‰)]"},
        InputCase{"ZeroDitchSlope", 3, u"矩形明沟", u"绵阳", u"EditHengGuanPoDu", u"0",
                  u"[沟渠坡度(‰)]"},
        InputCase{"ZeroSuspendedSlope", 2, nullptr, u"绵阳", u"EditXuanDiaoGuanPoDu", u"0",
                  u"[悬吊管坡度]"},
        InputCase{"FlowFactorNotReadOutdoors", 3, nullptr, u"绵阳", u"EditFlowK", u"0", nullptr},
        InputCase{"ZeroFlowFactor", 1, nullptr, u"绵阳", u"EditFlowK", u"0", u"[流量校正系数k]"},
        InputCase{"TrapezoidSideSlopeZero", 3, u"梯形明沟", u"绵阳", u"EditBianPoXiShu", u"0",
                  u"[边坡系数]"},
        InputCase{"RectangularHiddenSideSlopeZero", 3, u"矩形明沟", u"绵阳", u"EditBianPoXiShu",
                  u"0", u"[边坡系数]"},
        InputCase{"CoveredDitchWidth", 3, u"矩形暗沟", u"绵阳", u"EditGouKuan", u"0",
                  u"[暗沟宽度]"},
        InputCase{"OpenDitchWidth", 3, u"梯形明沟", u"绵阳", u"EditGouKuan", u"x", u"[明沟宽度]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalculationTest, RefusedTextLeavesTheFieldAndZeroIsStored) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    Start(u"北京"_s, u"北京"_s);
    model->AllData.A_汇水面积 = 123;
    double target = 7;
    EXPECT_FALSE(model->ValidateNumberInput(EditState{u"abc"_s}, u"EditFlowArea"_s, true,
                                            u"[汇水面积F]"_s, target));
    EXPECT_EQ(target, 7);
    EXPECT_FALSE(model->ValidateNumberInput(EditState{u" 0 "_s}, u"EditFlowArea"_s, true,
                                            u"[汇水面积F]"_s, target));
    EXPECT_EQ(target, 0);
    EXPECT_TRUE(model->ValidateNumberInput(EditState{u"0"_s}, u"EditFlowArea"_s, false,
                                           u"[汇水面积F]"_s, target));
}

TEST_F(CalculationTest, PingliangRefusesOneAndFourYears) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    Start(u"甘肃"_s, u"平凉"_s);
    model->RadioButton1Click(1);
    prompts = RecordedPrompts();
    controls.EditRepeatYear.text = u"4"_s;
    model->MyCalcFuncMain();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"出错：甘肃-平凉的重现期不能为1年或4年"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(controls.Memo_Result, u""_s);

    controls.EditRepeatYear.text = u"5"_s;
    model->MyCalcFuncMain();
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(controls.Memo_Result.contains(u"重现期 P = 5年"_s));
}

TEST_F(CalculationTest, WhileInitialisingOnlyTheDisplayIsCleared) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    Start(u"北京"_s, u"北京"_s);
    controls.Memo_Result = u"old"_s;
    controls.PanelFormula.caption = u"直接查表"_s;
    controls.LabelFormulaLeftVisible = false;
    model->Initialising = true;
    model->MyCalcFuncMain();
    EXPECT_EQ(controls.Memo_Result, u""_s);
    EXPECT_EQ(controls.PanelFormula.caption, u""_s);
    EXPECT_TRUE(controls.LabelFormulaLeftVisible);
    EXPECT_EQ(model->ReportText, u""_s);
    EXPECT_EQ(model->AllData.A_重现期, 0);
}

TEST_F(CalculationTest, WithoutASelectedFormulaNothingIsShown) {
    AddPlaceholderItem();
    controls.ComboBoxFormulaInCity.Select(0);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(1);
    EXPECT_EQ(controls.Memo_Result, u""_s);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(CalculationTest, MainFormulaFirstOverridesTheAutomaticChoice) {
    store.AddAutoCity(3, u"北京"_s, u"北京"_s, 5);
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s, 0x1111, u"P>100"_s);
    AddPlaceholderItem();
    Start(u"北京"_s, u"北京"_s);
    controls.chk_ShowMainFOnly.checked = true;
    model->RadioButton1Click(1);
    EXPECT_TRUE(controls.Memo_Result.contains(u"      暴雨强度 q = 508.663(L/S.ha)"_s));
    EXPECT_TRUE(controls.Memo_Result.contains(u"      适用条件：P>100\r\n"_s));

    controls.chk_ShowMainFOnly.checked = false;
    model->MyCalcFuncMain();
    EXPECT_EQ(controls.Memo_Result, u"计算过程：\r\n[按P-t自动选择]，没有找到合适的公式\r\n"_s);
}

TEST_F(CalculationTest, AnErrorShowsTheReportSoFarAndOneMessage) {
    TFormulaObject* f = AddFormula(u"(2011+X)"_s, u"0.811"_s, u"(8)"_s, u"(0.711)"_s);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(1);
    EXPECT_EQ(controls.Memo_Result, u"计算过程：\r\n区间变量计算：\r\n      167A = (2011+X) = "_s);
    ASSERT_EQ(prompts.messages.size(), 1);
    // The prefix is the window's, once.
    EXPECT_TRUE(prompts.messages[0].text.startsWith(u"出错："_s) &&
                !prompts.messages[0].text.startsWith(u"出错：出错："_s))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(f->a1, u"(2011+X)"_s); // the city's formula is never rewritten
}

TEST_F(CalculationTest, AFormulaWithoutUnitIsRefused) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s, 0x1101);
    Start(u"北京"_s, u"北京"_s);
    model->AllData.A_暴雨强度_LSha = 77;
    model->RadioButton1Click(1);
    EXPECT_EQ(controls.Memo_Result, u"计算过程：\r\n"_s);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"出错：暴雨强度公式没有指定单位，无法计算暴雨强度"_s);
    EXPECT_EQ(model->AllData.A_暴雨强度_LSha, 77);
}

TEST_F(CalculationTest, DetailModeFillsIntensityAndTotalFlowAndShowsNothing) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(4);
    TAllData& d = model->AllData;
    d.A_汇水面积 = 10000;
    d.A_综合径流系数 = 0.5;
    d.A_雨水流量_ls = -1;
    controls.EditRepeatYear.text = u"5"_s; // the default return period of new segments
    controls.EditStormTime.text = u"10"_s;
    model->MyCalcFuncMain();

    EXPECT_EQ(controls.Memo_Result, u""_s);
    EXPECT_TRUE(prompts.balloons.isEmpty());
    EXPECT_EQ(d.A_地面集水时间t1, 10);
    EXPECT_EQ(d.A_重现期, 5);
    EXPECT_EQ(d.A_降雨历时, 10); // t = t1, where the first segment starts
    EXPECT_EQ(d.A_流量校正系数, 1);
    EXPECT_NEAR(d.A_暴雨强度_LSha, 403.594, 0.0005); // 2011(1+0.811·lg5)/(10+8)^0.711
    EXPECT_NEAR(d.A_总雨水流量_ls, 0.5 * 403.594, 0.001);
    EXPECT_DOUBLE_EQ(d.A_总雨水流量_m3s, d.A_总雨水流量_ls / 1000);
    EXPECT_EQ(d.A_雨水流量_ls, -1); // no flow per pipe and no sizing
    EXPECT_EQ(model->ReportText, u"计算过程：\r\n"_s);
    EXPECT_TRUE(controls.Label_DetailFormulaNote.caption.isEmpty()); // one formula, no choice

    // The default return period is read as in the other modes.
    controls.EditRepeatYear.text = u"0"_s;
    d.A_暴雨强度_LSha = 0;
    model->MyCalcFuncMain();
    EXPECT_EQ(prompts.balloons, QStringList{u"出错：[重现期P]数值有误，请检查！"_s});
    EXPECT_EQ(prompts.balloonTargets, QStringList{u"EditRepeatYear"_s});
    EXPECT_EQ(d.A_暴雨强度_LSha, 0);
}

TEST_F(CalculationTest, DetailModeShowsTheFormulaChosenForTheDefaultPeriodAtT1) {
    store.AddAutoCity(3, u"北京"_s, u"北京"_s, 2);
    AddFormula(u"1558"_s, u"0.955"_s, u"5.551"_s, u"0.835"_s, 0x1111, u"T≥1|T≤5"_s);
    AddFormula(u"2719"_s, u"0.96"_s, u"11.591"_s, u"0.902"_s, 0x1111, u"T>5|T≤1440"_s);
    AddPlaceholderItem();
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(1); // t = 5 min: the short-duration formula
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, 0);
    EXPECT_TRUE(controls.Label_DetailFormulaNote.caption.isEmpty());

    model->RadioButton1Click(4); // t1 = 10 min, P = 3 years
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, 1);
    EXPECT_EQ(model->CurrentFormula, formulas[1].get());
    EXPECT_TRUE(controls.panelTexts.numerator.contains(u"2719"_s))
        << controls.panelTexts.numerator.toStdString();
    EXPECT_EQ(controls.Label_DetailFormulaNote.caption,
              u"室外详算的各管段按各自的重现期P和汇流时间t自动选择公式，上面显示的是P=3年、"
              "t=t1=10分钟时的选择"_s);

    controls.EditStormTime.text = u"4"_s;
    model->MyCalcFuncMain();
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, 0);

    // With 总公式优先 the segments use the formula picked, and nothing is chosen for them.
    controls.chk_ShowMainFOnly.checked = true;
    controls.ComboBoxFormulaInCity.Select(1);
    model->MyCalcFuncMain();
    EXPECT_EQ(model->CurrentFormula, formulas[1].get());
    EXPECT_TRUE(controls.Label_DetailFormulaNote.caption.isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(CalculationTest, DetailModeKeepsThePingliangRuleOnTheDefaultPeriod) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    Start(u"甘肃"_s, u"平凉"_s);
    model->RadioButton1Click(4);
    prompts = RecordedPrompts();
    controls.EditRepeatYear.text = u"1"_s;
    model->AllData.A_暴雨强度_LSha = 0;
    model->MyCalcFuncMain();
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(model->AllData.A_暴雨强度_LSha, 0);
}

} // namespace
