#pragma once

#include "models/detail_calc_model.h"
#include "models/segment_calculator.h"

class MainWindowModel;
class UserPrompts;

// The main window's side of the detailed calculation: its inputs of the detailed mode, the
// segment calculation on its formula store and pipe catalogue, and its material list.
class MainWindowDetailHost : public DetailHost {
public:
    MainWindowDetailHost(MainWindowModel& model, UserPrompts& prompts);

    DetailFileSettings CurrentSettings() const override;
    void ApplySettings(const DetailFileSettings& settings) override;
    DetailRunSettings RunSettings() const override;
    SegmentDriver Driver() override { return calculator_.Driver(); }
    const PipeCatalogue& Pipes() const override;
    QString FormulaText() const override { return calculator_.FormulaText(); }
    SegmentWindowDefaults SegmentDefaults() const override;
    // The settings and materials, the city's formulas, the picked one and 总公式优先.
    DetailResultInputs ResultInputs() const override;
    FileFolders& Folders() override;
    Result<QString> ChainSwmmText(const SegmentList& segments, bool allowExtrapolation) override;

private:
    MainWindowModel& model_;
    SegmentCalculator calculator_;
};
