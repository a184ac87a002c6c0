/*
 * Runs one calculation from the window's edits to the report memo. The edits are parsed into the
 * shared AllData, and the first refused one ends the run with a balloon. The database then decides
 * the path: a city without an automatic entry, or a ticked chk_ShowMainFOnly, uses the formula
 * selected in the list, while other cities go to a procedure chosen by their calc_type. The inputs
 * must be read before either path starts. RainError and other standard exceptions thrown on the
 * way end here as a message box, after the report so far is shown.
 */
#include "design/calculation_model.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "formula/formula_database.h"

using namespace Qt::StringLiterals;

namespace {

// Also the key by which ValidateNumberInput recognises the return period, so ReadInputs must pass
// this same text.
const QString kRepeatYearLabel = u"[重现期P]"_s;
constexpr int kBalloonTimeoutMs = 5000;

// An edit named by its caption button is labelled with the caption less its full-width colon.
QString LabelFromCaption(const QString& caption) {
    // chopped() must not be asked to remove more than the text holds, hence 0 for an empty
    // caption. The last character goes whatever it is, so a caption without a colon would lose a
    // real one.
    return u"["_s + caption.chopped(caption.isEmpty() ? 0 : 1) + u"]"_s;
}

} // namespace

CalculationModel::CalculationModel(MainWindowControls& controls,
                                   const CityFormulaList& cityFormulas, FormulaDatabase& db,
                                   const PipeSources& pipes, UserPrompts& prompts,
                                   const TextMetric& metric)
    : controls_(controls), cityFormulas_(cityFormulas), db_(db), pipes_(pipes), prompts_(prompts),
      metric_(metric) {}

// Parses one edit into target, and on refusal focuses the edit and shows the balloon itself, so a
// caller only has to return. Text that is no number leaves target as it was, but a number refused
// for its value has already been stored there.
bool CalculationModel::ValidateNumberInput(const EditState& edit, const QString& editName,
                                           bool nonZero, const QString& label, double& target) {
    bool ok = false;
    if (const std::optional<double> value = ParseNumber(edit.text)) {
        target = *value;
        ok = !(nonZero && target == 0);
        if (ok && label == kRepeatYearLabel) {
            // lg P and ln P must exist; the formulas of 成都 and 广汉 also raise lg P to a
            // negative power, which needs lg P > 0.
            const QString city = controls_.cbb_City.SelectedText();
            // A period of 1 gives lg P = 0, so it is refused for these two cities and passes this
            // check elsewhere.
            const bool needsAboveOne = city == u"成都"_s || city == u"广汉"_s;
            ok = needsAboveOne ? target > 1 : target > 0;
        }
    }
    if (!ok) {
        prompts_.FocusControl(editName);
        prompts_.ShowBalloon(editName, u"出错："_s + label + u"数值有误，请检查！"_s,
                             kBalloonTimeoutMs);
    }
    return ok;
}

// Reads the edits in the order in which errors are reported, stopping at the first refusal so that
// only one balloon appears. Fields read before the refusal keep their new values in AllData.
bool CalculationModel::ReadInputs() {
    MainWindowControls& c = controls_;
    TAllData& d = AllData;
    const int mode = c.CalcMode();
    const QString stormTimeLabel = LabelFromCaption(c.btn_StormTimeCaption);

    // Neutral factors for the modes that do not read these edits: mode 4 reads neither, and the
    // correction coefficient is read only in modes 1 and 2.
    d.A_管道数量 = 1;
    d.A_流量校正系数 = 1;
    if (!ValidateNumberInput(c.EditStormTime, u"EditStormTime"_s, true, stormTimeLabel,
                             d.A_地面集水时间t1))
        return false;
    if (mode != 4 &&
        !ValidateNumberInput(c.EditHengGuanPoDu, u"EditHengGuanPoDu"_s, true,
                             LabelFromCaption(c.btn_HengGuanPoDuCaption), d.A_横管坡度))
        return false;
    // Mode 4 takes only the storm time from these edits; the other AllData inputs keep whatever
    // they held.
    if (mode == 4)
        return true;

    // The storm time edit is read a second time here because it fills two fields, t1 above and the
    // rainfall duration.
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
    if (mode == 2 && !ValidateNumberInput(c.EditXuanDiaoGuanPoDu, u"EditXuanDiaoGuanPoDu"_s, true,
                                          u"[悬吊管坡度]"_s, d.A_悬吊管坡度))
        return false;
    if ((mode == 1 || mode == 2) && !ValidateNumberInput(c.EditFlowK, u"EditFlowK"_s, true,
                                                         u"[流量校正系数k]"_s, d.A_流量校正系数))
        return false;

    d.A_管道材质 = c.cbb_Pipe.SelectedText();
    // The material name, not the ditch kind list, decides: any name with 明沟 or 暗沟 reads the
    // ditch inputs, and the side slope is read even where its edit is hidden.
    const bool open = d.A_管道材质.contains(u"明沟"_s);
    // 明沟 is tested first, so a name containing both words gets the 明沟 labels.
    if (open || d.A_管道材质.contains(u"暗沟"_s)) {
        const QString w = open ? u"明沟"_s : u"暗沟"_s;
        if (!ValidateNumberInput(c.EditGouKuan, u"EditGouKuan"_s, true, u"["_s + w + u"宽度]"_s,
                                 d.A_明沟宽_m) ||
            !ValidateNumberInput(c.EditGouCuCaoXiShu, u"EditGouCuCaoXiShu"_s, true,
                                 u"["_s + w + u"粗糙系数]"_s, d.A_明沟粗糙系数) ||
            !ValidateNumberInput(c.EditBianPoXiShu, u"EditBianPoXiShu"_s, true, u"[边坡系数]"_s,
                                 d.A_明沟边坡系数))
            return false;
        // A rectangular section has vertical sides. The zero is set after the check, which would
        // refuse a zero typed into the edit.
        if (d.A_管道材质.contains(u"矩形"_s))
            d.A_明沟边坡系数 = 0;
        // Not an input: clears the depth left by an earlier run.
        d.A_明沟水深_m = 0;
    }
    return true;
}

// Compares the parsed period, so ReadInputs must have run first. The comparison is exact: "1" and
// "1.0" are both refused, 1.5 passes.
bool CalculationModel::PingliangRefuses() {
    const double p = AllData.A_重现期;
    if (controls_.cbb_Province.SelectedText() == u"甘肃"_s &&
        controls_.cbb_City.SelectedText() == u"平凉"_s && (p == 1 || p == 4)) {
        prompts_.ShowMessage(u"出错：甘肃-平凉的重现期不能为1年或4年"_s, u"错误"_s,
                             MessageIcon::Error);
        return true;
    }
    return false;
}

void CalculationModel::MyCalcFuncMain() {
    MainWindowControls& c = controls_;
    prompts_.HideBalloon();
    c.Memo_Result.clear();
    c.LabelFormulaLeftVisible = true;
    c.LabelFormulaRightVisible = true;
    c.PanelMidVisible = true;
    c.PanelFormula.caption.clear();
    // While Initialising is set, only the display is reset and no edit is checked.
    if (Initialising)
        return;

    try {
        // A refusal has already been shown to the user, and returning before ShowReport leaves the
        // memo empty.
        if (!ReadInputs() || PingliangRefuses())
            return;
        AllData.A_按内径计算 = c.chk_CalcByInner.checked;
        AllData.Province = c.cbb_Province.SelectedText();
        AllData.City = c.cbb_City.SelectedText();
        ReportText = u"计算过程：\r\n"_s;

        const DbRows autoCity = db_.SelectAutoCity(AllData.City, AllData.Province);
        if (autoCity.isEmpty() || c.chk_ShowMainFOnly.checked) {
            CurrentFormula = c.ComboBoxFormulaInCity.SelectedFormula();
            // Without a selected formula the memo stays empty too, although ReportText already has
            // its first line.
            if (!CurrentFormula)
                return;
            EvaluateIntervalVariables();
            BuildFormulaTexts();
            EvaluateStormIntensity();
        } else {
            RunCalcTypeProcedure(autoCity.first().Integer(u"calc_type"_s));
        }
        ShowReport();
    } catch (const RainError& e) {
        // Shown before the message box, so the steps written before the failure are in the memo
        // while the user reads the error.
        ShowReport();
        // RainError derives from std::exception, so this handler has to stand before the general
        // one.
        prompts_.ShowMessage(u"出错："_s + e.message(), u"错误"_s, MessageIcon::Error);
    } catch (const std::exception& e) {
        ShowReport();
        prompts_.ShowMessage(u"出错："_s + QString::fromUtf8(e.what()), u"错误"_s,
                             MessageIcon::Error);
    }
}

// Kinds 2, 4 and 6 share one procedure. The kind comes from the first row found for the city.
void CalculationModel::RunCalcTypeProcedure(qint64 calcType) {
    switch (calcType) {
    case 1:
        AutoSelectOrInterpolate();
        break;
    case 2:
    case 4:
    case 6:
        AutoSelectOrNone();
        break;
    case 3:
        LookupStormTable();
        break;
    case 5:
        AutoSelectOnly();
        break;
    default:
        break; // 0 and unknown kinds: nothing is evaluated, the report stays at its first line
    }
}

// The detailed calculation runs the driver once per segment for its numbers only; its report
// never reaches the memo, which that mode hides.
void CalculationModel::ShowReport() {
    // MyCalcFuncMain has already cleared the memo, so in mode 4 it stays empty.
    if (controls_.CalcMode() != 4)
        controls_.Memo_Result = ReportText;
}
