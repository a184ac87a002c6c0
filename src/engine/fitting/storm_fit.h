#pragma once

#include "common/result.h"
#include "engine/curves/intensity_table.h"

#include <QList>
#include <QString>

#include <optional>

// Storm-intensity formulas fitted to a table of intensities over durations and return periods:
// the general formula i = A1(1 + C·lgP)/(t + b)^n over the whole table, or one formula
// i = A/(t + b)^n per return period; i in mm/min, t in minutes, P in years (q = 167·i).

// The unit's text as a table writes it ("L/(s·ha)", "mm/min", "mm/h"), and the other way, as
// UnitFromText reads every unit's text.
QString FitUnitText(IntensityUnit unit);
std::optional<IntensityUnit> FitUnitFromText(const QString& text);

struct IntensityFitTable {
    QList<double> durations_min; // one per row
    QList<double> periods_years; // one per column
    QList<QList<double>> values; // [row][column] in unit; NaN for an empty cell
    IntensityUnit unit = IntensityUnit::MmMin;
    // Where the user sees each row and column (a spreadsheet's row number, 1 = the first row, and
    // column number, 1 = A), so that a message can point at the cell; empty: row k is k + 2 and
    // column k is k + 2, as in a table whose labels take the first row and column.
    QList<int> rowNumbers;
    QList<int> columnNumbers;
};

// "B", "AA": a column number (1 = A) as a spreadsheet writes it.
QString FitColumnName(int column);

struct FitCell {
    double duration_min = 0, period_years = 0;
    double table_mmmin = 0, fitted_mmmin = 0;
    double absolute_mmmin = 0;   // fitted − table
    double relative_percent = 0; // (fitted − table)/table · 100
};

// The errors of a set of cells: the means of |absolute| and of |relative|.
struct FitErrors {
    double meanAbsolute_mmmin = 0;
    double meanRelative_percent = 0;
};

struct PeriodFit {
    double period_years = 0;
    // Only for a formula per period: its own parameters (A in mm/min).
    double a_mmmin = 0, b = 0, n = 0;
    FitErrors errors;
    // Which rule judges this period, and whether it holds.
    bool judgedByRelative = false;
    bool accepted = false;
};

// The acceptance rule: the mean absolute error may be at most 0.05 mm/min where intensities are
// low, and the mean relative error at most 5 % where they are high. Here the low region is the
// return periods up to 20 years (the 2 to 20 years over which these formulas are usually checked,
// and the shorter ones, lower still), the high region those above 20 years; each region's mean
// is taken over all its cells, and a region without cells passes.
inline constexpr double kAcceptAbsolute_mmmin = 0.05;
inline constexpr double kAcceptRelative_percent = 5.0;
inline constexpr double kAcceptLowRegionUpTo_years = 20.0;

// The b and n a fitted formula may have: the formulas of the database have b from 1.2 to 52 min
// and n from 0.44 to 1.04, and these bounds leave room around them. A fit outside them is
// refused (a table of one number throughout fits b = 2e16, n = 1e-17 "exactly").
inline constexpr double kFitLeastB_min = 0;
inline constexpr double kFitMostB_min = 100;
inline constexpr double kFitLeastN = 0.2;
inline constexpr double kFitMostN = 1.5;

// The fitted intensity at 5 min and P = 1 year that real formulas give, in mm/min: 1.19 to
// 2.44 in the database (its 81 formulas that hold at P = 1), about 0.2 in the dry north-west.
// Outside these bounds the fit says that the table's unit may be wrong (a table in L/(s·ha) read as
// mm/h gives a formula 2.78 times too high, one in mm/h read as mm/min one 60 times).
inline constexpr double kPlausible5MinLeast_mmmin = 0.2;
inline constexpr double kPlausible5MinMost_mmmin = 3.5;

struct FitAcceptance {
    bool hasLow = false, hasHigh = false;
    double lowMeanAbsolute_mmmin = 0;    // over the cells with P ≤ 20
    double highMeanRelative_percent = 0; // over the cells with P > 20
    bool lowAccepted = true, highAccepted = true;
    bool accepted() const { return lowAccepted && highAccepted; }
};

struct StormFit {
    bool perPeriod = false;
    // The general formula (perPeriod false): A1 in mm/min.
    double a1_mmmin = 0, c = 0, b = 0, n = 0;
    QList<PeriodFit> periods;    // in the table's column order
    QList<QList<FitCell>> cells; // [row][column]
    FitErrors overall;
    FitAcceptance acceptance;
    int iterations = 0;
    // The starting values the heuristic gave (general formula: A1, C, b, n), for the record.
    QList<double> start;
    // What the fit should make the user look at, although it was made: the unit that makes the
    // intensities implausible.
    QList<Error> notices;
};

// The verdict on a fit's cells.
FitAcceptance AcceptanceOf(const QList<QList<FitCell>>& cells);

// The general formula over the whole table. Needs at least 4 durations and 2 return periods.
// Either fit refuses a b or an n outside the bounds above.
Result<StormFit> FitGeneralFormula(const IntensityFitTable& table);
// One formula per return period. Needs at least 4 durations.
Result<StormFit> FitPerPeriod(const IntensityFitTable& table);

// The table's values in mm/min, after the checks both fits make (the refusals name the cell).
Result<QList<QList<double>>> CheckedIntensities(const IntensityFitTable& table, int leastPeriods);
