#pragma once

#include "models/main_window_controls.h"
#include "models/control_state.h"

#include <QString>
#include <QStringList>

#include <optional>

class FormulaChoice;
class UserFormulaFile;
class UserPrompts;

// A parameter edit of the expression panel: its grey hint is also its name in messages.
struct ParameterEditState {
    QString text;
    QString hint;
    QString tooltip;
};

// The three choices of the editor as item positions of its combo boxes.
struct EditorFormulaType {
    int unit = 0;  // 0 q in L/(s·ha), 1 i in mm/min, 2 i in mm/h
    int style = 0; // 0 样式一, 1 样式二
    int log = 0;   // 0 lg, 1 ln
};

// The Formula_Type the editor writes: one unit value, one style bit, one logarithm bit.
qint32 ComposeFormulaType(const EditorFormulaType& type);
// What the editor shows for a formula, decoded as the formula texts decode it (style two and the
// common logarithm win, the unit is one two-bit field). Nullopt for a formula the editor cannot
// show: no style or logarithm bit, no unit, or the quotient form.
std::optional<EditorFormulaType> DecodeFormulaType(qint32 type, const QString& a1);
// The lowest id above 50000 that no formula line of the user's file uses.
QString NextUserFormulaId(const QStringList& userFormulaLines);
// The first number written straight against P or T ("2P", "P2"), which the parameter
// evaluation would read as one number; empty when there is none.
QString ImplicitProductIn(const QString& expression);

// The user formula editor (TFormAddModifyFormula) and the deletion of a formula, without the
// window. It adds a formula of the user's own or modifies the formula of the selected list entry,
// writes the user formula file back whole (atomically, in the encoding it was read in), rebuilds
// the province list and selects the saved formula, which calculates. Deleting removes the user's
// lines of that formula and hides a database formula for good.
class AddModifyFormulaModel {
public:
    enum class Mode { Add, Modify };

    AddModifyFormulaModel(MainWindowControls& main, FormulaChoice& choice, UserFormulaFile& file,
                          UserPrompts& prompts);

    // 修改 and 删除 have a formula to act on: one the user picked, not the automatic choice.
    bool CanModifyOrDelete() const;

    // 添加 (tag 1) or 修改 (tag 2): prepares the window; true when it is to be shown modally.
    bool buttonAddClick(int tag);
    // 添加 filled in with a formula found elsewhere (a fit to a table): the unit as the unit
    // combo's item, the parameters' texts and the citation, which the window's showing keeps.
    bool AddFilledIn(int unit, const QString& a1, const QString& c, const QString& b,
                     const QString& n, const QString& source);
    void FormShow();
    // The change handler of the three combo boxes: the panel's labels and hints.
    void ComboBoxType_YangShiChange();
    // 确定: checks the fields and saves. True when the window closes; a refused field or a failed
    // write keeps it open with everything typed.
    bool ButtonOKClick();
    void CheckBoxShareClick();
    // The files chosen in the attachment dialog; a path already listed is skipped.
    void AddAttachments(const QStringList& paths);
    void ButtonDelClick(int selectedIndex);

    // 删除公式 of the main menu and of the formula panel.
    void Menu_DelCurrentFormulaClick();

    Mode mode() const { return mode_; }

    QString Caption;
    EditState EditProvince;
    EditState EditCity;
    ComboBoxState ComboBoxType_DanWei;
    ComboBoxState ComboBoxType_YangShi;
    ComboBoxState ComboBoxType_DuiShu;
    LabelState Label_qi_1;
    LabelState Label_LeftBracket_1;
    LabelState Label_LGLN_1;
    LabelState Label_RightBracket_1;
    ParameterEditState Edit_a1_1;
    ParameterEditState Edit_c_1;
    ParameterEditState Edit_b_1{{}, QStringLiteral("b"), QStringLiteral("b")};
    ParameterEditState Edit_n_1{{}, QStringLiteral("n"), QStringLiteral("n")};
    // Sharing is not wired to a server yet: the box starts unticked and nothing is sent.
    CheckBoxState CheckBoxShare;
    bool GroupBox_ShareVisible = false;
    EditState EditMemo;
    EditState EditFormulaSourth;
    QStringList ListBoxAboutFiles; // file names; the full paths are kept alongside
    QStringList attachmentPaths;
    int ClientHeight = 250;

private:
    // Refuses the first field that cannot be saved; true when all can.
    bool CheckFields();
    bool Save();
    void SelectSaved(const QString& province, const QString& city, const QString& id);
    // After a save refused because another window changed the file: the lists show the file.
    void TakeLinesChangedElsewhere(const QStringList& lines);
    void ShowError(const QString& text);

    MainWindowControls& main_;
    FormulaChoice& choice_;
    UserFormulaFile& file_;
    UserPrompts& prompts_;
    Mode mode_ = Mode::Add;
    QString modifiedId_;
    std::optional<QString> filledInSource_;
};
