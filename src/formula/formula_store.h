#pragma once

#include <QHash>
#include <QString>

#include <optional>

class FormulaDatabase;

// How the formula of a city marked for automatic choice is found (column calc_type of table
// autocity). Values the program does not know evaluate nothing, as None does.
enum class CalcType {
    None,                 // 0: nothing is evaluated
    AutoOrInterpolate,    // 1: choose by conditions, else interpolate between neighbouring periods
    AutoOrNone,           // 2, 4 and 6: choose by conditions, else "没有对应的公式"
    TableLookup,          // 3: the tabulated intensity, else choose by conditions
    AutoOnly,             // 5: choose by conditions, else "没有找到合适的公式"
    AutoReturnPeriodList, // 4: as AutoOrNone; the return period is picked from a list
};

CalcType CalcTypeFromCode(qint64 calc_type);

// A city whose formula is chosen automatically.
struct AutoCityRule {
    qint64 calcTypeCode = 0;
    qint64 autocityid = 0;
    CalcType Type() const { return CalcTypeFromCode(calcTypeCode); }
};

// Whether a city chosen automatically also has a general formula (总公式) to fall back on when the
// user asks for it (总公式优先): not where every formula holds for a period or a duration only.
bool HasGeneralFormula(const AutoCityRule& rule);

// A tabulated intensity: the value and the unit code of its type (bits 4-5).
struct TabulatedIntensity {
    qint32 type = 0;
    double value = 0;
};

// What a calculation asks the formula database about a city beyond its formulas. The database
// never changes while the program runs, so each city's answer is read once and kept.
class FormulaStore {
public:
    explicit FormulaStore(FormulaDatabase& db) : db_(db) {}

    // The automatic-choice rule of the city, or none. Database errors throw RainError.
    std::optional<AutoCityRule> AutoCity(const QString& province, const QString& city) const;
    // The tabulated intensity for the whole years of P and whole minutes of t, or none.
    std::optional<TabulatedIntensity> LookupTable(qint64 autocityid, double P, double t) const;

    FormulaDatabase& Database() const { return db_; }

private:
    FormulaDatabase& db_;
    mutable QHash<QString, std::optional<AutoCityRule>> autoCities_;
};
