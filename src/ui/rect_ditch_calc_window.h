#pragma once

#include "models/rect_ditch_calc_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// TFormRectDitchCalc: the open-ditch tool. Made for one opening from the form's defaults, shown
// modally, then destroyed.
class TFormRectDitchCalc : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormRectDitchCalc(UserPrompts* script, QWidget* parent);

    RectDitchCalcModel& Model() { return model_; }
    void Render();

private:
    template <typename F> void Handle(F&& handler);

    WidgetPrompts prompts_;
    RectDitchCalcModel model_;
    bool rendering_ = false;

    QComboBox* cbb_GouStyleList;
    QLineEdit* edt_GouKuan;
    QLineEdit* edt_CuCaoXiShu;
    QLineEdit* edt_ShuiLiPoJiang;
    QToolButton* btn_BianPoXiShu;
    QLineEdit* edt_BianPoXiShu;
    QRadioButton* rb_ByShuiShen;
    QRadioButton* rb_ByLiuLiang;
    QToolButton* btn_ShuiShen;
    QLineEdit* edt_ShuiShen;
    QToolButton* lbl_ShuiShen;
    QToolButton* btn_LiuLiang;
    QLineEdit* edt_LiuLiang;
    QComboBox* cbb_LiuLiang;
    QLabel* lbl_Result;
};
