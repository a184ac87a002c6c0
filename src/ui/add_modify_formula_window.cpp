#include "ui/add_modify_formula_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QComboBox* MakeChoice(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

void ShowParameter(QLineEdit* edit, const ParameterEditState& state) {
    if (edit->text() != state.text)
        edit->setText(state.text);
    edit->setPlaceholderText(state.hint);
    edit->setToolTip(state.tooltip);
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
                                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(model) {
    setObjectName(u"TFormAddModifyFormula"_s);
    prompts_.SetScript(script);

    EditProvince = new QLineEdit(this);
    EditProvince->setObjectName(u"EditProvince"_s);
    EditCity = new QLineEdit(this);
    EditCity->setObjectName(u"EditCity"_s);
    ComboBoxType_DanWei = MakeChoice(this, u"ComboBoxType_DanWei"_s);
    ComboBoxType_YangShi = MakeChoice(this, u"ComboBoxType_YangShi"_s);
    ComboBoxType_DuiShu = MakeChoice(this, u"ComboBoxType_DuiShu"_s);

    auto* places = new QGridLayout;
    places->setHorizontalSpacing(6);
    const auto field = [&](QGridLayout* grid, const QString& caption, QWidget* input, int row,
                           int column) {
        grid->addWidget(new QLabel(caption, this), row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(input, row, column + 1);
    };
    field(places, u"省/直辖市："_s, EditProvince, 0, 0);
    field(places, u"市/地："_s, EditCity, 0, 2);
    field(places, u"公式类型："_s, ComboBoxType_DanWei, 1, 0);
    field(places, u"公式样式："_s, ComboBoxType_YangShi, 2, 0);
    field(places, u"对数："_s, ComboBoxType_DuiShu, 2, 2);
    places->setColumnStretch(1, 1);
    places->setColumnStretch(3, 1);

    // The expression panel stands like the formula: numerator over a bar over (t+b) to the n.
    auto* PanelExpression_1 = new QFrame(this);
    PanelExpression_1->setObjectName(u"PanelExpression_1"_s);
    PanelExpression_1->setFrameShape(QFrame::StyledPanel);
    PanelExpression_1->setAutoFillBackground(true);
    PanelExpression_1->setBackgroundRole(QPalette::Base);
    QFont formulaFont = font();
    formulaFont.setPointSizeF(formulaFont.pointSizeF() * 1.4);
    Label_qi_1 = MakeLabel(PanelExpression_1, u"Label_qi_1"_s);
    Label_LeftBracket_1 = MakeLabel(PanelExpression_1, u"Label_LeftBracket_1"_s);
    Label_LGLN_1 = MakeLabel(PanelExpression_1, u"Label_LGLN_1"_s);
    Label_RightBracket_1 = MakeLabel(PanelExpression_1, u"Label_RightBracket_1"_s);
    auto* openT = MakeLabel(PanelExpression_1, u"Label_t_1"_s, u"(t+"_s);
    auto* closeT = MakeLabel(PanelExpression_1, u"Label_Bracket_1"_s, u")"_s);
    for (QLabel* label :
         {Label_qi_1, Label_LeftBracket_1, Label_LGLN_1, Label_RightBracket_1, openT, closeT})
        label->setFont(formulaFont);
    Edit_a1_1 = MakeParameterEdit(u"Edit_a1_1"_s, 96);
    Edit_c_1 = MakeParameterEdit(u"Edit_c_1"_s, 96);
    Edit_b_1 = MakeParameterEdit(u"Edit_b_1"_s, 72);
    Edit_n_1 = MakeParameterEdit(u"Edit_n_1"_s, 64);
    auto* bar = new QFrame(PanelExpression_1);
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Plain);
    bar->setLineWidth(1);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(3);
    upper->addWidget(Edit_a1_1);
    upper->addWidget(Label_LeftBracket_1);
    upper->addWidget(Edit_c_1);
    upper->addWidget(Label_LGLN_1);
    upper->addWidget(Label_RightBracket_1);
    auto* exponent = new QVBoxLayout;
    exponent->addWidget(Edit_n_1);
    exponent->addSpacing(Edit_n_1->sizeHint().height() * 2 / 3); // raised, as an exponent
    auto* lower = new QHBoxLayout;
    lower->setSpacing(3);
    lower->addStretch();
    lower->addWidget(openT);
    lower->addWidget(Edit_b_1);
    lower->addWidget(closeT);
    lower->addLayout(exponent);
    lower->addStretch();
    auto* expression = new QGridLayout(PanelExpression_1);
    expression->setContentsMargins(12, 8, 16, 8);
    expression->setVerticalSpacing(4);
    // The bar is as wide as the longer of the two lines, the formula centred in the panel.
    expression->setColumnStretch(0, 1);
    expression->addWidget(Label_qi_1, 0, 1, 3, 1, Qt::AlignVCenter);
    expression->addLayout(upper, 0, 2);
    expression->addWidget(bar, 1, 2);
    expression->addLayout(lower, 2, 2);
    expression->setColumnStretch(3, 1);

    auto* ButtonOK = new QPushButton(u"确定"_s, this);
    ButtonOK->setObjectName(u"ButtonOK"_s);
    ButtonOK->setDefault(true);
    auto* ButtonCancle = new QPushButton(u"取消"_s, this);
    ButtonCancle->setObjectName(u"ButtonCancle"_s);
    CheckBoxShare = new QCheckBox(u"分享新公式"_s, this);
    CheckBoxShare->setObjectName(u"CheckBoxShare"_s);
    CheckBoxShare->setToolTip(u"分享帮助更多的网友"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBoxShare);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancle);

    GroupBox_Share = new QGroupBox(this);
    GroupBox_Share->setObjectName(u"GroupBox_Share"_s);
    EditMemo = new QLineEdit(GroupBox_Share);
    EditMemo->setObjectName(u"EditMemo"_s);
    EditFormulaSourth = new QLineEdit(GroupBox_Share);
    EditFormulaSourth->setObjectName(u"EditFormulaSourth"_s);
    EditFormulaSourth->setPlaceholderText(u"请提供公式出自哪里，可以添加附件"_s);
    ListBoxAboutFiles = new QListWidget(GroupBox_Share);
    ListBoxAboutFiles->setObjectName(u"ListBoxAboutFiles"_s);
    ListBoxAboutFiles->setToolTip(u"公式有关的图片、文件等"_s);
    ListBoxAboutFiles->setFixedHeight(ListBoxAboutFiles->fontMetrics().height() * 4 + 8);
    auto* ButtonAdd = new QToolButton(GroupBox_Share);
    ButtonAdd->setObjectName(u"ButtonAdd"_s);
    ButtonAdd->setText(u"+"_s);
    ButtonAdd->setToolTip(u"添加公式相关的文件，如图片、WORD、PDF等"_s);
    auto* ButtonDel = new QToolButton(GroupBox_Share);
    ButtonDel->setObjectName(u"ButtonDel"_s);
    ButtonDel->setText(u"-"_s);
    ButtonDel->setToolTip(u"删除列表中选中的文件"_s);
    auto* share = new QGridLayout(GroupBox_Share);
    field(share, u"留言："_s, EditMemo, 0, 0);
    field(share, u"出处："_s, EditFormulaSourth, 1, 0);
    share->addWidget(new QLabel(u"附件："_s, GroupBox_Share), 2, 0, Qt::AlignRight | Qt::AlignTop);
    share->addWidget(ListBoxAboutFiles, 2, 1);
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(ButtonAdd);
    fileButtons->addWidget(ButtonDel);
    fileButtons->addStretch();
    share->addLayout(fileButtons, 2, 2);
    share->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addLayout(places);
    layout->addSpacing(4);
    layout->addWidget(PanelExpression_1);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(GroupBox_Share);
    // The window is as tall as what it shows: the share group comes and goes with its box.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const struct {
        QLineEdit* edit;
        EditState AddModifyFormulaModel::*state;
    } edits[] = {
        {EditProvince, &AddModifyFormulaModel::EditProvince},
        {EditCity, &AddModifyFormulaModel::EditCity},
        {EditMemo, &AddModifyFormulaModel::EditMemo},
        {EditFormulaSourth, &AddModifyFormulaModel::EditFormulaSourth},
    };
    for (const auto& e : edits)
        connect(e.edit, &QLineEdit::textEdited, this,
                [this, state = e.state](const QString& text) { (model_.*state).text = text; });
    const struct {
        QLineEdit* edit;
        ParameterEditState AddModifyFormulaModel::*state;
    } parameters[] = {
        {Edit_a1_1, &AddModifyFormulaModel::Edit_a1_1},
        {Edit_c_1, &AddModifyFormulaModel::Edit_c_1},
        {Edit_b_1, &AddModifyFormulaModel::Edit_b_1},
        {Edit_n_1, &AddModifyFormulaModel::Edit_n_1},
    };
    for (const auto& p : parameters)
        connect(p.edit, &QLineEdit::textEdited, this,
                [this, state = p.state](const QString& text) { (model_.*state).text = text; });
    const struct {
        QComboBox* box;
        ComboBoxState AddModifyFormulaModel::*state;
    } choices[] = {
        {ComboBoxType_DanWei, &AddModifyFormulaModel::ComboBoxType_DanWei},
        {ComboBoxType_YangShi, &AddModifyFormulaModel::ComboBoxType_YangShi},
        {ComboBoxType_DuiShu, &AddModifyFormulaModel::ComboBoxType_DuiShu},
    };
    for (const auto& c : choices)
        connect(c.box, &QComboBox::activated, this, [this, state = c.state](int index) {
            Handle([this, state, index] {
                (model_.*state).Select(index);
                model_.ComboBoxType_YangShiChange();
            });
        });
    connect(CheckBoxShare, &QCheckBox::clicked, this, [this](bool checked) {
        Handle([this, checked] {
            model_.CheckBoxShare.checked = checked;
            model_.CheckBoxShareClick();
        });
    });
    connect(ButtonAdd, &QToolButton::clicked, this, [this] {
        const QStringList paths = QFileDialog::getOpenFileNames(this, u"添加附件"_s, QString(),
                                                                u"暴雨强度公式相关文件(*.*)"_s);
        Handle([this, paths] { model_.AddAttachments(paths); });
    });
    connect(ButtonDel, &QToolButton::clicked, this, [this] {
        const int row = ListBoxAboutFiles->currentRow();
        Handle([this, row] { model_.ButtonDelClick(row); });
    });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        bool saved = false;
        Handle([this, &saved] { saved = model_.ButtonOKClick(); });
        if (saved)
            accept();
    });
    connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* TFormAddModifyFormula::MakeParameterEdit(const QString& name, int width) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(width);
    return edit;
}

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
        {EditProvince, &model_.EditProvince},
        {EditCity, &model_.EditCity},
        {EditMemo, &model_.EditMemo},
        {EditFormulaSourth, &model_.EditFormulaSourth},
    };
    for (const auto& [edit, state] : edits) {
        if (edit->text() != state->text)
            edit->setText(state->text);
        edit->setEnabled(state->enabled);
    }
    ShowChoice(ComboBoxType_DanWei, model_.ComboBoxType_DanWei);
    ShowChoice(ComboBoxType_YangShi, model_.ComboBoxType_YangShi);
    ShowChoice(ComboBoxType_DuiShu, model_.ComboBoxType_DuiShu);
    Label_qi_1->setText(model_.Label_qi_1.caption);
    Label_LeftBracket_1->setText(model_.Label_LeftBracket_1.caption);
    Label_LGLN_1->setText(model_.Label_LGLN_1.caption);
    Label_RightBracket_1->setText(model_.Label_RightBracket_1.caption);
    Label_RightBracket_1->setVisible(!model_.Label_RightBracket_1.caption.isEmpty());
    ShowParameter(Edit_a1_1, model_.Edit_a1_1);
    ShowParameter(Edit_c_1, model_.Edit_c_1);
    ShowParameter(Edit_b_1, model_.Edit_b_1);
    ShowParameter(Edit_n_1, model_.Edit_n_1);
    CheckBoxShare->setChecked(model_.CheckBoxShare.checked);
    GroupBox_Share->setVisible(model_.GroupBox_ShareVisible);
    ListBoxAboutFiles->clear();
    ListBoxAboutFiles->addItems(model_.ListBoxAboutFiles);
    rendering_ = false;
}
