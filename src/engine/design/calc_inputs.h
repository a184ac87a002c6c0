#pragma once

#include "engine/design/all_data.h"
#include "engine/formula/formula_object.h"

class CompiledCityFormulas;

// The four calculation modes of the main window.
enum class CalcMode {
    RoofSingleDrain = 1, // 屋面单斗重力流: vertical and discharge pipe
    RoofMultiDrain = 2,  // 屋面多斗重力流: suspended, vertical and discharge pipe
    OutdoorEstimate = 3, // 室外估算: one outdoor pipe or ditch
    OutdoorDetailed = 4, // 室外详算: intensity and flow of one segment, no sizing, no report
};

inline bool IsRoofMode(CalcMode mode) {
    return mode == CalcMode::RoofSingleDrain || mode == CalcMode::RoofMultiDrain;
}

// What one calculation starts from.
struct CalcInputs {
    CalcMode mode = CalcMode::RoofSingleDrain;
    // Province, City and the input fields (P, t, F, ψ, k, n, slopes, material, by-inner, the ditch
    // fields). The result starts as a copy of it: a field the calculation does not reach keeps
    // the value given here, which is how the segment loop keeps a segment's own numbers.
    TAllData record;
    // The city's formulas in list order; the automatic choice searches them in this order.
    const CityFormulaList* formulas = nullptr;
    // The formula the user picked in the list (one of `formulas`), or none.
    const TFormulaObject* picked = nullptr;
    // 总公式优先: the picked formula is used even where the city's formula is chosen by P and t.
    bool mainFormulaFirst = false;
    // The same formulas compiled, from a caller that calculates many times on one list; without
    // them (or for a formula changed since) the calculation compiles the formula it uses itself.
    const CompiledCityFormulas* compiled = nullptr;
};
