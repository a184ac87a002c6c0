#pragma once

#include "models/pipe_info_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPipeInfo;
}

// TFormPipeInfo: the pipe parameter editor. Made on the first opening and kept, so a later
// opening shows it as it was left, unsaved edits included.
class TFormPipeInfo : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormPipeInfo(PipeSources sources, UserPrompts* script, QWidget* parent);
    ~TFormPipeInfo() override;

    void FormCreate(const QStringList& mainMaterials, int mainSelected);
    PipeInfoModel& Model() { return model_; }
    void Render();

Q_SIGNALS:
    // A series was written; its name may be new to the main window's list.
    void saved(const QString& name);

private:
    template <typename F> void Handle(F&& handler);
    void RenderGrid();

    WidgetPrompts prompts_;
    PipeInfoModel model_;
    bool rendering_ = false;
    std::unique_ptr<Ui::TFormPipeInfo> ui_;
};
