#pragma once

#include "models/add_modify_formula_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

// TFormAddModifyFormula: the user formula editor. The main window owns the model (deleting a
// formula needs no window); this dialog is made on first use and kept.
class TFormAddModifyFormula : public QDialog {
    Q_OBJECT
public:
    // script: the test script of the main window's prompts, or null.
    TFormAddModifyFormula(AddModifyFormulaModel& model, UserPrompts* script, QWidget* parent);

    WidgetPrompts& Prompts() { return prompts_; }
    // Empties the share fields for a new showing.
    void Prepare();
    // Shows the editor modally as the model prepared it; true when a formula was saved.
    bool Execute();
    void Render();

private:
    template <typename F> void Handle(F&& handler);
    QLineEdit* MakeParameterEdit(const QString& name, int width);

    WidgetPrompts prompts_;
    AddModifyFormulaModel& model_;
    bool rendering_ = false;

    QLineEdit* EditProvince;
    QLineEdit* EditCity;
    QComboBox* ComboBoxType_DanWei;
    QComboBox* ComboBoxType_YangShi;
    QComboBox* ComboBoxType_DuiShu;
    QLabel* Label_qi_1;
    QLabel* Label_LeftBracket_1;
    QLabel* Label_LGLN_1;
    QLabel* Label_RightBracket_1;
    QLineEdit* Edit_a1_1;
    QLineEdit* Edit_c_1;
    QLineEdit* Edit_b_1;
    QLineEdit* Edit_n_1;
    QCheckBox* CheckBoxShare;
    QGroupBox* GroupBox_Share;
    QLineEdit* EditMemo;
    QLineEdit* EditFormulaSourth;
    QListWidget* ListBoxAboutFiles;
};
