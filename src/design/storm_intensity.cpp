/*
 * Determines the storm intensity, from a formula or from a database table, and turns it into
 * flows. The calc_type procedures choose or derive CurrentFormula, then call BuildFormulaTexts and
 * EvaluateStormIntensity in that order; the latter fills the flows in AllData and, outside the
 * detailed mode, goes on to sizing and the report. LookupStormTable bypasses the formula when the
 * table has a value and writes its own report. WorkFormula holds what is derived, so that the
 * parameters of the city's formulas stay intact.
 */
#include "design/calculation_model.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "formula/formula_database.h"
#include "formula/formula_texts.h"
#include "formula/intensity_helpers.h"
#include "formula/tformula.h"
#include "hydraulics/decimal_rounding.h"
#include "hydraulics/text_padding.h"
#include "hydraulics/unit_conversion.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
constexpr int kTableColumnPx = 220;

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Writes the value of P or t into a computation or parameter text, either case of the letter.
void Substitute(QString& text, QChar letter, double value) {
    // Every occurrence of the letter is replaced, so "lgP" with P = 3 becomes "lg3".
    text.replace(letter, FormatG(value), Qt::CaseInsensitive);
}

} // namespace

// CurrentFormula must not be null here. The leading :: reaches the free function; without it the
// name would find this member.
void CalculationModel::BuildFormulaTexts() {
    controls_.panelTexts = ::BuildFormulaTexts(*CurrentFormula);
}

QString CalculationModel::Pad(const QString& text, int widthPx) const {
    return PadToTextWidth(text, widthPx, u' ', metric_);
}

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

// k·ψ·q and the total flow from A_暴雨强度_LSha, in the order the reports have always used.
void CalculationModel::FillFlowsFromIntensity() {
    TAllData& d = AllData;
    // Has to come first: a formula in mm/min or mm/h leaves the L/(s·ha) field at 0 until this
    // call fills it, and the next line multiplies by it.
    ConvertIntensity(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);
    d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha;
    // The area is in m² and the intensity per hectare: 200 L/(s·ha) with k = 1, ψ = 0.65 and 5000
    // m² gives 65 L/s.
    d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
    d.A_总雨水流量_m3s = 0;
    d.A_总雨水流量_m3h = 0;
    ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
}

// The substitution uses up the letters in A_计算公式. The text must be built anew before each
// evaluation, or it would keep the P and t of the previous run.
void CalculationModel::EvaluateStormIntensity() {
    TAllData& d = AllData;
    TFormulaObject& f = *CurrentFormula;
    Substitute(f.A_计算公式, u'T', d.A_降雨历时);
    Substitute(f.A_计算公式, u'P', d.A_重现期);
    const double q = TFormula().Calc(f.A_计算公式);

    // The result goes into the field of the formula's own unit and the other two are zeroed, which
    // marks them for conversion in FillFlowsFromIntensity.
    switch (f.Formula_Type & FormulaBits::UnitMask) {
    case FormulaBits::UnitLSha:
        d.A_暴雨强度_LSha = q;
        d.A_暴雨强度_MmMin = 0;
        d.A_暴雨强度_MmH = 0;
        break;
    case FormulaBits::UnitMmMin:
        d.A_暴雨强度_MmMin = q;
        d.A_暴雨强度_LSha = 0;
        d.A_暴雨强度_MmH = 0;
        break;
    case FormulaBits::UnitMmH:
        d.A_暴雨强度_MmH = q;
        d.A_暴雨强度_LSha = 0;
        d.A_暴雨强度_MmMin = 0;
        break;
    default:
        // Guessing a unit could size a pipe for a rain six or sixty times too small or too
        // large; a formula that does not say its unit is refused instead.
        throw RainError(u"暴雨强度公式没有指定单位，无法计算暴雨强度"_s);
    }
    FillFlowsFromIntensity();
    // With this button checked the work ends at the total flow: no share per pipe, no report text
    // and no sizing.
    if (controls_.RadioButton4.checked)
        return;

    // ReadInputs refuses a count of 0 and presets 1, so the divisor is not zero; 65 L/s over 2
    // pipes gives 32.5.
    d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
    d.A_雨水流量_m3s = 0;
    d.A_雨水流量_m3h = 0;
    ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);

    // Written after the evaluation, so a formula refused for its missing unit leaves no heading in
    // the report.
    ReportText += u"暴雨强度公式："_s + kCrLf;
    ReportText += u"      "_s + f.A_显示公式 + kCrLf;
    if (!IsBlank(f.A_source))
        ReportText += u"      公式出处："_s + f.A_source + kCrLf;
    if (!IsBlank(f.A_Area))
        ReportText += u"      适用地区："_s + f.A_Area + kCrLf;
    // The readable title is shown, but whether there are conditions is told by the machine form.
    if (!IsBlank(f.A_condition))
        ReportText += u"      适用条件："_s + f.A_title + kCrLf;
    SizeRoofAndOutdoor();
}

// Applies when 167A, b and n are all bracketed expressions in P and t; otherwise CurrentFormula
// stays as it is. Each expression is replaced by its value for the present P and t.
void CalculationModel::EvaluateIntervalVariables() {
    const TFormulaObject& f = *CurrentFormula;
    const QString open = u"("_s;
    if (!f.a1.contains(open) || !f.b.contains(open) || !f.n.contains(open) || f.a1 == u"@"_s)
        return;

    TFormulaObject& w = WorkFormula;
    // The values overwrite the expressions, so they go into a copy; the city's formula must keep
    // its expressions for the next P and t. The display and computation texts are not copied and
    // have to be built afterwards.
    if (&f != &w) {
        w.Formula_Type = f.Formula_Type;
        w.a1 = f.a1;
        w.c = f.c;
        w.a1c = f.a1c;
        w.b = f.b;
        w.n = f.n;
        w.A_title = f.A_title;
        w.A_source = f.A_source;
        w.A_Area = f.A_Area;
        w.A_condition = f.A_condition;
    }
    CurrentFormula = &w;
    ReportText += u"区间变量计算："_s + kCrLf;

    const double p = AllData.A_重现期;
    const double t = AllData.A_降雨历时;
    // The expression is appended before it is overwritten, so that the report line shows both it
    // and its value.
    const auto evaluate = [&](QString& parameter, const QString& label) {
        ReportText += label + parameter + u" = "_s;
        parameter = EvaluateParameterExpression(parameter, p, t);
        ReportText += parameter + kCrLf;
    };
    if (!IsBlank(w.a1))
        evaluate(w.a1, u"      167A = "_s);
    // A c of "0" is a plain absence of the term and gets no line.
    if (!IsBlank(w.c) && w.c.trimmed() != u"0"_s)
        evaluate(w.c, u"      c = "_s);
    if (!IsBlank(w.a1c))
        evaluate(w.a1c, u"      Ac = "_s);
    if (!IsBlank(w.b))
        evaluate(w.b, u"      b = "_s);
    if (!IsBlank(w.n))
        evaluate(w.n, u"      n = "_s);
}

// The first formula in list order whose conditions hold wins, even if later ones would hold too.
// With none, CurrentFormula stays null, which the callers take as their signal.
void CalculationModel::SelectFormulaByConditions() {
    CurrentFormula = nullptr;
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    for (size_t i = 0; i < cityFormulas_.size(); ++i) {
        TFormulaObject* f = cityFormulas_[i].get();
        if (!FormulaConditionsHold(f->A_condition, AllData.A_重现期, AllData.A_降雨历时))
            continue;
        const qsizetype item = box.itemFormulas.indexOf(f);
        box.Select(item >= 0 ? int(item) : int(i));
        CurrentFormula = f;
        // May redirect CurrentFormula to WorkFormula, so callers must not expect it to point into
        // the city's list.
        EvaluateIntervalVariables();
        return;
    }
}

// Interpolates 167A, b and n between the two return periods. The unit, c, source and area are
// taken from the lower formula unchanged, and the title and condition name the P asked for.
void CalculationModel::InterpolateFormula(const TFormulaObject& lower,
                                          const TFormulaObject& upper) {
    const double p = AllData.A_重现期;
    TFormulaObject& w = WorkFormula;
    w.Formula_Type = lower.Formula_Type;
    w.a1 = lower.a1;
    w.c = lower.c;
    w.b = lower.b;
    w.n = lower.n;
    w.A_title = u"P="_s + FormatG(p);
    w.A_source = lower.A_source;
    w.A_Area = lower.A_Area;
    w.A_condition = u"P="_s + FormatG(p);
    CurrentFormula = &w;

    const double x1 = ConditionNumber(lower.A_condition);
    const double x2 = ConditionNumber(upper.A_condition);
    // Periods 2 and 5 with values 10 and 16 give 12 for P = 3. The parameters must be plain
    // numbers, since expressions are not evaluated on this path.
    const auto interpolate = [&](const QString& y1, const QString& y2) {
        return InterpolateValue(ParseNumberOrThrow(y1), ParseNumberOrThrow(y2), p, x1, x2);
    };
    w.a1 = interpolate(lower.a1, upper.a1);
    w.b = interpolate(lower.b, upper.b);
    w.n = interpolate(lower.n, upper.n);
}

// Builds and evaluates the current formula; where the search left none, says so in the report
// and shows it, as the cities without interpolation do.
void CalculationModel::EvaluateCurrentOrReportNone() {
    if (!CurrentFormula) {
        ReportNoFormulaFound();
        return;
    }
    BuildFormulaTexts();
    EvaluateStormIntensity();
}

void CalculationModel::ReportNoFormulaFound() {
    ReportText += u"[按P-t自动选择]，没有找到合适的公式"_s + kCrLf;
    ShowReport();
}

void CalculationModel::AutoSelectOnly() {
    SelectFormulaByConditions();
    EvaluateCurrentOrReportNone();
}

// Unlike AutoSelectOnly, a failed search leaves no report: the notice goes into the formula box
// and the panel caption instead.
void CalculationModel::AutoSelectOrNone() {
    SelectFormulaByConditions();
    if (CurrentFormula) {
        BuildFormulaTexts();
        EvaluateStormIntensity();
        return;
    }
    const QString none = u"没有对应的公式"_s;
    SetPlaceholderItem(none);
    HideFormulaLabels(none);
    ReportText.clear();
}

// A formula whose condition holds is used as it is; interpolation is the fallback for a P between
// or beyond the listed periods.
void CalculationModel::AutoSelectOrInterpolate() {
    SelectFormulaByConditions();
    if (!CurrentFormula) {
        const double p = AllData.A_重现期;
        ReportText += u"公式重现期没有符合要求的，用插值法确定公式"_s + kCrLf;
        SetPlaceholderItem(u"插值法公式 P="_s + FormatG(p));
        const size_t count = cityFormulas_.size();
        // Two formulas are needed to form a pair, and the check also keeps the unsigned count - 2
        // below from wrapping round.
        if (count < 2)
            throw RainError(u"插值法需要至少两个公式"_s);

        const auto formula = [&](size_t i) -> const TFormulaObject& { return *cityFormulas_[i]; };
        // Each formula of such a city applies to exactly one return period, "P=" and a number.
        const auto periodOf = [&](size_t i) { return ConditionNumber(formula(i).A_condition); };
        bool found = false;
        // Looks for neighbours that enclose P, which relies on the list rising by period: with 2,
        // 3, 5 and 10, a P of 4 uses 3 and 5. Both comparisons are strict, so a P equal to a
        // listed period is left to the search by conditions.
        for (size_t i = 0; i + 1 < count && !found; ++i) {
            if (periodOf(i) < p && p < periodOf(i + 1)) {
                InterpolateFormula(formula(i), formula(i + 1));
                found = true;
            }
        }
        // With periods from 2 to 100, a P of 1 uses the first two formulas and 200 the last two.
        // If neither test holds, CurrentFormula stays null and the call at the end reports that
        // nothing was found.
        if (!found) {
            // Below the first and above the last period the end pair is extended linearly.
            if (p < periodOf(0))
                InterpolateFormula(formula(0), formula(1));
            if (p > periodOf(count - 1))
                InterpolateFormula(formula(count - 2), formula(count - 1));
        }
    }
    EvaluateCurrentOrReportNone();
}

void CalculationModel::LookupStormTable() {
    TAllData& d = AllData;
    const QString queryLine = u"依据重现期P="_s + FormatG(d.A_重现期) + u"年，降雨历时t="_s +
                              FormatG(d.A_降雨历时) + u"分钟进行数据库查询……"_s + kCrLf;
    DbRows rows;
    const DbRows autoCity = db_.SelectAutoCity(d.City, d.Province);
    if (!autoCity.isEmpty())
        rows =
            db_.SelectSubStorm(autoCity.first().Integer(u"autocityid"_s), d.A_重现期, d.A_降雨历时);
    // An unknown city and a missing P-t entry both leave the rows empty and share this way back to
    // the formulas.
    if (rows.isEmpty()) {
        ReportText += queryLine;
        ReportText += u"没有在数据库中查询到"_s + d.Province + u"-"_s + d.City +
                      u"对应暴雨强度,按公式计算"_s + kCrLf;
        SelectFormulaByConditions();
        EvaluateCurrentOrReportNone();
        return;
    }

    const qint64 type = rows.first().Integer(u"type"_s);
    const double value = rows.first().Real(u"storm"_s);
    double q = 0;
    // The row tells its own unit and q is brought to L/(s·ha): 1.2 mm/min / 0.006 = 200, and 72
    // mm/h / 0.006 / 60 = 200 as well.
    switch (type & FormulaBits::UnitMask) {
    case FormulaBits::UnitLSha:
        q = value;
        break;
    case FormulaBits::UnitMmMin:
        q = value / 0.006;
        break;
    case FormulaBits::UnitMmH:
        q = value / 0.006 / 60;
        break;
    default:
        throw RainError(u"数据库中的暴雨强度没有指定单位"_s);
    }

    ReportText += queryLine;
    ReportText += u"在数据库中查询到"_s + d.Province + u"-"_s + d.City + u"暴雨强度："_s +
                  FormatG(q) + u" (L/s.ha)"_s + kCrLf;
    // The first formula lends its source and area to the report and is not evaluated; value()
    // gives null for an empty list.
    CurrentFormula = controls_.ComboBoxFormulaInCity.itemFormulas.value(0, nullptr);
    if (CurrentFormula) {
        if (!IsBlank(CurrentFormula->A_source))
            ReportText += u"数据出处："_s + CurrentFormula->A_source + kCrLf;
        if (!IsBlank(CurrentFormula->A_Area))
            ReportText += u"适用地区："_s + CurrentFormula->A_Area + kCrLf;
    }

    d.A_暴雨强度_LSha = q;
    d.A_暴雨强度_MmMin = 0;
    d.A_暴雨强度_MmH = 0;
    FillFlowsFromIntensity();
    // This path does not call SizeRoofAndOutdoor, so no pipe or ditch is sized after a table hit.
    WriteTableLookupReport(q);
    SetPlaceholderItem(u"直接查表"_s);
    HideFormulaLabels(u"q = "_s + FormatG(q) + u" (L/s.ha)"_s);
}

void CalculationModel::WriteTableLookupReport(double q_lsha) {
    const TAllData& d = AllData;
    const double k = d.A_流量校正系数;
    const double psi = d.A_综合径流系数;
    const double area = d.A_汇水面积;
    // The printed flow is worked out from this rounded q, so that it agrees with the factors
    // shown; it can differ slightly from A_总雨水流量_ls, which uses the unrounded value.
    const double q3 = RoundDecimals(3, q_lsha);
    QString& r = ReportText;
    r += u"其中："_s + kCrLf;
    r += Pad(u"      重现期         P = "_s + FormatG(d.A_重现期) + u"年"_s, kTableColumnPx);
    r += u"  降雨历时 t = "_s + FormatG(d.A_降雨历时) + u"分钟"_s + kCrLf;
    r += Pad(u"      流量校正系数k = "_s + FormatG(k), kTableColumnPx);
    r += u"汇水面积 F = "_s + FormatG(area) + u"m2 "_s + kCrLf;
    r += u"      综合径流系数ψ = "_s + FormatG(psi) + u" "_s + kCrLf;
    r += u"计算 ： "_s + kCrLf;
    r += u"      暴雨强度q = "_s + FormatG(q3) + u"(L/S.ha)"_s + kCrLf;
    r += u"      雨水流量Q = K*ψ*q*F/10000"_s + kCrLf;
    r += u"      ="_s + FormatG(k) + u"*"_s + FormatG(psi) + u"*"_s + FormatG(q3) + u"*"_s +
         FormatG(area) + u"/10000"_s + kCrLf;
    r += u"      ="_s + FormatG(RoundDecimals(2, k * psi * q3 * area / 10000)) + u"(L/s)"_s + kCrLf;
}
