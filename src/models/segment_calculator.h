#pragma once

#include "models/main_window_controls.h"
#include "engine/detail/detailed_calculation.h"
#include "engine/formula/intensity_helpers.h"

#include <QString>

#include <memory>

class FormulaStore;
class PipeCatalogue;
class UserPrompts;

// The intensity and the rain flow of one segment, by Calculate in the detailed mode on the main
// window's choice: its province and city, the city's formulas, the picked formula, 总公式优先,
// the ground collection time t1 and 按内径计算. A refused t1, a refused return period, a city
// without an applicable formula or an error of the formula is a failed segment with its message;
// a refused t1 also gets the balloon at its edit.
class SegmentCalculator {
public:
    SegmentCalculator(const MainWindowControls& controls, const CityFormulaList& formulas,
                      const FormulaStore& store, const PipeCatalogue& pipes,
                      UserPrompts* balloons = nullptr)
        : controls_(controls), formulas_(formulas), store_(store), pipes_(pipes),
          balloons_(balloons) {}

    // With the city's formulas compiled by the caller, or compiled for this segment alone.
    SegmentRunOutcome Run(TAllData& record, const CompiledCityFormulas* compiled = nullptr);
    // For RunDetailedCalculation; refers to this calculator. The city's formulas are compiled once
    // for the run, which evaluates them for every segment.
    SegmentDriver Driver() {
        auto compiled = std::make_shared<const CompiledCityFormulas>(formulas_);
        return [this, compiled](TAllData& record) { return Run(record, compiled.get()); };
    }
    // The display text of the formula of the last segment worked (the calculation book's).
    const QString& FormulaText() const { return formulaText_; }

private:
    const MainWindowControls& controls_;
    const CityFormulaList& formulas_;
    const FormulaStore& store_;
    const PipeCatalogue& pipes_;
    UserPrompts* balloons_;
    QString formulaText_;
};
