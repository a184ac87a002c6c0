#pragma once

#include "models/main_window_controls.h"
#include "engine/detail/detailed_calculation.h"

#include <QString>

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

    SegmentRunOutcome Run(TAllData& record);
    // For RunDetailedCalculation; refers to this calculator.
    SegmentDriver Driver() {
        return [this](TAllData& record) { return Run(record); };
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
