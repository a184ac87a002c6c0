#pragma once

#include "models/add_modify_formula_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

#include <memory>

class FileFolders;

namespace Ui {
class TFormAddModifyFormula;
}

// TFormAddModifyFormula: the user formula editor. The main window owns the model (deleting a
// formula needs no window); this dialog is made on first use and kept.
class TFormAddModifyFormula : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormAddModifyFormula(AddModifyFormulaModel& model, UserPrompts* script, FileFolders& folders,
                          QWidget* parent);
    ~TFormAddModifyFormula() override;

    WidgetPrompts& Prompts() { return prompts_; }
    // Empties the share fields for a new showing.
    void Prepare();
    // Shows the editor modally as the model prepared it; true when a formula was saved.
    bool Execute();
    void Render();

private:
    template <typename F> void Handle(F&& handler);
    // The window takes the size of what it shows (the share group comes and goes with its box),
    // within its screen.
    void FitToContent();

    WidgetPrompts prompts_;
    AddModifyFormulaModel& model_;
    FileFolders& folders_;
    bool rendering_ = false;
    QSize fittedTo_; // the size the window last took from what it shows
    QWidget* scrollArea_;
    std::unique_ptr<Ui::TFormAddModifyFormula> ui_;
};
