/*
 * Turns the texts in the main window's controls into one calculation and writes its outcome back
 * into the same controls. MyCalcFuncMain drives it: it clears the display, has ReadInputs fill
 * AllData, passes Calculate a copy of that record and gives the result to ShowResult. ShowResult
 * takes the calculated record back into AllData and then updates the current formula, the formula
 * list, the panel and the report. A refused input ends the run after the clearing, so an earlier
 * result does not stay on show beside the balloon.
 */
#include "models/calculation_model.h"

#include "common/number_text.h"
#include "common/user_prompts.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/report/report_writer.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kBalloonTimeoutMs = 5000;

} // namespace

// The branches are ordered: a missing formula for the period wins over interpolation, and
// interpolation over a table hit. When none applies, both texts stay empty and ShowResult leaves
// the last list item and the panel alone.
CalcDisplay DisplayAfter(const CalcResult& result) {
    CalcDisplay shown;
    shown.chosenFormula = result.trace.chosenByConditions;
    if (result.outcome == CalcOutcome::NoFormulaForPeriod) {
        shown.placeholderItem = u"没有对应的公式"_s;
        shown.panelCaption = shown.placeholderItem;
    } else if (result.trace.interpolated) {
        // Named even when the interpolation then fails: the list must not claim a city formula.
        shown.placeholderItem = u"插值法公式 P="_s + FormatG(result.data.A_重现期);
    } else if (result.trace.table && result.trace.table->found) {
        shown.placeholderItem = u"直接查表"_s;
        shown.panelCaption = u"q = "_s + FormatG(result.trace.table->q_lsha) + u" (L/s.ha)"_s;
    }
    return shown;
}

CalculationModel::CalculationModel(MainWindowControls& controls,
                                   const CityFormulaList& cityFormulas, FormulaDatabase& db,
                                   const PipeSources& pipes, UserPrompts& prompts,
                                   const TextMetric& metric)
    : controls_(controls), cityFormulas_(cityFormulas), prompts_(prompts), metric_(metric),
      store_(db), pipes_(pipes) {}

// The label does more than name the field in the refusal: exactly [重现期P] also makes
// ReadInputNumber treat the text as a return period, so rewording it at a caller changes how the
// text is read.
bool CalculationModel::ValidateNumberInput(const EditState& edit, const QString& editName,
                                           bool nonZero, const QString& label, double& target) {
    const bool ok = ReadInputNumber(edit.text, nonZero, label == u"[重现期P]"_s,
                                    controls_.cbb_City.SelectedText(), target);
    if (!ok)
        ShowRefusal(RefuseInput(editName, label, edit.text, controls_.cbb_City.SelectedText()));
    return ok;
}

void CalculationModel::ShowRefusal(const InputRefusal& refusal) {
    prompts_.FocusControl(refusal.editName);
    prompts_.ShowBalloon(refusal.editName, refusal.Message(), kBalloonTimeoutMs);
}

bool CalculationModel::ReadInputs() {
    const MainWindowControls& c = controls_;
    // The texts are matched to the fields by position and are all strings, so swapping two of them
    // would still compile and put values into the wrong inputs.
    const CalcInputTexts texts{
        c.EditRepeatYear.text,        c.EditStormTime.text,        c.EditFlowArea.text,
        c.EditRunoffCoefficient.text, c.EditPipeNum.text,          c.EditFlowK.text,
        c.EditHengGuanPoDu.text,      c.EditXuanDiaoGuanPoDu.text, c.EditGouKuan.text,
        c.EditGouCuCaoXiShu.text,     c.EditBianPoXiShu.text};
    const InputCaptions captions{c.btn_StormTimeCaption, c.btn_HengGuanPoDuCaption,
                                 c.btn_PipeCaption, c.btn_CalcAreaNumCaption};
    const std::optional<InputRefusal> refusal = ReadCalcInputTexts(
        texts, c.mode, c.cbb_Pipe.SelectedText(), c.cbb_City.SelectedText(), captions, AllData);
    if (refusal) {
        ShowRefusal(*refusal);
        return false;
    }
    if (c.mode != CalcMode::OutdoorDetailed)
        return true;
    // The formula on show is the one the segments start from: the default return period at the
    // ground collection time t1. Each segment's run then chooses with its own P and t.
    const QString period = u"EditRepeatYear"_s;
    const QString city = c.cbb_City.SelectedText();
    // The range test looks at the value just stored in AllData, so it has to come second; the
    // short circuit skips it when the text could not be read. Either failure gives the same kind
    // of refusal at the edit.
    if (!ReadInputNumber(c.EditRepeatYear.text, true, true, city, AllData.A_重现期) ||
        !InputWithinRange(period, AllData.A_重现期)) {
        ShowRefusal(RefuseInput(period, u"[重现期P]"_s, c.EditRepeatYear.text, city));
        return false;
    }
    AllData.A_降雨历时 = AllData.A_地面集水时间t1;
    return true;
}

std::optional<CalcOutcome> CalculationModel::MyCalcFuncMain() {
    MainWindowControls& c = controls_;
    prompts_.HideBalloon();
    c.Memo_Result.clear();
    c.LabelFormulaLeftVisible = true;
    c.LabelFormulaRightVisible = true;
    c.PanelMidVisible = true;
    c.PanelFormula.caption.clear();
    c.Label_DetailFormulaNote.caption.clear();
    // Initialising is tested first, so while it is set no input is read and no balloon can appear.
    if (Initialising || !ReadInputs())
        return std::nullopt;

    AllData.Province = c.cbb_Province.SelectedText();
    AllData.City = c.cbb_City.SelectedText();
    AllData.A_按内径计算 = c.chk_CalcByInner.checked;
    CalcInputs inputs;
    inputs.mode = c.mode;
    // The record is copied here, so province, city and the inner diameter option must be in
    // AllData before this line.
    inputs.record = AllData;
    inputs.formulas = &cityFormulas_;
    inputs.picked = c.ComboBoxFormulaInCity.SelectedFormula();
    inputs.mainFormulaFirst = c.chk_ShowMainFOnly.checked;
    const CalcResult result = Calculate(inputs, store_, *pipes_.Current());
    ShowResult(result);
    // The note applies only where segments may choose for themselves: the city has an automatic
    // choice and the main formula option is off. With P=3 and t1=10 it says the formula above is
    // the choice for P=3, t=10.
    if (c.mode == CalcMode::OutdoorDetailed && !inputs.mainFormulaFirst &&
        store_.AutoCity(AllData.Province, AllData.City))
        c.Label_DetailFormulaNote.caption =
            u"室外详算的各管段按各自的重现期P和汇流时间t自动选择公式，上面显示的是P=%1年、"
            "t=t1=%2分钟时的选择"_s.arg(FormatG(AllData.A_重现期), FormatG(AllData.A_降雨历时));
    return result.outcome;
}

void CalculationModel::ShowResult(const CalcResult& result) {
    MainWindowControls& c = controls_;
    // A refused calculation returns before anything is taken over: AllData keeps the inputs just
    // read, while CurrentFormula and ReportText keep what they held before.
    if (result.outcome == CalcOutcome::Refused) {
        prompts_.ShowMessage(u"出错："_s + result.error, u"错误"_s, MessageIcon::Error);
        return;
    }
    AllData = result.data;

    // The formula in use: the city's own, or the derived one kept in WorkFormula. The city's
    // formula is left as loaded; the panel shows the texts this calculation built.
    CurrentFormula = nullptr;
    // A derived formula is no entry of the city's list, so it is copied into a member that
    // CurrentFormula can point to after the result is gone. The next derived formula overwrites
    // that copy.
    if (result.formula && result.derivedFormula) {
        WorkFormula = *result.formula;
        CurrentFormula = &WorkFormula;
    } else if (result.formula && result.formulaIndex >= 0) {
        CurrentFormula = cityFormulas_[size_t(result.formulaIndex)].get();
    }
    if (result.panelTexts)
        c.panelTexts = *result.panelTexts;

    const CalcDisplay shown = DisplayAfter(result);
    FormulaComboState& box = c.ComboBoxFormulaInCity;
    if (shown.chosenFormula >= 0) {
        const TFormulaObject* chosen = cityFormulas_[size_t(shown.chosenFormula)].get();
        // The items can stand in another order than cityFormulas_, so the formula is looked up by
        // its pointer: if formula 2 stands at item 0, item 0 is selected. Its index serves as the
        // position only when the pointer is not in the list.
        const qsizetype item = box.itemFormulas.indexOf(chosen);
        box.Select(item >= 0 ? int(item) : shown.chosenFormula);
    }
    // This comes after the automatic selection on purpose: when there is a placeholder text, its
    // item ends up selected instead of the chosen formula.
    if (!shown.placeholderItem.isEmpty())
        SetPlaceholderItem(shown.placeholderItem);
    if (!shown.panelCaption.isEmpty())
        HideFormulaLabels(shown.panelCaption);

    const CalcReport report = WriteCalcReport(result, metric_);
    ReportText = report.text;
    // Nothing picked shows nothing; the detailed mode's report is never shown, its memo is hidden.
    if (result.outcome != CalcOutcome::NoFormulaPicked && c.mode != CalcMode::OutdoorDetailed)
        c.Memo_Result = ReportText;
    if (!report.error.isEmpty())
        prompts_.ShowMessage(u"出错："_s + report.error, u"错误"_s, MessageIcon::Error);
}

// Relies on the list ending with the spare item that FormulaChoice appends for a city with an
// automatic choice. Only the text changes; the item's entry in itemFormulas stays as it is.
void CalculationModel::SetPlaceholderItem(const QString& text) {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    if (box.items.isEmpty())
        return;
    box.items.last() = text;
    box.Select(int(box.items.size()) - 1);
}

// The parts hidden here stay hidden until the next MyCalcFuncMain shows them again.
void CalculationModel::HideFormulaLabels(const QString& panelCaption) {
    controls_.LabelFormulaLeftVisible = false;
    controls_.LabelFormulaRightVisible = false;
    controls_.PanelMidVisible = false;
    controls_.PanelFormula.caption = panelCaption;
}
