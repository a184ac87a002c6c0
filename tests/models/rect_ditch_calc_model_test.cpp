#include "models/rect_ditch_calc_model.h"

#include "support/recorded_prompts.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct DitchCase {
    const char* name;
    const char16_t* kind;
    bool byDepth;
    const char16_t* flow;     // known flow only
    int flowUnit;             // 0 L/s, 1 m3/s, 2 m3/h
    const char16_t* expected; // the result line
};

// Hand checks of the first two: b 0.40, h 0.20, n 0.013, i 0.005. Rectangle: A 0.08 m², P 0.8 m,
// R 0.1 m, v = R^(2/3)·√i / n = 0.2154·0.07071/0.013 = 1.172 m/s, Q = 93.75 L/s. Trapezoid m 2:
// A = (0.4+2·0.2)·0.2 = 0.16 m², P = 0.4+2·0.2·√5 = 1.2944 m, R = 0.1236 m, v = 1.350 m/s,
// Q = 215.95 L/s. The covered rectangle wets its cover too: P 1.2 m, R 0.0667 m, v 0.894 m/s.
const DitchCase kCases[] = {
    {"open_rectangle", u"矩形明沟", true, u"", 0, u"流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"},
    {"open_trapezoid", u"梯形明沟", true, u"", 0, u"流量：215.95 L/s (777.43 m3/h) 流速：1.35 m/s"},
    {"covered_rectangle", u"矩形暗沟", true, u"", 0,
     u"流量：71.54 L/s (257.56 m3/h) 流速：0.89 m/s"},
    {"depth_for_10_ls", u"矩形明沟", false, u"10", 0, u"有效水深：0.043 m  流速：0.59 m/s"},
    {"depth_for_0_01_m3s", u"矩形明沟", false, u"0.01", 1, u"有效水深：0.043 m  流速：0.59 m/s"},
    {"depth_for_36_m3h", u"矩形明沟", false, u"36", 2, u"有效水深：0.043 m  流速：0.59 m/s"},
};

class DitchToolTest : public ::testing::TestWithParam<DitchCase> {};

TEST_P(DitchToolTest, ResultLine) {
    const DitchCase& c = GetParam();
    RecordedPrompts prompts;
    RectDitchCalcModel model(prompts);
    model.FormCreate();
    model.cbb_GouStyleList.Select(
        int(model.cbb_GouStyleList.items.indexOf(QString::fromUtf16(c.kind))));
    model.cbb_GouStyleListChange();
    model.rb_ByShuiShen.checked = c.byDepth;
    model.rb_ByLiuLiang.checked = !c.byDepth;
    model.rb_ByShuiShenClick();
    model.edt_LiuLiang.text = QString::fromUtf16(c.flow);
    model.cbb_LiuLiang.Select(c.flowUnit);
    model.btn_CalcClick();
    EXPECT_EQ(model.lbl_Result.caption, QString::fromUtf16(c.expected));
    EXPECT_TRUE(prompts.balloons.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DitchToolTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DitchTool, CreationCalculatesTheDefaultsAndShowsSideSlopeOnlyForTrapezoids) {
    RecordedPrompts prompts;
    RectDitchCalcModel model(prompts);
    model.FormCreate();
    EXPECT_EQ(model.cbb_GouStyleList.SelectedText(), u"矩形明沟"_s);
    EXPECT_EQ(model.lbl_Result.caption, u"流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"_s);
    EXPECT_FALSE(model.edt_BianPoXiShu.visible);
    EXPECT_FALSE(model.edt_LiuLiang.enabled);
    model.cbb_GouStyleList.Select(3);
    model.cbb_GouStyleListChange();
    EXPECT_TRUE(model.edt_BianPoXiShu.visible && model.btn_BianPoXiShu.visible);
    model.rb_ByShuiShen.checked = false;
    model.rb_ByLiuLiang.checked = true;
    model.rb_ByShuiShenClick();
    EXPECT_TRUE(model.edt_LiuLiang.enabled && model.cbb_LiuLiang.enabled);
    EXPECT_FALSE(model.edt_ShuiShen.enabled || model.lbl_ShuiShen.enabled);
}

TEST(DitchTool, RefusedInputsPointAtTheirEditAndKeepTheLine) {
    struct Refusal {
        EditState RectDitchCalcModel::*edit;
        const char16_t* text;
        const char16_t* control;
        const char16_t* message;
    };
    const Refusal refusals[] = {
        {&RectDitchCalcModel::edt_GouKuan, u"", u"edt_GouKuan", u"出错：[沟宽]数值有误，请检查！"},
        {&RectDitchCalcModel::edt_CuCaoXiShu, u"0", u"edt_CuCaoXiShu",
         u"出错：[粗糙系数]数值有误，请检查！"},
        {&RectDitchCalcModel::edt_ShuiLiPoJiang, u"1.2.3", u"edt_ShuiLiPoJiang",
         u"出错：[水力坡降]数值有误，请检查！"},
        // The general check comes before the special side-slope message.
        {&RectDitchCalcModel::edt_BianPoXiShu, u"0", u"edt_BianPoXiShu",
         u"出错：[边坡系数]数值有误，请检查！"},
        {&RectDitchCalcModel::edt_BianPoXiShu, u"1e-13", u"edt_BianPoXiShu",
         u"出错：梯形边坡系数不能为0,数值有误，请检查！"},
        {&RectDitchCalcModel::edt_ShuiShen, u"-0.2", u"edt_ShuiShen",
         u"出错：[沟深]数值有误，请检查！"},
    };
    for (const Refusal& r : refusals) {
        RecordedPrompts prompts;
        RectDitchCalcModel model(prompts);
        model.FormCreate();
        model.cbb_GouStyleList.Select(1); // trapezoid, so the side slope is read
        model.cbb_GouStyleListChange();
        (model.*r.edit).text = QString::fromUtf16(r.text);
        model.btn_CalcClick();
        ASSERT_EQ(prompts.balloons.size(), 1) << QString::fromUtf16(r.control).toStdString();
        EXPECT_EQ(prompts.balloons.first(), QString::fromUtf16(r.message));
        EXPECT_EQ(prompts.balloonTargets.first(), QString::fromUtf16(r.control));
        EXPECT_EQ(model.lbl_Result.caption, u"流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"_s);
    }
}

TEST(DitchTool, AnEnormousFlowGivesUpAbove1000m) {
    RecordedPrompts prompts;
    RectDitchCalcModel model(prompts);
    model.FormCreate();
    model.rb_ByShuiShen.checked = false;
    model.rb_ByLiuLiang.checked = true;
    model.edt_LiuLiang.text = u"1e12"_s;
    model.edt_ShuiLiPoJiang.text = u"0.000001"_s;
    model.btn_CalcClick();
    EXPECT_EQ(model.lbl_Result.caption, u"有效水深大于1000m，取消计算"_s);
    EXPECT_FALSE(model.Result().found);
}

TEST(DitchTool, NumberEditsLetThroughDigitsPointAndBackspaceOnly) {
    for (QChar c : u"0123456789.\b"_s)
        EXPECT_TRUE(AcceptsNumberKey(c));
    for (QChar c : u"-+eE, a"_s)
        EXPECT_FALSE(AcceptsNumberKey(c));
}

} // namespace
