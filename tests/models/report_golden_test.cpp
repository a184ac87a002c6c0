// Complete reports, compared byte for byte. The numbers were worked by hand from the formula
// q = 2011(1+0.811·lgP)/(t+8)^0.711 (L/(s·ha)) and Manning's formula:
//   P 5, t 5:  q = 2011·(1+0.811·0.69897)/13^0.711 = 3150.96/6.1946 ≈ 508.663, i = q·0.36 ≈ 183
//   mm/h P 3, t 20: q = 2011·(1+0.811·0.47712)/28^0.711 = 2789.15/10.689 ≈ 260.941, i ≈ 94 mm/h
// Full circular pipe: v = (D/4)^(2/3)·√(S/1000)/n, Q = π/4·D²·v.
// The report columns are padded to 145 px (220 px in the table block) at 6 px per narrow and
// 12 px per wide character.
#include "calculation_fixture.h"

using namespace Qt::StringLiterals;

namespace {

class ReportGoldenTest : public CalculationTest {
protected:
    void SetUpBeijing() {
        TFormulaObject* f = AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
        f->A_source = u"北京市暴雨强度公式"_s;
        f->A_Area = u"北京市区"_s;
        Start(u"北京"_s, u"北京"_s);
    }
};

TEST_F(ReportGoldenTest, RoofSingleDrainPlasticWithVerticalPipe) {
    SetUpBeijing();
    // The mode's defaults: P 5, t 5, F 500, ψ 1, k 1, 10 ‰, one pipe, PVC-U by inner diameter.
    // Q = 508.663·500/10000 ≈ 25.43 L/s; downpipe dn160×4.0 carries 35.5 L/s.
    // Discharge pipe: inner 152 mm gives 20.52 L/s, too little; inner 190.2 mm:
    // R = 0.04755 m, v = 0.13116·0.1/0.01 ≈ 1.31 m/s, Q = 0.028413·1.3116 ≈ 37.29 L/s.
    model->RadioButton1Click(1);
    EXPECT_EQ(controls.Memo_Result,
              ReportLines({u"计算过程："_s,
                           u"暴雨强度公式："_s,
                           u"      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                           u"      公式出处：北京市暴雨强度公式"_s,
                           u"      适用地区：北京市区"_s,
                           u"其中："_s,
                           u"        重现期 P = 5年            降雨历时 t = 5分钟"_s,
                           u"        汇水面积 F = 500m2    综合径流系数ψ = 1 "_s,
                           u"        坡度 = 10‰          管道数量 n = 1"_s,
                           u"        按内径计算 = 是"_s,
                           u"        管道材质 = PVC-U排水管"_s,
                           u"        流量校正系数 k = 1"_s,
                           u""_s,
                           u"[流量计算]"_s,
                           u"      暴雨强度 q = 508.663(L/S.ha) = 183(mm/H)"_s,
                           u"      总雨水流量Q = K*ψ*q*F/10000"_s,
                           u"      = 1*1*508.663*500/10000 = 25.43(L/s)"_s,
                           u"      单雨水管(沟)流量 = Q/n = 25.43/1 = 25.43(L/s)"_s,
                           u""_s,
                           u"[立管计算]"_s,
                           u"  最小管径 = dn160×4.0   排水能力 = 35.5(L/s)"_s,
                           u""_s,
                           u"[排出管计算(充满度1.0)]"_s,
                           u"  最小管径 = dn200       排水能力 = 37.29(L/s)    流速 = 1.31(m/s)"_s,
                           u""_s}));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(model->AllData.A_横管计算管径, 190.2);
    EXPECT_EQ(model->AllData.A_立管管径, u"dn160×4.0"_s);
}

TEST_F(ReportGoldenTest, RoofSeveralDrainsWithSuspendedPipe) {
    SetUpBeijing();
    model->RadioButton1Click(2);
    controls.EditFlowArea.text = u"1000"_s;
    controls.EditRunoffCoefficient.text = u"0.9"_s;
    controls.EditFlowK.text = u"1.5"_s;
    controls.EditPipeNum.text = u"2"_s;
    controls.EditXuanDiaoGuanPoDu.text = u"5"_s;
    controls.chk_CalcByInner.checked = false;
    model->MyCalcFuncMain();
    // Q = 1.5·0.9·508.663·1000/10000 ≈ 68.67 L/s, 34.33 L/s per pipe.
    // Suspended, fill 0.8 at 5 ‰, nominal diameters: dn200 carries 29.5 L/s, dn250 (θ = 4.4286,
    // A = 0.04210 m², R = 0.0760 m) v ≈ 1.27 m/s, Q ≈ 53.43 L/s.
    // Discharge, full at 10 ‰: dn200, R = 0.05 m, v = 0.13572·0.1/0.01 ≈ 1.36 m/s, Q ≈ 42.64 L/s.
    EXPECT_EQ(controls.Memo_Result,
              ReportLines({u"计算过程："_s,
                           u"暴雨强度公式："_s,
                           u"      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                           u"      公式出处：北京市暴雨强度公式"_s,
                           u"      适用地区：北京市区"_s,
                           u"其中："_s,
                           u"        重现期 P = 5年            降雨历时 t = 5分钟"_s,
                           u"        汇水面积 F = 1000m2    综合径流系数ψ = 0.9 "_s,
                           u"        坡度 = 10‰          管道数量 n = 2"_s,
                           u"        按内径计算 = 否"_s,
                           u"        管道材质 = PVC-U排水管"_s,
                           u"        流量校正系数 k = 1.5"_s,
                           u"      悬吊管坡度 = 5‰"_s,
                           u""_s,
                           u"[流量计算]"_s,
                           u"      暴雨强度 q = 508.663(L/S.ha) = 183(mm/H)"_s,
                           u"      总雨水流量Q = K*ψ*q*F/10000"_s,
                           u"      = 1.5*0.9*508.663*1000/10000 = 68.67(L/s)"_s,
                           u"      单雨水管(沟)流量 = Q/n = 68.67/2 = 34.33(L/s)"_s,
                           u""_s,
                           u"[悬吊管计算(充满度0.8)]"_s,
                           u"  最小管径 = dn250       排水能力 = 53.43(L/s)    流速 = 1.27(m/s)"_s,
                           u""_s,
                           u"[立管计算]"_s,
                           u"  最小管径 = dn160×4.0   排水能力 = 35.5(L/s)"_s,
                           u""_s,
                           u"[排出管计算(充满度1.0)]"_s,
                           u"  最小管径 = dn200       排水能力 = 42.64(L/s)    流速 = 1.36(m/s)"_s,
                           u""_s}));
}

TEST_F(ReportGoldenTest, OutdoorPipe) {
    SetUpBeijing();
    model->RadioButton1Click(3);
    controls.EditFlowArea.text = u"20000"_s;
    model->MyCalcFuncMain();
    // Q = 0.65·260.941·20000/10000 ≈ 339.22 L/s. Full at 5 ‰, n 0.01: DN400 carries 191.4 L/s;
    // DN500: R = 0.125 m, v = 0.25·0.070711/0.01 ≈ 1.77 m/s, Q = 0.19635·1.7678 ≈ 347.1 L/s.
    EXPECT_EQ(controls.Memo_Result,
              ReportLines({u"计算过程："_s,
                           u"暴雨强度公式："_s,
                           u"      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                           u"      公式出处：北京市暴雨强度公式"_s,
                           u"      适用地区：北京市区"_s,
                           u"其中："_s,
                           u"        重现期 P = 3年            降雨历时 t = 20分钟"_s,
                           u"        汇水面积 F = 20000m2    综合径流系数ψ = 0.65 "_s,
                           u"        坡度 = 5‰          管道数量 n = 1"_s,
                           u"        按内径计算 = 是"_s,
                           u"        管道材质 = HDPE双壁波纹管"_s,
                           u"        流量校正系数 k = 1"_s,
                           u""_s,
                           u"[流量计算]"_s,
                           u"      暴雨强度 q = 260.941(L/S.ha) = 94(mm/H)"_s,
                           u"      总雨水流量Q = K*ψ*q*F/10000"_s,
                           u"      = 1*0.65*260.941*20000/10000 = 339.22(L/s)"_s,
                           u"      单雨水管(沟)流量 = Q/n = 339.22/1 = 339.22(L/s)"_s,
                           u""_s,
                           u"[管道计算(充满度1.0)]"_s,
                           u"  最小管径 = DN500       排水能力 = 347.1(L/s)    流速 = 1.77(m/s)"_s,
                           u""_s}));
}

// The lines above the ditch block are those of the outdoor pipe apart from the input block.
QString OutdoorDitchFlowLines() {
    return ReportLines({u""_s, u"[流量计算]"_s, u"      暴雨强度 q = 260.941(L/S.ha) = 94(mm/H)"_s,
                        u"      总雨水流量Q = K*ψ*q*F/10000"_s,
                        u"      = 1*0.65*260.941*20000/10000 = 339.22(L/s)"_s,
                        u"      单雨水管(沟)流量 = Q/n = 339.22/1 = 339.22(L/s)"_s, u""_s});
}

QString OutdoorDitchHead() {
    return ReportLines({u"计算过程："_s, u"暴雨强度公式："_s,
                        u"      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                        u"      公式出处：北京市暴雨强度公式"_s, u"      适用地区：北京市区"_s});
}

TEST_F(ReportGoldenTest, OutdoorOpenTrapezoidalDitch) {
    SetUpBeijing();
    model->RadioButton1Click(3);
    controls.cbb_Pipe.Select(int(controls.cbb_Pipe.items.indexOf(u"梯形明沟"_s)));
    controls.EditFlowArea.text = u"20000"_s;
    controls.EditBianPoXiShu.text = u"1.5"_s;
    model->cbb_PipeChange();
    // b 0.4 m, m 1.5, n 0.013, I 0.005, open: at h = 0.268 m A = 0.2149 m², P = 1.3663 m,
    // R = 0.1573 m, v = 0.2914·0.070711/0.013 ≈ 1.59 m/s, Q ≈ 340.69 L/s ≥ 339.22 (0.267 m: 338.1).
    EXPECT_EQ(
        controls.Memo_Result,
        OutdoorDitchHead() +
            ReportLines({u"其中："_s,
                         u"        重现期 P = 3年                  降雨历时 t = 20分钟"_s,
                         u"        汇水面积 F = 20000m2          综合径流系数ψ = 0.65 "_s,
                         u"        沟渠坡度 = 5‰                沟渠数量 n = 1"_s,
                         u"        管道材质 = 梯形明沟          沟渠宽度 = 0.4m"_s,
                         u"        粗糙系数 = 0.013              边坡系数 = 1.5"_s}) +
            OutdoorDitchFlowLines() +
            ReportLines({u"[明沟计算]"_s, u"    明沟水深 = 0.268(m)      排水能力 = 340.69(L/s)"_s,
                         u"    流速 = 1.59(m/s)"_s, u""_s}));
    EXPECT_EQ(model->AllData.A_明沟边坡系数, 1.5);
}

TEST_F(ReportGoldenTest, OutdoorCoveredRectangularDitch) {
    SetUpBeijing();
    model->RadioButton1Click(3);
    controls.cbb_Pipe.Select(int(controls.cbb_Pipe.items.indexOf(u"矩形暗沟"_s)));
    controls.EditFlowArea.text = u"20000"_s;
    model->cbb_PipeChange();
    // Side slope 0 whatever the hidden edit holds; the cover is wetted: P = 2h + 2b.
    // h = 0.633 m: A = 0.2532 m², P = 2.066 m, R = 0.12256 m, v ≈ 1.34 m/s, Q ≈ 339.8 L/s.
    EXPECT_EQ(controls.Memo_Result,
              OutdoorDitchHead() +
                  ReportLines({u"其中："_s,
                               u"        重现期 P = 3年                  降雨历时 t = 20分钟"_s,
                               u"        汇水面积 F = 20000m2          综合径流系数ψ = 0.65 "_s,
                               u"        沟渠坡度 = 5‰                沟渠数量 n = 1"_s,
                               u"        管道材质 = 矩形暗沟          沟渠宽度 = 0.4m"_s,
                               u"        粗糙系数 = 0.013"_s}) +
                  OutdoorDitchFlowLines() +
                  ReportLines({u"[暗沟计算(充满度1.0)]"_s,
                               u"    暗沟深度 = 0.633(m)      排水能力 = 339.8(L/s)"_s,
                               u"    流速 = 1.34(m/s)"_s, u""_s}));
    EXPECT_EQ(model->AllData.A_明沟边坡系数, 0);
}

TEST_F(ReportGoldenTest, NothingCarriesTheFlow) {
    SetUpBeijing();
    model->RadioButton1Click(2);
    controls.cbb_Pipe.Select(0); // cast iron up to DN150, downpipes up to 9.5 L/s
    controls.EditFlowArea.text = u"5000"_s;
    model->MyCalcFuncMain();
    // Q = 508.663·5000/10000 ≈ 254.33 L/s; DN150 full at 10 ‰ carries only 15.2 L/s.
    // The suspended pipe's line ends in one "！", the other two in two.
    EXPECT_EQ(controls.Memo_Result,
              ReportLines({u"计算过程："_s,
                           u"暴雨强度公式："_s,
                           u"      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
                           u"      公式出处：北京市暴雨强度公式"_s,
                           u"      适用地区：北京市区"_s,
                           u"其中："_s,
                           u"        重现期 P = 5年            降雨历时 t = 5分钟"_s,
                           u"        汇水面积 F = 5000m2    综合径流系数ψ = 1 "_s,
                           u"        坡度 = 10‰          管道数量 n = 1"_s,
                           u"        按内径计算 = 是"_s,
                           u"        管道材质 = 机制排水铸铁管"_s,
                           u"        流量校正系数 k = 1"_s,
                           u"      悬吊管坡度 = 10‰"_s,
                           u""_s,
                           u"[流量计算]"_s,
                           u"      暴雨强度 q = 508.663(L/S.ha) = 183(mm/H)"_s,
                           u"      总雨水流量Q = K*ψ*q*F/10000"_s,
                           u"      = 1*1*508.663*5000/10000 = 254.33(L/s)"_s,
                           u"      单雨水管(沟)流量 = Q/n = 254.33/1 = 254.33(L/s)"_s,
                           u""_s,
                           u"[悬吊管计算(充满度0.8)]"_s,
                           u"  × 雨水流量超出该管材最大管径排水能力！"_s,
                           u"  × 请增加管道数量或减少汇水面积"_s,
                           u""_s,
                           u"[立管计算]"_s,
                           u"  × 雨水流量超出立管最大管径排水能力！！"_s,
                           u"  × 请增加管道数量或减少汇水面积"_s,
                           u""_s,
                           u"[排出管计算(充满度1.0)]"_s,
                           u"  × 雨水流量超出该管材最大管径排水能力！！"_s,
                           u"  × 请增加管道数量或减少汇水面积"_s,
                           u""_s}));
    const TAllData& d = model->AllData;
    EXPECT_FALSE(d.A_横管状态);
    EXPECT_FALSE(d.A_悬吊管状态);
    EXPECT_EQ(d.A_横管管径, 150); // the last size tried stays in the record
    EXPECT_EQ(d.A_立管管径, u""_s);
    EXPECT_EQ(d.A_立管排水能力_ls, 0);
}

// A tabulated intensity: 1.5 mm/min, 90 mm/h and 250 L/(s·ha) are all q = 250 L/(s·ha).
// P 2.9 and t 10.5 look up the row of 2 years and 10 minutes; the report names 2.9 and 10.5.
// Q = 1·0.65·250·500/10000 = 8.125 → 8.13 L/s.
class TableLookupTest : public CalculationTest, public ::testing::WithParamInterface<int> {};

TEST_P(TableLookupTest, ReportsTheTabulatedIntensity) {
    const int type = GetParam();
    const double value = type == 0x10 ? 250 : type == 0x20 ? 1.5 : 90;
    store.AddAutoCity(11, u"广东"_s, u"深圳"_s, 3);
    store.AddSubStorm(11, 2, 10, type, value);
    store.AddSubStorm(11, 3, 10, 0x10, 999); // a neighbour that truncation must not reach
    TFormulaObject* first = AddFormula(u"1"_s, u"0"_s, u"0"_s, u"0"_s);
    first->A_source = u"深圳市暴雨强度表"_s;
    first->A_Area = u"西部流域"_s;
    AddPlaceholderItem();
    Start(u"广东"_s, u"深圳"_s);
    model->RadioButton1Click(3);
    controls.EditRepeatYear.text = u"2.9"_s;
    controls.EditStormTime.text = u"10.5"_s;
    model->MyCalcFuncMain();

    EXPECT_EQ(
        controls.Memo_Result,
        ReportLines({u"计算过程："_s, u"依据重现期P=2.9年，降雨历时t=10.5分钟进行数据库查询……"_s,
                     u"在数据库中查询到广东-深圳暴雨强度：250 (L/s.ha)"_s,
                     u"数据出处：深圳市暴雨强度表"_s, u"适用地区：西部流域"_s, u"其中："_s,
                     u"      重现期         P = 2.9年         降雨历时 t = 10.5分钟"_s,
                     u"      流量校正系数k = 1              汇水面积 F = 500m2 "_s,
                     u"      综合径流系数ψ = 0.65 "_s, u"计算 ： "_s,
                     u"      暴雨强度q = 250(L/S.ha)"_s, u"      雨水流量Q = K*ψ*q*F/10000"_s,
                     u"      =1*0.65*250*500/10000"_s, u"      =8.13(L/s)"_s}));
    EXPECT_DOUBLE_EQ(model->AllData.A_暴雨强度_LSha, 250);
    EXPECT_DOUBLE_EQ(model->AllData.A_总雨水流量_ls, 8.125);
    EXPECT_EQ(controls.ComboBoxFormulaInCity.SelectedText(), u"直接查表"_s);
    EXPECT_EQ(controls.PanelFormula.caption, u"q = 250 (L/s.ha)"_s);
    EXPECT_FALSE(controls.LabelFormulaLeftVisible);
    EXPECT_FALSE(controls.PanelMidVisible);
    EXPECT_EQ(model->CurrentFormula, first);
}

INSTANTIATE_TEST_SUITE_P(Units, TableLookupTest, ::testing::Values(0x10, 0x20, 0x30));

} // namespace
