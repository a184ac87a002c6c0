#include "ui/pipe_calc_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormPipeCalc::TFormPipeCalc(PipeSources sources, UserPrompts* script, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(std::move(sources), prompts_) {
    setObjectName(u"TFormPipeCalc"_s);
    prompts_.SetScript(script);
    setWindowTitle(model_.Caption);

    cbb_Pipe = new QComboBox(this);
    cbb_Pipe->setObjectName(u"cbb_Pipe"_s);
    cbb_Pipe->setMaxVisibleItems(20);
    edt_Flow = MakeNumberEdit(this, u"edt_Flow"_s, true, prompts_);
    edt_Flow->setPlaceholderText(model_.edt_FlowHint);
    cbb_Flow = new QComboBox(this);
    cbb_Flow->setObjectName(u"cbb_Flow"_s);
    chk_CalcByInner = new QCheckBox(u"按内径计算"_s, this);
    chk_CalcByInner->setObjectName(u"chk_CalcByInner"_s);
    rb_ByPoDu = new QRadioButton(u"已知管道坡度"_s, this);
    rb_ByPoDu->setObjectName(u"rb_ByPoDu"_s);
    rb_ByDiameter = new QRadioButton(u"已知雨水管径"_s, this);
    rb_ByDiameter->setObjectName(u"rb_ByDiameter"_s);
    auto* modes = new QButtonGroup(this);
    modes->addButton(rb_ByPoDu);
    modes->addButton(rb_ByDiameter);
    btn_PoDu = MakeCaptionButton(this, u"btn_PoDu"_s, model_.btn_PoDu.caption);
    edt_PoDu = MakeNumberEdit(this, u"edt_PoDu"_s, true, prompts_);
    edt_PoDu->setPlaceholderText(model_.edt_PoDuHint);
    btn_Diameter = MakeCaptionButton(this, u"btn_Diameter"_s, model_.btn_Diameter.caption);
    cbb_Diameter = new QComboBox(this);
    cbb_Diameter->setObjectName(u"cbb_Diameter"_s);
    cbb_Diameter->setMaxVisibleItems(20);
    lbl_RealFlow = MakeResultLine(this, u"lbl_RealFlow"_s);
    auto* btn_Calc = new QPushButton(u"计  算"_s, this);
    btn_Calc->setObjectName(u"btn_Calc"_s);
    btn_Calc->setDefault(true);
    auto* Button1 = new QPushButton(u"退  出"_s, this);
    Button1->setObjectName(u"Button1"_s);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    const auto caption = [&](QWidget* w, int row) {
        grid->addWidget(w, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    };
    caption(MakeCaptionButton(this, u"btn_Pipe"_s, u"管道材质："_s), 0);
    grid->addWidget(cbb_Pipe, 0, 1, 1, 2);
    caption(MakeCaptionButton(this, u"btn_Flow"_s, u"雨水流量："_s), 1);
    grid->addWidget(edt_Flow, 1, 1);
    grid->addWidget(cbb_Flow, 1, 2);
    grid->addWidget(chk_CalcByInner, 2, 1, 1, 2);
    grid->addWidget(rb_ByPoDu, 3, 0, 1, 3);
    caption(btn_PoDu, 4);
    grid->addWidget(edt_PoDu, 4, 1);
    grid->addWidget(new QLabel(u"‰"_s, this), 4, 2);
    grid->addWidget(rb_ByDiameter, 5, 0, 1, 3);
    caption(btn_Diameter, 6);
    grid->addWidget(cbb_Diameter, 6, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 150);
    grid->setRowMinimumHeight(3, 28);
    grid->setRowMinimumHeight(5, 28);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Calc);
    buttons->addSpacing(12);
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(lbl_RealFlow);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lbl_RealFlow->setMinimumWidth(340);

    connect(cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.cbb_Pipe.Select(index);
            model_.cbb_PipeChange();
        });
    });
    connect(cbb_Flow, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_Flow.Select(index); }); });
    connect(cbb_Diameter, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_Diameter.Select(index); }); });
    connect(edt_Flow, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_Flow.text = text; });
    connect(edt_PoDu, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_PoDu.text = text; });
    connect(chk_CalcByInner, &QCheckBox::clicked, this, [this](bool checked) {
        Handle([this, checked] { model_.chk_CalcByInner.checked = checked; });
    });
    for (QRadioButton* rb : {rb_ByPoDu, rb_ByDiameter})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            Handle([this, rb] {
                model_.rb_ByPoDu.checked = rb == rb_ByPoDu;
                model_.rb_ByDiameter.checked = rb == rb_ByDiameter;
                model_.rb_ByPoDuClick();
            });
        });
    connect(btn_Calc, &QPushButton::clicked, this,
            [this] { Handle([this] { model_.btn_CalcClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

void TFormPipeCalc::Open(const QStringList& mainMaterials, int mainSelected,
                         const QString& slopeText, double flowPerPipe_ls) {
    Handle([&] { model_.Open(mainMaterials, mainSelected, slopeText, flowPerPipe_ls); });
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
    ShowCombo(cbb_Pipe, model_.cbb_Pipe);
    cbb_Pipe->setToolTip(model_.cbb_Pipe.SelectedText());
    ShowEdit(edt_Flow, model_.edt_Flow);
    ShowCombo(cbb_Flow, model_.cbb_Flow);
    chk_CalcByInner->setChecked(model_.chk_CalcByInner.checked);
    rb_ByPoDu->setChecked(model_.rb_ByPoDu.checked);
    rb_ByDiameter->setChecked(model_.rb_ByDiameter.checked);
    ShowCaption(btn_PoDu, model_.btn_PoDu);
    ShowEdit(edt_PoDu, model_.edt_PoDu);
    ShowCaption(btn_Diameter, model_.btn_Diameter);
    ShowCombo(cbb_Diameter, model_.cbb_Diameter);
    lbl_RealFlow->setText(model_.lbl_RealFlow.caption);
    rendering_ = false;
}
