#include "ui/add_modify_formula_window.h"

#include "common/rain_error.h"
#include "ui/file_dialogs.h"
#include "ui/screen_fit.h"
#include "ui/tool_window_parts.h"
#include "ui_add_modify_formula_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

void ShowParameter(QLineEdit* edit, const ParameterEditState& state) {
    if (edit->text() != state.text)
        edit->setText(state.text);
    edit->setPlaceholderText(state.hint);
    edit->setToolTip(state.tooltip);
    edit->setAccessibleName(state.hint); // what an error calls the parameter
}

void ShowChoice(QComboBox* box, const ComboBoxState& state) {
    if (box->count() != state.items.size()) {
        box->clear();
        box->addItems(state.items);
    }
    box->setCurrentIndex(state.itemIndex);
}

} // namespace

TFormAddModifyFormula::TFormAddModifyFormula(AddModifyFormulaModel& model, UserPrompts* script,
                                             FileFolders& folders, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(model), folders_(folders), ui_(std::make_unique<Ui::TFormAddModifyFormula>()) {
    ui_->setupUi(this);
    prompts_.SetScript(script);

    // The expression panel stands like the formula: numerator over a bar over (t+b) to the n,
    // on the colour of an input.
    ui_->PanelExpression_1->setBackgroundRole(QPalette::Base);
    QFont formulaFont = font();
    formulaFont.setPointSizeF(formulaFont.pointSizeF() * 1.4);
    for (QLabel* label : {ui_->Label_qi_1, ui_->Label_LeftBracket_1, ui_->Label_LGLN_1,
                          ui_->Label_RightBracket_1, ui_->Label_t_1, ui_->Label_Bracket_1})
        label->setFont(formulaFont);
    ui_->exponent->addSpacing(ui_->Edit_n_1->sizeHint().height() * 2 / 3); // raised
    ui_->ListBoxAboutFiles->setFixedHeight(ui_->ListBoxAboutFiles->fontMetrics().height() * 4 + 8);
    // As tall as what it shows (the share group comes and goes with its box), and scrolled
    // where the screen is smaller.
    scrollArea_ = ScrollWhenTooSmall(ui_->layout, ui_->content);

    const struct {
        QLineEdit* edit;
        EditState AddModifyFormulaModel::*state;
    } edits[] = {
        {ui_->EditProvince, &AddModifyFormulaModel::EditProvince},
        {ui_->EditCity, &AddModifyFormulaModel::EditCity},
        {ui_->EditMemo, &AddModifyFormulaModel::EditMemo},
        {ui_->EditFormulaSourth, &AddModifyFormulaModel::EditFormulaSourth},
    };
    for (const auto& e : edits)
        connect(e.edit, &QLineEdit::textEdited, this,
                [this, state = e.state](const QString& text) { (model_.*state).text = text; });
    const struct {
        QLineEdit* edit;
        ParameterEditState AddModifyFormulaModel::*state;
    } parameters[] = {
        {ui_->Edit_a1_1, &AddModifyFormulaModel::Edit_a1_1},
        {ui_->Edit_c_1, &AddModifyFormulaModel::Edit_c_1},
        {ui_->Edit_b_1, &AddModifyFormulaModel::Edit_b_1},
        {ui_->Edit_n_1, &AddModifyFormulaModel::Edit_n_1},
    };
    for (const auto& p : parameters)
        connect(p.edit, &QLineEdit::textEdited, this,
                [this, state = p.state](const QString& text) { (model_.*state).text = text; });
    const struct {
        QComboBox* box;
        ComboBoxState AddModifyFormulaModel::*state;
    } choices[] = {
        {ui_->ComboBoxType_DanWei, &AddModifyFormulaModel::ComboBoxType_DanWei},
        {ui_->ComboBoxType_YangShi, &AddModifyFormulaModel::ComboBoxType_YangShi},
        {ui_->ComboBoxType_DuiShu, &AddModifyFormulaModel::ComboBoxType_DuiShu},
    };
    for (const auto& c : choices)
        connect(c.box, &QComboBox::activated, this, [this, state = c.state](int index) {
            Handle([this, state, index] {
                (model_.*state).Select(index);
                model_.ComboBoxType_YangShiChange();
            });
        });
    connect(ui_->CheckBoxShare, &QCheckBox::clicked, this, [this](bool checked) {
        Handle([this, checked] {
            model_.CheckBoxShare.checked = checked;
            model_.CheckBoxShareClick();
        });
    });
    connect(ui_->ButtonAdd, &QToolButton::clicked, this, [this] {
        const QStringList paths =
            AskOpenFiles(this, folders_, u"添加附件"_s, {u"暴雨强度公式相关文件(*.*)"_s});
        Handle([this, paths] { model_.AddAttachments(paths); });
    });
    connect(ui_->ButtonDel, &QToolButton::clicked, this, [this] {
        const int row = ui_->ListBoxAboutFiles->currentRow();
        Handle([this, row] { model_.ButtonDelClick(row); });
    });
    connect(ui_->ButtonOK, &QPushButton::clicked, this, [this] {
        bool saved = false;
        Handle([this, &saved] { saved = model_.ButtonOKClick(); });
        if (saved)
            accept();
    });
    connect(ui_->ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
}

TFormAddModifyFormula::~TFormAddModifyFormula() = default;

void TFormAddModifyFormula::Prepare() {
    Handle([this] { model_.FormShow(); });
}

bool TFormAddModifyFormula::Execute() {
    Prepare();
    return exec() == QDialog::Accepted;
}

template <typename F> void TFormAddModifyFormula::Handle(F&& handler) {
    RunWindowEvent(rendering_, prompts_, handler, [this] { Render(); });
}

void TFormAddModifyFormula::Render() {
    rendering_ = true;
    setWindowTitle(model_.Caption);
    const std::pair<QLineEdit*, const EditState*> edits[] = {
        {ui_->EditProvince, &model_.EditProvince},
        {ui_->EditCity, &model_.EditCity},
        {ui_->EditMemo, &model_.EditMemo},
        {ui_->EditFormulaSourth, &model_.EditFormulaSourth},
    };
    for (const auto& [edit, state] : edits) {
        if (edit->text() != state->text)
            edit->setText(state->text);
        edit->setEnabled(state->enabled);
    }
    ShowChoice(ui_->ComboBoxType_DanWei, model_.ComboBoxType_DanWei);
    ShowChoice(ui_->ComboBoxType_YangShi, model_.ComboBoxType_YangShi);
    ShowChoice(ui_->ComboBoxType_DuiShu, model_.ComboBoxType_DuiShu);
    ui_->Label_qi_1->setText(model_.Label_qi_1.caption);
    ui_->Label_LeftBracket_1->setText(model_.Label_LeftBracket_1.caption);
    ui_->Label_LGLN_1->setText(model_.Label_LGLN_1.caption);
    ui_->Label_RightBracket_1->setText(model_.Label_RightBracket_1.caption);
    ui_->Label_RightBracket_1->setVisible(!model_.Label_RightBracket_1.caption.isEmpty());
    ShowParameter(ui_->Edit_a1_1, model_.Edit_a1_1);
    ShowParameter(ui_->Edit_c_1, model_.Edit_c_1);
    ShowParameter(ui_->Edit_b_1, model_.Edit_b_1);
    ShowParameter(ui_->Edit_n_1, model_.Edit_n_1);
    ui_->CheckBoxShare->setChecked(model_.CheckBoxShare.checked);
    ui_->GroupBox_Share->setVisible(model_.GroupBox_ShareVisible);
    ui_->ListBoxAboutFiles->clear();
    ui_->ListBoxAboutFiles->addItems(model_.ListBoxAboutFiles);
    FitToContent();
    rendering_ = false;
}

void TFormAddModifyFormula::FitToContent() {
    // Only when what the window shows needs another size: a size the user gave it stays.
    // Laid out afresh first: a nested layout keeps the hint it had until its top one is
    // activated, and the scroll area asks the content's hint.
    ui_->contentLayout->activate();
    scrollArea_->updateGeometry();
    layout()->activate();
    const QSize wanted = sizeHint();
    if (wanted == fittedTo_)
        return;
    fittedTo_ = wanted;
    resize(wanted);
    if (isVisible())
        FitToScreen(this);
}
