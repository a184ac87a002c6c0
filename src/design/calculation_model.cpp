/*
 * Turns the window's input edits into one calculation and puts its outcome back into the controls.
 * MyCalcFuncMain clears the previous display, ReadInputs checks the edits one after another into
 * AllData, a copy of that record goes into Calculate, and ShowResult takes the returned record
 * over, settles the current formula, updates the formula box and writes the report. The first
 * refused edit ends the run with a balloon, and the display then stays cleared.
 */
#include "design/calculation_model.h"

#include "common/number_text.h"
#include "common/user_prompts.h"
#include "design/calculate.h"
#include "design/city_rules.h"
#include "design/report_writer.h"

using namespace Qt::StringLiterals;

namespace {

// Doubles as a key: ValidateNumberInput compares its label with this text to apply the return
// period limits, so ReadInputs must pass this very constant.
const QString kRepeatYearLabel = u"[重现期P]"_s;
constexpr int kBalloonTimeoutMs = 5000;

// An edit named by its caption button is labelled with the caption less its full-width colon.
QString LabelFromCaption(const QString& caption) {
    // An empty caption chops nothing and gives "[]", because chopped() must not be asked for more
    // characters than there are.
    return u"["_s + caption.chopped(caption.isEmpty() ? 0 : 1) + u"]"_s;
}

} // namespace

CalculationModel::CalculationModel(MainWindowControls& controls,
                                   const CityFormulaList& cityFormulas, FormulaDatabase& db,
                                   const PipeSources& pipes, UserPrompts& prompts,
                                   const TextMetric& metric)
    : controls_(controls), cityFormulas_(cityFormulas), prompts_(prompts), metric_(metric),
      store_(db), pipes_(pipes) {}

// The target is written as soon as the text parses, before the checks, so a refused zero or return
// period still lands in AllData; text that does not parse leaves the old value.
bool CalculationModel::ValidateNumberInput(const EditState& edit, const QString& editName,
                                           bool nonZero, const QString& label, double& target) {
    bool ok = false;
    if (const std::optional<double> value = ParseNumber(edit.text)) {
        target = *value;
        ok = !(nonZero && target == 0);
        // For 成都 a P of 1 is refused, since 1 > 1 is false; for a city without that rule 0.5
        // passes.
        if (ok && label == kRepeatYearLabel) {
            // lg P and ln P must exist; some cities' formulas need lg P > 0 as well.
            ok = ReturnPeriodMustExceedOneYear(controls_.cbb_City.SelectedText()) ? target > 1
                                                                                  : target > 0;
        }
    }
    if (!ok) {
        prompts_.FocusControl(editName);
        prompts_.ShowBalloon(editName, u"出错："_s + label + u"数值有误，请检查！"_s,
                             kBalloonTimeoutMs);
    }
    return ok;
}

// Stops at the first refused edit: the fields before it already hold new values, the ones after it
// keep those of the last run.
bool CalculationModel::ReadInputs() {
    MainWindowControls& c = controls_;
    TAllData& d = AllData;
    const CalcMode mode = c.mode;
    const QString stormTimeLabel = LabelFromCaption(c.btn_StormTimeCaption);

    // Neutral values for the modes that do not read these edits: the outdoor estimate never asks
    // for k, and the detailed mode returns before the pipe count.
    d.A_管道数量 = 1;
    d.A_流量校正系数 = 1;
    // One edit feeds two fields: this one in every mode, and A_降雨历时 below when the mode is not the
    // detailed one.
    if (!ValidateNumberInput(c.EditStormTime, u"EditStormTime"_s, true, stormTimeLabel,
                             d.A_地面集水时间t1))
        return false;
    if (mode == CalcMode::OutdoorDetailed)
        return true;
    if (!ValidateNumberInput(c.EditHengGuanPoDu, u"EditHengGuanPoDu"_s, true,
                             LabelFromCaption(c.btn_HengGuanPoDuCaption), d.A_横管坡度))
        return false;

    if (!ValidateNumberInput(c.EditRepeatYear, u"EditRepeatYear"_s, true, kRepeatYearLabel,
                             d.A_重现期) ||
        !ValidateNumberInput(c.EditFlowArea, u"EditFlowArea"_s, true, u"[汇水面积F]"_s,
                             d.A_汇水面积) ||
        !ValidateNumberInput(c.EditStormTime, u"EditStormTime"_s, true, stormTimeLabel,
                             d.A_降雨历时) ||
        !ValidateNumberInput(c.EditRunoffCoefficient, u"EditRunoffCoefficient"_s, true,
                             u"[综合径流系数ψ]"_s, d.A_综合径流系数) ||
        !ValidateNumberInput(c.EditPipeNum, u"EditPipeNum"_s, true, u"[管道数量]"_s, d.A_管道数量))
        return false;
    if (mode == CalcMode::RoofMultiDrain &&
        !ValidateNumberInput(c.EditXuanDiaoGuanPoDu, u"EditXuanDiaoGuanPoDu"_s, true,
                             u"[悬吊管坡度]"_s, d.A_悬吊管坡度))
        return false;
    if (IsRoofMode(mode) && !ValidateNumberInput(c.EditFlowK, u"EditFlowK"_s, true,
                                                 u"[流量校正系数k]"_s, d.A_流量校正系数))
        return false;

    d.A_管道材质 = c.cbb_Pipe.SelectedText();
    // The material name, not the ditch kind list, decides: any name with 明沟 or 暗沟 reads the
    // ditch inputs, and the side slope is read even where its edit is hidden.
    const bool open = d.A_管道材质.contains(u"明沟"_s);
    if (open || d.A_管道材质.contains(u"暗沟"_s)) {
        // The kind of ditch changes the wording of the balloon and nothing else; both kinds fill
        // the same 明沟 fields.
        const QString w = open ? u"明沟"_s : u"暗沟"_s;
        if (!ValidateNumberInput(c.EditGouKuan, u"EditGouKuan"_s, true, u"["_s + w + u"宽度]"_s,
                                 d.A_明沟宽_m) ||
            !ValidateNumberInput(c.EditGouCuCaoXiShu, u"EditGouCuCaoXiShu"_s, true,
                                 u"["_s + w + u"粗糙系数]"_s, d.A_明沟粗糙系数) ||
            !ValidateNumberInput(c.EditBianPoXiShu, u"EditBianPoXiShu"_s, true, u"[边坡系数]"_s,
                                 d.A_明沟边坡系数))
            return false;
        // A rectangular section has vertical sides, so the number just read, say 1.5, gives way to
        // 0. The edit must still hold a valid nonzero number to get this far.
        if (d.A_管道材质.contains(u"矩形"_s))
            d.A_明沟边坡系数 = 0;
        // The depth is a result, not an input; clearing it keeps the last run's depth out of this
        // one.
        d.A_明沟水深_m = 0;
    }
    return true;
}

// An empty return means that nothing was calculated, because of Initialising or a refused edit. A
// run that reached Calculate returns its outcome, Refused included.
std::optional<CalcOutcome> CalculationModel::MyCalcFuncMain() {
    MainWindowControls& c = controls_;
    prompts_.HideBalloon();
    c.Memo_Result.clear();
    // Undoes HideFormulaLabels of an earlier run, so it has to come before ShowResult, which may
    // hide them again.
    c.LabelFormulaLeftVisible = true;
    c.LabelFormulaRightVisible = true;
    c.PanelMidVisible = true;
    c.PanelFormula.caption.clear();
    if (Initialising || !ReadInputs())
        return std::nullopt;

    AllData.Province = c.cbb_Province.SelectedText();
    AllData.City = c.cbb_City.SelectedText();
    AllData.A_按内径计算 = c.chk_CalcByInner.checked;
    CalcInputs inputs;
    inputs.mode = c.mode;
    // Copied once the province, city and inner-diameter choice are set; later changes to AllData
    // would not reach the calculation.
    inputs.record = AllData;
    inputs.formulas = &cityFormulas_;
    inputs.picked = c.ComboBoxFormulaInCity.SelectedFormula();
    inputs.mainFormulaFirst = c.chk_ShowMainFOnly.checked;
    const CalcResult result = Calculate(inputs, store_, pipes_);
    ShowResult(result);
    return result.outcome;
}

// A refused result leaves AllData, CurrentFormula and ReportText as they were and shows just the
// message.
void CalculationModel::ShowResult(const CalcResult& result) {
    MainWindowControls& c = controls_;
    if (result.outcome == CalcOutcome::Refused) {
        prompts_.ShowMessage(u"出错："_s + result.error, u"错误"_s, MessageIcon::Error);
        return;
    }
    AllData = result.data;

    // The formula in use: the city's own, or the derived one kept in WorkFormula.
    CurrentFormula = nullptr;
    TFormulaObject* cityFormula =
        result.formulaIndex >= 0 ? cityFormulas_[size_t(result.formulaIndex)].get() : nullptr;
    // The derived formula is copied because the result dies with MyCalcFuncMain, while
    // CurrentFormula must stay valid afterwards.
    if (result.formula && result.derivedFormula) {
        WorkFormula = *result.formula;
        CurrentFormula = &WorkFormula;
    } else if (result.formula && cityFormula) {
        // The list's formula keeps the texts built for it, as the panel and editor read them.
        cityFormula->A_显示公式 = result.formula->A_显示公式;
        cityFormula->A_计算公式 = result.formula->A_计算公式;
        CurrentFormula = cityFormula;
    }
    if (result.panelTexts)
        c.panelTexts = *result.panelTexts;

    FormulaComboState& box = c.ComboBoxFormulaInCity;
    if (result.chosenByConditions >= 0) {
        const TFormulaObject* chosen = cityFormulas_[size_t(result.chosenByConditions)].get();
        // Falls back on the list index when the box does not know the formula, relying on items
        // and formulas being in the same order.
        const qsizetype item = box.itemFormulas.indexOf(chosen);
        box.Select(item >= 0 ? int(item) : result.chosenByConditions);
    }
    // Comes after the selection above, so a placeholder, when there is one, ends up as the
    // selected item.
    if (!result.placeholderItem.isEmpty())
        SetPlaceholderItem(result.placeholderItem);
    if (!result.panelCaption.isEmpty())
        HideFormulaLabels(result.panelCaption);

    const CalcReport report = WriteCalcReport(result, metric_);
    ReportText = report.text;
    // Nothing picked shows nothing; the detailed mode's report is never shown, its memo is hidden.
    if (result.outcome != CalcOutcome::NoFormulaPicked && c.mode != CalcMode::OutdoorDetailed)
        c.Memo_Result = ReportText;
    // A report error does not discard the text: it is stored, and shown where the mode allows,
    // before the message appears.
    if (!report.error.isEmpty())
        prompts_.ShowMessage(u"出错："_s + report.error, u"错误"_s, MessageIcon::Error);
}

// The last item of the box is overwritten and selected: with four items, index 3. An empty box is
// left alone, as it has no last item.
void CalculationModel::SetPlaceholderItem(const QString& text) {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    if (box.items.isEmpty())
        return;
    box.items.last() = text;
    box.Select(int(box.items.size()) - 1);
}

void CalculationModel::HideFormulaLabels(const QString& panelCaption) {
    controls_.LabelFormulaLeftVisible = false;
    controls_.LabelFormulaRightVisible = false;
    controls_.PanelMidVisible = false;
    controls_.PanelFormula.caption = panelCaption;
}
