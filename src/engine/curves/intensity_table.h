#pragma once

#include "engine/formula/formula_object.h"

#include <QList>
#include <QString>

class CityRuleSource;

// The intensity table of a city (暴雨强度查算表): q over a grid of return periods and durations,
// each cell found by the very determination a calculation uses, so that the table shows what a
// calculation at that P and t would use and never an intensity of its own.

enum class IntensityUnit { LSha, MmMin, MmH };

// How a cell's intensity was found.
enum class CellSource {
    None,         // no formula applies: the cell stays empty
    Formula,      // a formula of the city as it stands
    Interval,     // a formula whose parameters are expressions of P (区间公式)
    Interpolated, // interpolated between the formulas of two neighbouring periods
    Table,        // the city's table of tabulated values
};

struct IntensityCell {
    CellSource source = CellSource::None;
    double q_lsha = 0;     // L/(s·ha)
    double q_mmmin = 0;    // mm/min
    double q_mmh = 0;      // mm/h
    QString formulaTitle;  // the title of the formula used; empty for a tabulated value
    QString formulaText;   // the expression used, its parameters as evaluated for a derived one
    QString formulaSource; // its citation, or that of the city's table for a tabulated value
    // P or t lies outside what the formula used states it holds for: the value is a guess.
    bool extrapolated = false;

    bool HasValue() const { return source != CellSource::None; }
    double Value(IntensityUnit unit) const;
};

struct IntensityTableRequest {
    QString province;
    QString city;
    // The city's formulas in list order, and the formula picked in the list (one of them, or
    // none); the picked formula counts where the city's formula is not chosen by P and t, or
    // where 总公式优先 asks for it.
    const CityFormulaList* formulas = nullptr;
    const TFormulaObject* picked = nullptr;
    bool mainFormulaFirst = false;
    // Empty: the city's own grid (the defaults, widened and narrowed to what its formulas and
    // table hold, with the periods and durations that no formula reaches left out). Given: exactly
    // these, empty cells included.
    QList<double> periods_y;
    QList<double> durations_min;
};

struct IntensityTable {
    QString province;
    QString city;
    QList<double> periods_y;
    QList<double> durations_min;
    QList<QList<IntensityCell>> cells; // [period][duration]

    bool HasAnyValue() const;
};

// 1, 2, 3, 5, 10, 20, 30, 50 and 100 years.
QList<double> DefaultReturnPeriods();
// 5, 10, 15, 20, 30, 45, 60, 90, 120, 150 and 180 minutes.
QList<double> DefaultDurations();

// Database errors throw RainError; an error inside one cell's determination leaves that cell
// empty.
IntensityTable ComputeIntensityTable(const IntensityTableRequest& request,
                                     const CityRuleSource& store);
