/*
 * Sizes a rain pipe running full: from a flow it seeks either the diameter for a typed slope or
 * the slope for a chosen diameter. Open fills the controls and ends in cbb_PipeChange, which lists
 * the material's sizes and calculates; the button calculates alone. Calculate turns the flow into
 * m3/s and hands it to one of two searches, both of which take their series from UsablePipe. An
 * answer goes to the label, to result_ and into the control of the sought value, while Fail
 * empties the label and result_.
 */
#include "models/pipe_calc_model.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/hydraulics/pipe_selection.h"
#include "engine/hydraulics/unit_conversion.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBalloonMs = 5000;
constexpr double kFull = 1.0;
} // namespace

PipeCalcModel::PipeCalcModel(PipeSources sources, UserPrompts& prompts)
    : catalogue_(std::move(sources)), prompts_(prompts) {
    // Calculate picks the unit by position: 1 is m3/s, 2 is m3/h and the rest L/s, so this order
    // and its switch must change together.
    cbb_Flow.items = {u"L/s"_s, u"m3/s"_s, u"m3/h"_s};
    cbb_Flow.Select(0);
    cbb_Diameter.enabled = false;
}

void PipeCalcModel::Open(QStringList mainMaterials, int mainSelected, const QString& slopeText,
                         double flowPerPipe_ls) {
    ToggleDitchItems(mainMaterials, true);
    cbb_Pipe.items = mainMaterials;
    // The position is tested against the list left after the ditch kinds are gone: with four
    // materials left, position 5 becomes 0.
    cbb_Pipe.Select(mainSelected >= 0 && mainSelected < mainMaterials.size() ? mainSelected : 0);
    edt_PoDu.text = slopeText;
    cbb_Flow.Select(0);
    // The flow arrives in L/s, hence unit 0 above. The calculation reads this text back, so it
    // works with the rounded flow: 12.346 counts as 12.35.
    edt_Flow.text = FormatG(RoundDecimals(2, flowPerPipe_ls));
    rb_ByPoDuClick();
    cbb_PipeChange();
}

void PipeCalcModel::rb_ByPoDuClick() {
    const bool bySlope = rb_ByPoDu.checked;
    btn_PoDu.enabled = edt_PoDu.enabled = bySlope;
    btn_Diameter.enabled = cbb_Diameter.enabled = !bySlope;
}

void PipeCalcModel::cbb_PipeChange() {
    cbb_Diameter.items.clear();
    cbb_Diameter.itemIndex = -1;
    cbb_Diameter.text.clear();
    diameterValues_.clear();
    try {
        const PipeDescriptor pipe = catalogue_.Descriptor(cbb_Pipe.SelectedText());
        for (qsizetype i = 0; i < pipe.NominalDiameters.size(); ++i) {
            cbb_Diameter.items.append(pipe.Prefix + pipe.NominalDiameters[i].trimmed());
            // An unreadable size is kept as NaN so that both lists stay in step: 110, x, 160 give
            // 110, NaN, 160 and position 2 still means 160.
            diameterValues_.append(
                pipe.NominalAt(i).value_or(std::numeric_limits<double>::quiet_NaN()));
        }
    } catch (const RainError& e) {
        Fail(u"出错："_s + e.message(), u"错误"_s, MessageIcon::Error);
        return;
    }
    Calculate();
}

void PipeCalcModel::btn_CalcClick() {
    Calculate();
}

std::optional<double> PipeCalcModel::ReadNumber(const EditState& edit, const QString& controlName,
                                                const QString& fieldName) {
    const std::optional<double> value = ReadPositiveNumber(edit.text);
    if (!value && windowVisible_) {
        prompts_.FocusControl(controlName);
        prompts_.ShowBalloon(controlName, RefusedInputText(fieldName), kBalloonMs);
    }
    return value;
}

// A failed calculation takes the previous result off the screen: it belonged to other inputs.
void PipeCalcModel::Fail(const QString& text, const QString& caption, MessageIcon icon) {
    lbl_RealFlow.caption.clear();
    result_ = {};
    prompts_.ShowMessage(text, caption, icon);
}

void PipeCalcModel::Calculate() {
    if (IsCalcing)
        return;
    IsCalcing = true;
    // Clears the flag on the early returns and on an exception too; left set, it would turn later
    // calls away.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{IsCalcing};
    prompts_.HideBalloon();

    const auto given = ReadNumber(edt_Flow, u"edt_Flow"_s, u"[雨水流量]"_s);
    if (!given)
        return;
    // The typed flow fills one of the three and ConvertFlow the two left at 0: 36 m3/h becomes 10
    // L/s and 0.01 m3/s.
    double q_ls = 0, q_m3s = 0, q_m3h = 0;
    switch (cbb_Flow.itemIndex) {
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
    if (rb_ByPoDu.checked)
        CalculateBySlope(q_m3s);
    else
        CalculateByDiameter(q_m3s);
    // Comes last because both searches and Fail replace result_ whole, with a flow of 0.
    result_.flow_ls = q_ls;
}

std::optional<PipeDescriptor> PipeCalcModel::UsablePipe() {
    // A broken definition would otherwise read as a slope or size too small for the flow.
    const ::Result<PipeDescriptor> pipe =
        catalogue_.Current()->UsableSeries(cbb_Pipe.SelectedText(), chk_CalcByInner.checked);
    if (!pipe) {
        Fail(u"出错："_s + pipe.error().Text(), u"出错"_s, MessageIcon::Error);
        return std::nullopt;
    }
    return pipe.value();
}

void PipeCalcModel::CalculateBySlope(double flow_m3s) {
    const auto slope = ReadNumber(edt_PoDu, u"edt_PoDu"_s, u"[管道坡度]"_s);
    if (!slope)
        return;
    const auto pipe = UsablePipe();
    if (!pipe)
        return;
    PipeSizeResult size;
    if (!SelectPipeSize(*pipe, chk_CalcByInner.checked, flow_m3s, kFull, *slope, size)) {
        Fail(u"坡度太小，没有相应的管径，请增大坡度或选择其它管道材质"_s, u"出错"_s,
             MessageIcon::Error);
        return;
    }
    // Built as cbb_PipeChange builds its entries, since the size is found in the list by its text:
    // prefix dn and 160 give dn160.
    const QString diameter = size.prefix + FormatG(size.nominal_mm);
    cbb_Diameter.Select(int(cbb_Diameter.items.indexOf(diameter)));
    double c_ls = 0, c_m3s = size.capacity_m3s, c_m3h = 0;
    ConvertFlow(c_ls, c_m3s, c_m3h);
    lbl_RealFlow.caption = u"管径：%1；排水能力：%2L/s(%3m3/h)"_s.arg(
        diameter, FormatDecimals(2, c_ls), FormatDecimals(2, c_m3h));
    // Values go by the field order of PipeToolResult; the 0 is flow_ls, which Calculate fills in.
    result_ = {true, true, diameter, *slope, 0, c_ls, c_m3h, size.velocity_ms};
}

void PipeCalcModel::CalculateByDiameter(double flow_m3s) {
    // The size is the selected entry itself: a number read out of a missing entry would be 0,
    // and the slope search would then answer for the last size of the series.
    if (!cbb_Diameter.HasSelection()) {
        Fail(u"请先选择雨水管径"_s, u"提示"_s, MessageIcon::Information);
        return;
    }
    const double nominal = diameterValues_.value(cbb_Diameter.itemIndex);
    if (std::isnan(nominal)) {
        Fail(u"管径“"_s + cbb_Diameter.SelectedText() +
                 u"”的数值有误，请在“编辑管道参数”中检查该管材"_s,
             u"出错"_s, MessageIcon::Error);
        return;
    }
    const auto pipe = UsablePipe();
    if (!pipe)
        return;
    PipeSizeResult size;
    if (!FindPipeSlope(*pipe, chk_CalcByInner.checked, nominal, flow_m3s, kFull, size)) {
        Fail(u"管径太小，超出流速限制：金属管10m/s;非金属管5m/s"_s, u"出错"_s, MessageIcon::Error);
        return;
    }
    // The slope field is disabled in this mode; switching modes then starts from the slope found
    // here.
    edt_PoDu.text = FormatDecimals(2, size.slope_permille);
    double c_ls = 0, c_m3s = size.capacity_m3s, c_m3h = 0;
    ConvertFlow(c_ls, c_m3s, c_m3h);
    lbl_RealFlow.caption = u"坡度：%1‰；排水能力：%2L/s(%3m3/h)"_s.arg(
        FormatDecimals(2, size.slope_permille), FormatDecimals(2, c_ls), FormatDecimals(2, c_m3h));
    result_ = {true,  false,           cbb_Diameter.SelectedText(), size.slope_permille, 0, c_ls,
               c_m3h, size.velocity_ms};
}
