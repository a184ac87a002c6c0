#pragma once

#include "engine/design/all_data.h"
#include "engine/design/calc_result.h"
#include "engine/design/input_texts.h"
#include "engine/formula/formula_object.h"
#include "models/main_window_controls.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"

#include <QString>

class FormulaDatabase;

// What the formula list and the panel show after a calculation, read from what it did.
struct CalcDisplay {
    int chosenFormula = -1;  // the city's formula the automatic choice took: its item is selected
    QString placeholderItem; // replaces the list's last item, which is then selected
    QString panelCaption;    // shown in the panel instead of the typeset formula
};
CalcDisplay DisplayAfter(const CalcResult& result);

class TextMetric;
class UserPrompts;

// The calculation of the main window without the window: reads and checks the inputs of the
// checked mode from the controls, runs Calculate and shows what it found: the report in
// Memo_Result, the formula panel, the formula list's automatic selection, and an error message
// where the calculation stopped. Every input event of the window ends in MyCalcFuncMain.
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
    TFormulaObject WorkFormula;                     // the derived formula of the last calculation
    const TFormulaObject* CurrentFormula = nullptr; // into CityFormulas, or &WorkFormula, or none
    bool Initialising = false; // while set, MyCalcFuncMain only clears the display

    // The driver: read and check the inputs, calculate, show the report. The outcome of the
    // calculation, or nullopt when an input was refused or nothing was calculated.
    std::optional<CalcOutcome> MyCalcFuncMain();
    // Reads one edit into target. False: refused, the balloon is showing at the edit.
    bool ValidateNumberInput(const EditState& edit, const QString& editName, bool nonZero,
                             const QString& label, double& target);

    // The mode buttons and the material box.
    void RadioButton1Click(int mode);
    void cbb_PipeChange();

    const FormulaStore& Store() const { return store_; }
    const PipeCatalogue& Pipes() const { return pipes_; }

private:
    bool ReadInputs();
    void ShowRefusal(const InputRefusal& refusal);
    void ShowResult(const CalcResult& result);
    void SetPlaceholderItem(const QString& text);
    void HideFormulaLabels(const QString& panelCaption);

    MainWindowControls& controls_;
    const CityFormulaList& cityFormulas_;
    UserPrompts& prompts_;
    const TextMetric& metric_;
    FormulaStore store_;
    PipeCatalogue pipes_;
};
