#pragma once

#include "engine/hydraulics/pipe_series.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <set>

// What the calculation needs to know beyond the inputs and the city's formulas, stated as
// questions; storage answers them from the formula database and the user's files. Every answer
// comes from data loaded before a calculation starts and never changing during one, so several
// calculations may ask the same source at once.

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

// What a calculation asks about a city beyond its formulas.
class CityRuleSource {
public:
    virtual ~CityRuleSource() = default;

    // The automatic-choice rule of the city, or none.
    [[nodiscard]] virtual std::optional<AutoCityRule> AutoCity(const QString& province,
                                                               const QString& city) const = 0;
    // The tabulated intensity for the whole years of P and whole minutes of t, or none.
    [[nodiscard]] virtual std::optional<TabulatedIntensity> LookupTable(qint64 autocityid, double P,
                                                                        double t) const = 0;
    // The whole return periods (years, above 0) the city's table holds.
    [[nodiscard]] virtual std::set<double> TabulatedPeriods(qint64 autocityid) const = 0;
};

// A source that knows no automatic city, for callers that always name their formula.
class NoCityRules final : public CityRuleSource {
public:
    std::optional<AutoCityRule> AutoCity(const QString&, const QString&) const override {
        return std::nullopt;
    }
    std::optional<TabulatedIntensity> LookupTable(qint64, double, double) const override {
        return std::nullopt;
    }
    std::set<double> TabulatedPeriods(qint64) const override { return {}; }
};
