#pragma once

#include "models/rect_ditch_calc_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormRectDitchCalc;
}

// TFormRectDitchCalc: the open-ditch tool. Made for one opening from the form's defaults, shown
// modally, then destroyed.
class TFormRectDitchCalc : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormRectDitchCalc(UserPrompts* script, QWidget* parent);
    ~TFormRectDitchCalc() override;

    RectDitchCalcModel& Model() { return model_; }
    void Render();

private:
    template <typename F> void Handle(F&& handler);

    WidgetPrompts prompts_;
    RectDitchCalcModel model_;
    bool rendering_ = false;
    std::unique_ptr<Ui::TFormRectDitchCalc> ui_;
};
