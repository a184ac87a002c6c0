/*
 * Binds a dialog's widgets to a PipeCalcModel that holds the form's state. Typed text goes
 * straight into the model's fields, while choices and clicks go through Handle, which passes the
 * change to RunWindowEvent together with Render. Render copies the other way, from model to
 * widgets, with rendering_ raised meanwhile. The constructor sets captions and connections only,
 * so Open has to supply the values before the dialog is shown.
 */
#include "ui/pipe_calc_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"
#include "ui_pipe_calc_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

// The model is constructed with prompts_, so prompts_ has to stay declared before model_ in the
// class.
TFormPipeCalc::TFormPipeCalc(PipeSources sources, UserPrompts* script, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(std::move(sources), prompts_), ui_(std::make_unique<Ui::TFormPipeCalc>()) {
    ui_->setupUi(this);
    prompts_.SetScript(script);
    setWindowTitle(model_.Caption);
    MakeNumberEdits({ui_->edt_Flow, ui_->edt_PoDu}, prompts_);
    ui_->edt_Flow->setPlaceholderText(model_.edt_FlowHint);
    ui_->edt_PoDu->setPlaceholderText(model_.edt_PoDuHint);
    ui_->btn_PoDu->setText(model_.btn_PoDu.caption);
    ui_->btn_Diameter->setText(model_.btn_Diameter.caption);
    NameAfterCaption(ui_->edt_PoDu, model_.btn_PoDu.caption);
    NameAfterCaption(ui_->cbb_Diameter, model_.btn_Diameter.caption);
    KeepTwoLines(ui_->lbl_RealFlow);
    ScrollWhenTooSmall(ui_->layout, ui_->content);
    auto* modes = new QButtonGroup(this);
    modes->addButton(ui_->rb_ByPoDu);
    modes->addButton(ui_->rb_ByDiameter);

    // activated comes only from the user's choice, so Render can set the box without coming back
    // here. The index is stored first, so that cbb_PipeChange finds the new selection in place.
    connect(ui_->cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.cbb_Pipe.Select(index);
            model_.cbb_PipeChange();
        });
    });
    connect(ui_->cbb_Flow, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_Flow.Select(index); }); });
    connect(ui_->cbb_Diameter, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_Diameter.Select(index); }); });
    // Stored without Handle: no Render runs per keystroke, and the input is left alone while it is
    // typed in.
    connect(ui_->edt_Flow, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_Flow.text = text; });
    connect(ui_->edt_PoDu, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_PoDu.text = text; });
    connect(ui_->chk_CalcByInner, &QCheckBox::clicked, this, [this](bool checked) {
        Handle([this, checked] { model_.chk_CalcByInner.checked = checked; });
    });
    for (QRadioButton* rb : {ui_->rb_ByPoDu, ui_->rb_ByDiameter})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            Handle([this, rb] {
                // Both flags come from the one clicked button, so exactly one is true: a click on
                // rb_ByDiameter stores false, then true. rb_ByPoDuClick serves both buttons and
                // has to follow the flags.
                model_.rb_ByPoDu.checked = rb == ui_->rb_ByPoDu;
                model_.rb_ByDiameter.checked = rb == ui_->rb_ByDiameter;
                model_.rb_ByPoDuClick();
            });
        });
    connect(ui_->btn_Calc, &QPushButton::clicked, this,
            [this] { Handle([this] { model_.btn_CalcClick(); }); });
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::close);
}

// Defined here, where Ui::TFormPipeCalc is a complete type, as the unique_ptr needs in order to
// delete it.
TFormPipeCalc::~TFormPipeCalc() = default;

void TFormPipeCalc::Open(const QStringList& mainMaterials, int mainSelected,
                         const QString& slopeText, double flowPerPipe_ls) {
    Handle([&] { model_.Open(mainMaterials, mainSelected, slopeText, flowPerPipe_ls); });
    // The whole form, as far as the screen lets it when it shows: left to itself, a window
    // would take no more than two thirds of the screen and scroll where it need not.
    resize(sizeHint());
}

void TFormPipeCalc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    model_.FormShow();
}

template <typename F> void TFormPipeCalc::Handle(F&& handler) {
    RunWindowEvent(rendering_, prompts_, handler, [this] { Render(); });
}

void TFormPipeCalc::Render() {
    rendering_ = true;
    ShowCombo(ui_->cbb_Pipe, model_.cbb_Pipe);
    ui_->cbb_Pipe->setToolTip(model_.cbb_Pipe.SelectedText());
    ShowEdit(ui_->edt_Flow, model_.edt_Flow);
    ShowCombo(ui_->cbb_Flow, model_.cbb_Flow);
    ui_->chk_CalcByInner->setChecked(model_.chk_CalcByInner.checked);
    // An exclusive group refuses to uncheck its checked button. Going from rb_ByPoDu to
    // rb_ByDiameter, this line changes nothing and the next one switches both.
    ui_->rb_ByPoDu->setChecked(model_.rb_ByPoDu.checked);
    ui_->rb_ByDiameter->setChecked(model_.rb_ByDiameter.checked);
    ShowCaption(ui_->btn_PoDu, model_.btn_PoDu);
    ShowEdit(ui_->edt_PoDu, model_.edt_PoDu);
    ShowCaption(ui_->btn_Diameter, model_.btn_Diameter);
    ShowCombo(ui_->cbb_Diameter, model_.cbb_Diameter);
    ui_->lbl_RealFlow->setText(model_.lbl_RealFlow.caption);
    rendering_ = false;
}
