#include "calculation_fixture.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList kDitchKinds{u"矩形明沟"_s, u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s};

class ModesTest : public CalculationTest {
protected:
    void SetUp() override {
        AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
        Start(u"北京"_s, u"北京"_s);
    }
    void SelectMaterial(const QString& name) {
        controls.cbb_Pipe.Select(int(controls.cbb_Pipe.items.indexOf(name)));
        model->cbb_PipeChange();
    }
};

TEST_F(ModesTest, EachModeSetsItsDefaultsCaptionsAndMaterial) {
    const struct {
        int mode;
        const char16_t *p, *t, *psi, *slope, *material, *slopeCaption, *timeCaption, *pipeCaption;
        bool flowK, suspended, area, memo;
    } cases[] = {
        {1, u"5", u"5", u"1.00", u"10.0", u"PVC-U排水管", u"排出管坡度(‰)：", u"降雨历时t(分钟)：",
         u"管道材质：", true, false, true, true},
        {2, u"5", u"5", u"1.00", u"10.0", u"PVC-U排水管", u"排出管坡度(‰)：", u"降雨历时t(分钟)：",
         u"管道材质：", true, true, true, true},
        {3, u"3", u"20", u"0.65", u"5.0", u"HDPE双壁波纹管", u"坡度(‰)：", u"降雨历时t(分钟)：",
         u"管道材质：", false, false, true, true},
        {4, u"3", u"10", u"0.65", u"3.0", u"HDPE双壁波纹管", u"默认坡度(‰)：",
         u"地面集水t1(分钟)：", u"默认管道材质：", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        model->RadioButton1Click(c.mode);
        EXPECT_EQ(controls.CalcMode(), c.mode);
        EXPECT_EQ(controls.EditRepeatYear.text, QString::fromUtf16(c.p));
        EXPECT_EQ(controls.EditStormTime.text, QString::fromUtf16(c.t));
        EXPECT_EQ(controls.EditRunoffCoefficient.text, QString::fromUtf16(c.psi));
        EXPECT_EQ(controls.EditHengGuanPoDu.text, QString::fromUtf16(c.slope));
        EXPECT_EQ(controls.cbb_Pipe.SelectedText(), QString::fromUtf16(c.material));
        EXPECT_EQ(controls.btn_HengGuanPoDuCaption, QString::fromUtf16(c.slopeCaption));
        EXPECT_EQ(controls.btn_StormTimeCaption, QString::fromUtf16(c.timeCaption));
        EXPECT_EQ(controls.btn_PipeCaption, QString::fromUtf16(c.pipeCaption));
        EXPECT_EQ(controls.EditFlowK.visible, c.flowK);
        EXPECT_EQ(controls.EditXuanDiaoGuanPoDu.visible, c.suspended);
        EXPECT_EQ(controls.EditFlowArea.visible, c.area);
        EXPECT_EQ(controls.EditPipeNum.visible, c.area);
        EXPECT_EQ(controls.Memo_ResultVisible, c.memo);
        EXPECT_EQ(controls.Panel_CalcDetailVisible, !c.memo);
        EXPECT_EQ(controls.cbb_Pipe.items.mid(8), c.mode >= 3 ? kDitchKinds : QStringList());
        // Every switch ends in a calculation; the detailed mode shows none.
        EXPECT_EQ(controls.Memo_Result.isEmpty(), c.mode == 4);
    }
}

TEST_F(ModesTest, TypedValuesAreLostOnlyWhereTheModeHasADefault) {
    model->RadioButton1Click(2);
    EXPECT_EQ(controls.EditXuanDiaoGuanPoDu.text, u"10.0"_s);
    controls.EditXuanDiaoGuanPoDu.text = u"7"_s;
    controls.EditFlowK.text = u"1.2"_s;
    controls.EditGouCuCaoXiShu.text = u"0.02"_s;
    controls.EditPipeNum.text = u"3"_s;
    model->RadioButton1Click(1);
    EXPECT_FALSE(controls.EditXuanDiaoGuanPoDu.visible);
    EXPECT_EQ(controls.EditXuanDiaoGuanPoDu.text, u"7"_s);
    EXPECT_EQ(controls.EditFlowK.text, u"1.0"_s);
    model->RadioButton1Click(4);
    EXPECT_EQ(controls.EditGouCuCaoXiShu.text, u"0.02"_s);
    EXPECT_EQ(controls.EditPipeNum.text, u"1"_s); // from mode 1, mode 4 leaves it
    EXPECT_EQ(controls.EditGouKuan.text, u"0.40"_s);
    model->RadioButton1Click(3);
    EXPECT_EQ(controls.EditGouCuCaoXiShu.text, u"0.013"_s);
}

TEST_F(ModesTest, LeavingTheOutdoorModeRemovesTheDitchesAndTheirRows) {
    model->RadioButton1Click(3);
    SelectMaterial(u"梯形明沟"_s);
    EXPECT_TRUE(controls.EditBianPoXiShu.visible);
    model->RadioButton1Click(1);
    EXPECT_EQ(controls.cbb_Pipe.items.size(), 8);
    EXPECT_EQ(controls.cbb_Pipe.itemIndex, 3);
    EXPECT_FALSE(controls.EditGouKuan.visible);
    EXPECT_FALSE(controls.EditGouCuCaoXiShu.visible);
    EXPECT_FALSE(controls.EditBianPoXiShu.visible);
    EXPECT_TRUE(controls.chk_CalcByInner.visible);
    model->RadioButton1Click(3);
    model->RadioButton1Click(4);
    EXPECT_EQ(controls.cbb_Pipe.items.size(), 12); // never appended twice
}

TEST_F(ModesTest, MaterialDecidesTheDitchInputsAndCaptions) {
    const struct {
        int mode;
        const char16_t* material;
        bool ditchRows, sideSlope;
        const char16_t *slopeCaption, *countCaption;
    } cases[] = {
        {3, u"矩形明沟", true, false, u"沟渠坡度(‰)：", u"沟渠数量n："},
        {3, u"梯形暗沟", true, true, u"沟渠坡度(‰)：", u"沟渠数量n："},
        {3, u"PVC-U排水管", false, false, u"坡度(‰)：", u"管道数量n："},
        {4, u"梯形明沟", true, true, u"沟渠坡度(‰)：", u"管道数量n："},
        {4, u"矩形暗沟", true, false, u"沟渠坡度(‰)：", u"管道数量n："},
        {4, u"钢管", false, false, u"默认坡度(‰)：", u"管道数量n："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.material).toStdString());
        model->RadioButton1Click(c.mode);
        SelectMaterial(QString::fromUtf16(c.material));
        EXPECT_EQ(controls.EditGouKuan.visible, c.ditchRows);
        EXPECT_EQ(controls.EditGouCuCaoXiShu.visible, c.ditchRows);
        EXPECT_EQ(controls.EditBianPoXiShu.visible, c.sideSlope);
        EXPECT_EQ(controls.chk_CalcByInner.visible, !c.ditchRows);
        EXPECT_EQ(controls.btn_HengGuanPoDuCaption, QString::fromUtf16(c.slopeCaption));
        EXPECT_EQ(controls.btn_CalcAreaNumCaption, QString::fromUtf16(c.countCaption));
    }
}

TEST_F(ModesTest, RoofModesIgnoreTheMaterialChange) {
    model->RadioButton1Click(1);
    SelectMaterial(u"钢管"_s);
    EXPECT_EQ(controls.btn_HengGuanPoDuCaption, u"排出管坡度(‰)："_s);
    EXPECT_TRUE(controls.Memo_Result.contains(u"        管道材质 = 钢管\r\n"_s));
    // The test database has neither this material nor downpipes of its type.
    EXPECT_TRUE(controls.Memo_Result.endsWith(
        ReportLines({u"[立管计算]"_s, u"  × 雨水流量超出立管最大管径排水能力！！"_s,
                     u"  × 请增加管道数量或减少汇水面积"_s, u""_s, u"[排出管计算(充满度1.0)]"_s,
                     u"  × 雨水流量超出该管材最大管径排水能力！！"_s,
                     u"  × 请增加管道数量或减少汇水面积"_s, u""_s})));
}

TEST_F(CalculationTest, ShortCatalogueTakesItsLastPipeNotADitch) {
    AddFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    controls.cbb_Pipe.items = {u"PVC-U排水管"_s, u"HDPE双壁波纹管"_s};
    controls.cbb_Pipe.Select(0);
    Start(u"北京"_s, u"北京"_s);
    model->RadioButton1Click(3);
    EXPECT_EQ(controls.cbb_Pipe.SelectedText(), u"HDPE双壁波纹管"_s);
    model->RadioButton1Click(4);
    EXPECT_EQ(controls.cbb_Pipe.SelectedText(), u"HDPE双壁波纹管"_s);
    model->RadioButton1Click(1);
    EXPECT_EQ(controls.cbb_Pipe.SelectedText(), u"HDPE双壁波纹管"_s);
}

} // namespace
