#pragma once

#include "models/pipe_calc_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// TFormPipeCalc: the rain-pipe tool. Made for one opening with the main window's values, shown
// modally, then destroyed.
class TFormPipeCalc : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormPipeCalc(PipeSources sources, UserPrompts* script, QWidget* parent);

    void Open(const QStringList& mainMaterials, int mainSelected, const QString& slopeText,
              double flowPerPipe_ls);
    PipeCalcModel& Model() { return model_; }
    void Render();

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <typename F> void Handle(F&& handler);

    WidgetPrompts prompts_;
    PipeCalcModel model_;
    bool rendering_ = false;

    QComboBox* cbb_Pipe;
    QLineEdit* edt_Flow;
    QComboBox* cbb_Flow;
    QCheckBox* chk_CalcByInner;
    QRadioButton* rb_ByPoDu;
    QRadioButton* rb_ByDiameter;
    QToolButton* btn_PoDu;
    QLineEdit* edt_PoDu;
    QToolButton* btn_Diameter;
    QComboBox* cbb_Diameter;
    QLabel* lbl_RealFlow;
};
