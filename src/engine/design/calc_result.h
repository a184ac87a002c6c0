#pragma once

#include "common/error.h"
#include "engine/design/calc_inputs.h"

#include <QList>
#include <QString>

#include <optional>

enum class CalcOutcome {
    Completed,       // the intensity is known (and, outside the detailed mode, the sizes)
    NoFormulaPicked, // nothing is picked in the formula list: nothing to show
    NoFormulaFound, // the automatic choice found none: "[按P-t自动选择]，没有找到合适的公式"
    NoFormulaForPeriod, // the automatic choice found none: "没有对应的公式", the report is empty
    Refused,            // a rule of the city refuses the inputs; `error` says why
    Failed,             // an error ended the calculation; `error` says why, the report so far stays
};

// One parameter written as an expression of P and t, as the report shows it.
struct ParameterValue {
    QString label;                // "      167A = ", "      c = ", ...
    QString expression;           // as the formula holds it
    std::optional<QString> value; // empty: its evaluation ended the calculation
};

// The intensity read from the city's table of tabulated values.
struct TableLookup {
    double P = 0; // years, as asked
    double t = 0; // min, as asked
    bool found = false;
    double q_lsha = 0;
    QString source; // of the city's first formula, shown as where the data comes from
    QString area;
};

// How the intensity was found, in the order the report tells it.
struct IntensityTrace {
    std::optional<TableLookup> table;
    bool interpolated = false; // no formula's period holds: the formula was interpolated
    int interpolationLower = -1;
    int interpolationUpper = -1;
    bool parametersEvaluated = false; // "区间变量计算"
    QList<ParameterValue> parameters;
    bool formulaHeader = false; // the formula, its source, area and conditions were reported
    // The automatic choice took the city's formula of this index, the first whose conditions
    // hold (-1: it took none, or the formula was picked).
    int chosenByConditions = -1;
};

struct CalcResult {
    CalcMode mode = CalcMode::RoofSingleDrain;
    CalcOutcome outcome = CalcOutcome::Completed;
    QString error; // plain text, without the "出错：" the window puts before it
    Error failure; // the same, with its number and field, when Refused or Failed
    TAllData data;
    IntensityTrace trace;

    // The formula evaluated, with its texts built; the computation text keeps the letters P and t.
    std::optional<TFormulaObject> formula;
    // Where it comes from: an index into the city's formulas (-1: none), and whether it is a
    // derived formula (parameters evaluated or interpolated) rather than that formula itself.
    int formulaIndex = -1;
    bool derivedFormula = false;
    std::optional<FormulaPanelTexts> panelTexts;
    // Empty, or the line telling that P or t lies outside what the formula states it holds for.
    QString rangeNotice;

    bool sized = false; // the pipes or the ditch were sized (their blocks belong to the report)
    // A roof mode's material whose pipe type the downpipe table does not list (a concrete pipe):
    // the type, and no downpipe was looked for.
    QString noDownpipeOfType;
};

// Whether the calculation answered its question: an intensity, and outside the table lookup a
// size for every pipe the mode sizes (or a ditch depth).
inline bool HasAnswer(const CalcResult& result) {
    if (result.outcome != CalcOutcome::Completed)
        return false;
    if (!result.sized)
        return true; // a tabulated intensity, or the detailed mode's intensity and flow
    const TAllData& d = result.data;
    if (!d.A_横管状态)
        return false;
    if (IsRoofMode(result.mode) && d.A_立管管径.trimmed().isEmpty())
        return false;
    return result.mode != CalcMode::RoofMultiDrain || d.A_悬吊管状态;
}
