#pragma once

#include "app/main_window_controls.h"
#include "design/all_data.h"
#include "formula/formula_object.h"
#include "hydraulics/pipe_catalogue.h"

#include <QString>

#include <memory>
#include <vector>

class FormulaDatabase;
class TextMetric;
class UserPrompts;

using CityFormulaList = std::vector<std::unique_ptr<TFormulaObject>>;

// The calculation of the main window without the window: reads the inputs of the checked mode
// from the controls, determines the storm intensity, sizes the pipe or ditch and writes the
// report into Memo_Result. Every input event of the window ends in MyCalcFuncMain.
//
// The city's formulas are owned elsewhere (they are rebuilt when the city changes); the model only
// keeps a reference to the list, whose i-th entry is the formula of the i-th item of
// ComboBoxFormulaInCity.
class CalculationModel {
public:
    CalculationModel(MainWindowControls& controls, const CityFormulaList& cityFormulas,
                     FormulaDatabase& db, const PipeSources& pipes, UserPrompts& prompts,
                     const TextMetric& metric);

    TAllData AllData;
    QString ReportText;
    TFormulaObject WorkFormula;               // scratch formula of interpolation and expressions
    TFormulaObject* CurrentFormula = nullptr; // into CityFormulas, or &WorkFormula, or none
    bool Initialising = false;                // while set, MyCalcFuncMain only clears the display

    // The driver: read and check the inputs, determine the intensity, size, show the report.
    void MyCalcFuncMain();
    // Reads one edit into target. False: refused, the balloon is showing at the edit.
    bool ValidateNumberInput(const EditState& edit, const QString& editName, bool nonZero,
                             const QString& label, double& target);

    // Storm-intensity determination.
    void EvaluateStormIntensity();
    void EvaluateIntervalVariables();
    void SelectFormulaByConditions();
    void InterpolateFormula(const TFormulaObject& lower, const TFormulaObject& upper);
    void AutoSelectOrInterpolate(); // calc_type 1
    void AutoSelectOrNone();        // calc_type 2, 4, 6
    void LookupStormTable();        // calc_type 3
    void AutoSelectOnly();          // calc_type 5
    void WriteTableLookupReport(double q_lsha);

    // Roof and outdoor-estimate sizing with the rest of the report.
    void SizeRoofAndOutdoor();

    // The mode buttons and the material box.
    void RadioButton1Click(int mode);
    void cbb_PipeChange();

private:
    bool ReadInputs();
    bool PingliangRefuses();
    void RunCalcTypeProcedure(qint64 calcType);
    void BuildFormulaTexts();
    void EvaluateCurrentOrReportNone();
    void ReportNoFormulaFound();
    void ShowReport();
    void SetPlaceholderItem(const QString& text);
    void HideFormulaLabels(const QString& panelCaption);
    void FillFlowsFromIntensity();
    QString Pad(const QString& text, int widthPx) const;

    void SizePipesAndDitch();
    void AppendInputBlock();
    void AppendFlowBlock();
    void AppendSuspendedPipeBlock();
    void AppendVerticalPipeBlock();
    void AppendLastBlock();

    MainWindowControls& controls_;
    const CityFormulaList& cityFormulas_;
    FormulaDatabase& db_;
    const PipeSources& pipes_;
    UserPrompts& prompts_;
    const TextMetric& metric_;
};
