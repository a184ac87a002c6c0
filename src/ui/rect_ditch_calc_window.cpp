/*
 * Binds a dialog's widgets to a RectDitchCalcModel, which holds the inputs, the chosen mode and
 * the result text. Typing updates the model's fields directly; choices and button clicks go
 * through Handle, which passes RunWindowEvent both the change and Render. The constructor also
 * runs the model's FormCreate, after the connections are made, so the caller has no separate
 * opening step. Render writes the whole state back to the widgets, with rendering_ set until it is
 * done.
 */
#include "ui/rect_ditch_calc_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"
#include "ui_rect_ditch_calc_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

// prompts_ is handed to the model's constructor, so its declaration has to come before that of
// model_.
TFormRectDitchCalc::TFormRectDitchCalc(UserPrompts* script, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(prompts_), ui_(std::make_unique<Ui::TFormRectDitchCalc>()) {
    ui_->setupUi(this);
    prompts_.SetScript(script);
    setWindowTitle(model_.Caption);
    MakeNumberEdits({ui_->edt_GouKuan, ui_->edt_CuCaoXiShu, ui_->edt_ShuiLiPoJiang,
                     ui_->edt_BianPoXiShu, ui_->edt_ShuiShen, ui_->edt_LiuLiang},
                    prompts_);
    // The captions the model names.
    const std::pair<QToolButton*, QWidget*> captions[] = {
        {ui_->btn_BianPoXiShu, ui_->edt_BianPoXiShu},
        {ui_->btn_ShuiShen, ui_->edt_ShuiShen},
        {ui_->btn_LiuLiang, ui_->edt_LiuLiang},
    };
    // The button captions must be set before the loop below, which reads them back from the
    // widgets to name the inputs.
    ui_->btn_BianPoXiShu->setText(model_.btn_BianPoXiShu.caption);
    ui_->btn_ShuiShen->setText(model_.btn_ShuiShen.caption);
    ui_->lbl_ShuiShen->setText(model_.lbl_ShuiShen.caption);
    ui_->btn_LiuLiang->setText(model_.btn_LiuLiang.caption);
    for (const auto& [caption, input] : captions)
        NameAfterCaption(input, caption->text());
    ui_->edt_BianPoXiShu->setToolTip(model_.edt_BianPoXiShuTooltip);
    ui_->btn_BianPoXiShu->setToolTip(model_.edt_BianPoXiShuTooltip);
    KeepPlaceWhenHidden(ui_->btn_BianPoXiShu);
    KeepPlaceWhenHidden(ui_->edt_BianPoXiShu);
    KeepTwoLines(ui_->lbl_Result);
    ScrollWhenTooSmall(ui_->layout, ui_->content);
    // The group makes the two radio buttons exclude each other whatever widgets they sit in.
    auto* modes = new QButtonGroup(this);
    modes->addButton(ui_->rb_ByShuiShen);
    modes->addButton(ui_->rb_ByLiuLiang);

    // The new index goes into the model before the change method runs, which would otherwise work
    // with the old style.
    connect(ui_->cbb_GouStyleList, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.cbb_GouStyleList.Select(index);
            model_.cbb_GouStyleListChange();
        });
    });
    connect(ui_->cbb_LiuLiang, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_LiuLiang.Select(index); }); });
    // Pairs each input with the model field that takes its text, so one connection serves all six.
    // A new input needs an entry here and a ShowEdit call in Render.
    const std::pair<QLineEdit*, EditState RectDitchCalcModel::*> edits[] = {
        {ui_->edt_GouKuan, &RectDitchCalcModel::edt_GouKuan},
        {ui_->edt_CuCaoXiShu, &RectDitchCalcModel::edt_CuCaoXiShu},
        {ui_->edt_ShuiLiPoJiang, &RectDitchCalcModel::edt_ShuiLiPoJiang},
        {ui_->edt_BianPoXiShu, &RectDitchCalcModel::edt_BianPoXiShu},
        {ui_->edt_ShuiShen, &RectDitchCalcModel::edt_ShuiShen},
        {ui_->edt_LiuLiang, &RectDitchCalcModel::edt_LiuLiang},
    };
    // By element, not by structured binding: clang before 16 cannot capture a binding.
    for (const auto& edit : edits)
        connect(edit.first, &QLineEdit::textEdited, this,
                [this, state = edit.second](const QString& text) { (model_.*state).text = text; });
    // One click method serves both modes. Comparing each button with the clicked one sets one flag
    // and clears the other, so a click on rb_ByLiuLiang gives false and true before the method
    // runs.
    for (QRadioButton* rb : {ui_->rb_ByShuiShen, ui_->rb_ByLiuLiang})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            Handle([this, rb] {
                model_.rb_ByShuiShen.checked = rb == ui_->rb_ByShuiShen;
                model_.rb_ByLiuLiang.checked = rb == ui_->rb_ByLiuLiang;
                model_.rb_ByShuiShenClick();
            });
        });
    connect(ui_->btn_Calc, &QPushButton::clicked, this,
            [this] { Handle([this] { model_.btn_CalcClick(); }); });
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::close);

    // Runs before the size is taken below, so that the hint is based on the form with its defaults
    // in place.
    Handle([this] { model_.FormCreate(); });
    // The whole form, as far as the screen lets it when it shows: left to itself, a window
    // would take no more than two thirds of the screen and scroll where it need not.
    resize(sizeHint());
}

// The unique_ptr member needs the complete Ui class to delete it, and only this source file
// includes it.
TFormRectDitchCalc::~TFormRectDitchCalc() = default;

template <typename F> void TFormRectDitchCalc::Handle(F&& handler) {
    RunWindowEvent(rendering_, prompts_, handler, [this] { Render(); });
}

// Setting widgets from here does not reach the slots above: activated, textEdited and clicked
// report user actions only.
void TFormRectDitchCalc::Render() {
    rendering_ = true;
    ShowCombo(ui_->cbb_GouStyleList, model_.cbb_GouStyleList);
    ShowEdit(ui_->edt_GouKuan, model_.edt_GouKuan);
    ShowEdit(ui_->edt_CuCaoXiShu, model_.edt_CuCaoXiShu);
    ShowEdit(ui_->edt_ShuiLiPoJiang, model_.edt_ShuiLiPoJiang);
    ShowCaption(ui_->btn_BianPoXiShu, model_.btn_BianPoXiShu);
    ShowEdit(ui_->edt_BianPoXiShu, model_.edt_BianPoXiShu);
    // The checked button of an exclusive group cannot be unchecked directly, so of these two calls
    // it is the one with true that switches the mode.
    ui_->rb_ByShuiShen->setChecked(model_.rb_ByShuiShen.checked);
    ui_->rb_ByLiuLiang->setChecked(model_.rb_ByLiuLiang.checked);
    ShowCaption(ui_->btn_ShuiShen, model_.btn_ShuiShen);
    ShowEdit(ui_->edt_ShuiShen, model_.edt_ShuiShen);
    ShowCaption(ui_->lbl_ShuiShen, model_.lbl_ShuiShen);
    ShowCaption(ui_->btn_LiuLiang, model_.btn_LiuLiang);
    ShowEdit(ui_->edt_LiuLiang, model_.edt_LiuLiang);
    ShowCombo(ui_->cbb_LiuLiang, model_.cbb_LiuLiang);
    ui_->lbl_Result->setText(model_.lbl_Result.caption);
    rendering_ = false;
}
