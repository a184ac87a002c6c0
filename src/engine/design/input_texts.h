#pragma once

#include "common/error.h"
#include "engine/design/all_data.h"
#include "engine/design/calc_inputs.h"

#include <QString>

#include <optional>

// The captions of the input buttons, which follow the mode and the material; the slope's and the
// duration's also name their edits in refusals.
struct InputCaptions {
    QString stormTime;
    QString slope;
    QString material;
    QString count;
};
InputCaptions CaptionsFor(CalcMode mode, const QString& material);

// The texts of the main window's input edits as typed.
struct CalcInputTexts {
    QString repeatYear;     // P, years
    QString stormTime;      // t, min (t1 in the detailed mode)
    QString flowArea;       // F, m²
    QString runoff;         // ψ
    QString pipeCount;      // n
    QString flowK;          // k
    QString slope;          // ‰
    QString suspendedSlope; // ‰
    QString ditchWidth;     // m
    QString roughness;      // Manning's n of a ditch
    QString sideSlope;      // m of a trapezoidal ditch
};

// The texts a mode starts with: what the window shows before any input.
CalcInputTexts ModeDefaultTexts(CalcMode mode);

// The material a mode starts with, as a position in the material list: a roof pipe for the roof
// modes, a large outdoor pipe for the outdoor modes. The ditch kinds at the end of the list do not
// count: a catalogue with fewer pipes takes its last pipe rather than a ditch. -1: no pipes.
int DefaultMaterialPosition(const QStringList& materials, CalcMode mode);

// The field whose text was refused: its edit and the label its message names.
struct InputRefusal {
    QString editName;
    QString label;    // "[重现期P]"
    QString accepted; // for a number refused by its range: "应在 0.01～1 之间"
    Error ToError() const {
        if (accepted.isEmpty())
            return Error::Of(ErrorCode::InvalidInput, label);
        return Error::Of(ErrorCode::InputOutOfRange, label, {accepted});
    }
    QString Message() const { return ToError().Shown(); }
};

// Reads one number text. Refused: not a number, zero where a zero has no meaning, or a return
// period that the city's formulas cannot take (lg P must exist, and for some cities exceed 0).
// A refused number that reads as a number is still written to target.
bool ReadInputNumber(const QString& text, bool nonZero, bool isReturnPeriod, const QString& city,
                     double& target);

// Whether a value read from the edit of that name lies in the range that has a physical
// meaning for it (an edit without a range accepts every number): P 0.1–1000 years, t 0.01–1440
// min, F 0.01 m²–100 km², ψ 0.01–1, n 1–10,000, k 0.1–10, slopes 0.01–1000 ‰, ditch width
// 0.01–100 m, roughness 0.001–1, side slope 0.01–100.
bool InputWithinRange(const QString& editName, double value);

// What the field accepts, for the message of a number refused by its range or by the city's rule
// for the return period ("应在 0.1～1000 年之间"); empty for a field without a range.
QString AcceptedRangeText(const QString& editName, const QString& city);

// The refusal of a field's text: a number that is not zero (zero and a text that is not a number
// are simply wrong) also says what the field accepts.
InputRefusal RefuseInput(const QString& editName, const QString& label, const QString& text,
                         const QString& city);

// Reads the texts the mode uses into the record, in the order the window checks them, and
// stops at the first refused one. Reads the ditch inputs for a material named a ditch. The
// duration and the slope are labelled by their captions. A number outside its field's range is
// refused as a wrong number is.
std::optional<InputRefusal> ReadCalcInputTexts(const CalcInputTexts& texts, CalcMode mode,
                                               const QString& material, const QString& city,
                                               const InputCaptions& captions, TAllData& record);
