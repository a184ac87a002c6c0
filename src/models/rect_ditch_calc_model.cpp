/*
 * Works out the flow of a rectangular or trapezoid ditch in one of two directions: flow and
 * velocity from a typed depth, or depth and velocity from a typed flow. FormCreate lists the ditch
 * kinds, shows or hides the side slope and calculates at once; later the button does. Calculate
 * reads width, roughness and gradient, then the side slope for a trapezoid, and stops at the first
 * refused input. rb_ByShuiShen picks the direction, and the answer goes to lbl_Result and result_.
 */
#include "models/rect_ditch_calc_model.h"

#include "common/user_prompts.h"
#include "common/decimal_rounding.h"
#include "engine/hydraulics/ditch_depth.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/hydraulics/section_flow.h"
#include "engine/hydraulics/unit_conversion.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBalloonMs = 5000;
}

RectDitchCalcModel::RectDitchCalcModel(UserPrompts& prompts) : prompts_(prompts) {
    // These positions are what the switch in Calculate goes by: 1 is m3/s, 2 is m3/h, otherwise
    // L/s.
    cbb_LiuLiang.items = {u"L/s"_s, u"m3/s"_s, u"m3/h"_s};
    cbb_LiuLiang.Select(0);
    cbb_LiuLiang.enabled = false;
}

void RectDitchCalcModel::FormCreate() {
    cbb_GouStyleList.items = DitchKinds();
    cbb_GouStyleList.Select(0);
    cbb_GouStyleListChange();
    Calculate();
}

void RectDitchCalcModel::cbb_GouStyleListChange() {
    const bool trapezoid = !IsRectangularDitch(cbb_GouStyleList.SelectedText());
    // Hiding leaves the typed side slope as it is, so it is back when a trapezoid kind is chosen
    // again.
    btn_BianPoXiShu.visible = trapezoid;
    edt_BianPoXiShu.visible = trapezoid;
}

void RectDitchCalcModel::rb_ByShuiShenClick() {
    const bool byDepth = rb_ByShuiShen.checked;
    btn_ShuiShen.enabled = edt_ShuiShen.enabled = lbl_ShuiShen.enabled = byDepth;
    btn_LiuLiang.enabled = edt_LiuLiang.enabled = cbb_LiuLiang.enabled = !byDepth;
}

void RectDitchCalcModel::btn_CalcClick() {
    Calculate();
}

void RectDitchCalcModel::Refuse(const QString& controlName, const QString& text) {
    prompts_.FocusControl(controlName);
    prompts_.ShowBalloon(controlName, text, kBalloonMs);
}

std::optional<double> RectDitchCalcModel::ReadNumber(const EditState& edit,
                                                     const QString& controlName,
                                                     const QString& fieldName) {
    const std::optional<double> value = ReadPositiveNumber(edit.text);
    if (!value)
        Refuse(controlName, RefusedInputText(fieldName));
    return value;
}

void RectDitchCalcModel::Calculate() {
    if (IsCalcing)
        return;
    IsCalcing = true;
    // Releases the flag on the many early returns too, so that the next click is not ignored.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{IsCalcing};
    prompts_.HideBalloon();

    const QString kind = cbb_GouStyleList.SelectedText();
    const auto width = ReadNumber(edt_GouKuan, u"edt_GouKuan"_s, u"[沟宽]"_s);
    if (!width)
        return;
    const auto roughness = ReadNumber(edt_CuCaoXiShu, u"edt_CuCaoXiShu"_s, u"[粗糙系数]"_s);
    if (!roughness)
        return;
    const auto gradient = ReadNumber(edt_ShuiLiPoJiang, u"edt_ShuiLiPoJiang"_s, u"[水力坡降]"_s);
    if (!gradient)
        return;
    // Stays 0, meaning vertical walls, for a kind that is not a trapezoid.
    double sideSlope = 0;
    if (IsTrapezoidDitch(kind)) {
        const auto m = ReadNumber(edt_BianPoXiShu, u"edt_BianPoXiShu"_s, u"[边坡系数]"_s);
        if (!m)
            return;
        // A side slope this near 0 would make the trapezoid a rectangle, so 1e-13 is refused like
        // 0.
        if (std::abs(*m) < 1e-12) {
            Refuse(u"edt_BianPoXiShu"_s, RefusedInputText(u"梯形边坡系数不能为0,"_s));
            return;
        }
        sideSlope = *m;
    }
    const bool open = IsOpenDitch(kind);

    // Filled apart from result_, so that a refused input below leaves no half-written one.
    DitchToolResult result;
    if (rb_ByShuiShen.checked) {
        const auto depth = ReadNumber(edt_ShuiShen, u"edt_ShuiShen"_s, u"[沟深]"_s);
        if (!depth)
            return;
        SectionFlow flow;
        if (!DitchSectionFlow(*width, *depth, *roughness, *gradient, sideSlope, open, flow)) {
            prompts_.ShowMessage(u"出错：无法计算该断面的流量"_s, u"错误"_s, MessageIcon::Error);
            lbl_Result.caption.clear();
            result_ = {};
            return;
        }
        // The section gives m3/s and ConvertFlow the rest: 0.25 m3/s becomes 250 L/s and 900 m3/h.
        double q_ls = 0, q_m3s = flow.flow_m3s, q_m3h = 0;
        ConvertFlow(q_ls, q_m3s, q_m3h);
        result = {true, true, true, *depth, q_ls, q_m3h, flow.velocity_ms};
        lbl_Result.caption = u"流量：%1 L/s (%2 m3/h) 流速：%3 m/s"_s.arg(
            FormatDecimals(2, q_ls), FormatDecimals(2, q_m3h), FormatDecimals(2, flow.velocity_ms));
    } else {
        const auto given = ReadNumber(edt_LiuLiang, u"edt_LiuLiang"_s, u"[流量]"_s);
        if (!given)
            return;
        double q_ls = 0, q_m3s = 0, q_m3h = 0;
        switch (cbb_LiuLiang.itemIndex) {
        case 1:
            q_m3s = *given;
            break;
        case 2:
            q_m3h = *given;
            break;
        default:
            q_ls = *given;
            break;
        }
        ConvertFlow(q_ls, q_m3s, q_m3h);
        double depth = 0, velocity = 0, capacity_ls = 0;
        // The search takes L/s, whichever unit was typed, so it must follow ConvertFlow. Finding
        // no depth is an answer too: the result keeps the flow with found false and the label says
        // so, without a message box.
        const bool found = DitchDepthForFlow(q_ls, *width, *roughness, *gradient, sideSlope, open,
                                             depth, velocity, capacity_ls);
        result = {true, false, found, depth, q_ls, q_m3h, velocity};
        lbl_Result.caption = found ? u"有效水深：%1 m  流速：%2 m/s"_s.arg(
                                         FormatDecimals(3, depth), FormatDecimals(2, velocity))
                                   : u"有效水深大于1000m，取消计算"_s;
    }
    result_ = result;
}
