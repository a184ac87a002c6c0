#pragma once

#include "models/pipe_calc_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPipeCalc;
}

// TFormPipeCalc: the rain-pipe tool. Made for one opening with the main window's values, shown
// modally, then destroyed.
class TFormPipeCalc : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormPipeCalc(PipeSources sources, UserPrompts* script, QWidget* parent);
    ~TFormPipeCalc() override;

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
    std::unique_ptr<Ui::TFormPipeCalc> ui_;
};
