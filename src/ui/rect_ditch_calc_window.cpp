#include "ui/rect_ditch_calc_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"

#include <QButtonGroup>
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

TFormRectDitchCalc::TFormRectDitchCalc(UserPrompts* script, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(prompts_) {
    setObjectName(u"TFormRectDitchCalc"_s);
    prompts_.SetScript(script);
    setWindowTitle(model_.Caption);

    cbb_GouStyleList = new QComboBox(this);
    cbb_GouStyleList->setObjectName(u"cbb_GouStyleList"_s);
    edt_GouKuan = MakeNumberEdit(this, u"edt_GouKuan"_s, true, prompts_);
    edt_CuCaoXiShu = MakeNumberEdit(this, u"edt_CuCaoXiShu"_s, true, prompts_);
    edt_ShuiLiPoJiang = MakeNumberEdit(this, u"edt_ShuiLiPoJiang"_s, true, prompts_);
    btn_BianPoXiShu = MakeCaptionButton(this, u"btn_BianPoXiShu"_s, model_.btn_BianPoXiShu.caption);
    edt_BianPoXiShu = MakeNumberEdit(this, u"edt_BianPoXiShu"_s, true, prompts_);
    edt_BianPoXiShu->setToolTip(model_.edt_BianPoXiShuTooltip);
    btn_BianPoXiShu->setToolTip(model_.edt_BianPoXiShuTooltip);
    KeepPlaceWhenHidden(btn_BianPoXiShu);
    KeepPlaceWhenHidden(edt_BianPoXiShu);
    rb_ByShuiShen = new QRadioButton(u"已知水深"_s, this);
    rb_ByShuiShen->setObjectName(u"rb_ByShuiShen"_s);
    rb_ByLiuLiang = new QRadioButton(u"已知流量"_s, this);
    rb_ByLiuLiang->setObjectName(u"rb_ByLiuLiang"_s);
    auto* modes = new QButtonGroup(this);
    modes->addButton(rb_ByShuiShen);
    modes->addButton(rb_ByLiuLiang);
    btn_ShuiShen = MakeCaptionButton(this, u"btn_ShuiShen"_s, model_.btn_ShuiShen.caption);
    edt_ShuiShen = MakeNumberEdit(this, u"edt_ShuiShen"_s, true, prompts_);
    lbl_ShuiShen = MakeCaptionButton(this, u"lbl_ShuiShen"_s, model_.lbl_ShuiShen.caption);
    btn_LiuLiang = MakeCaptionButton(this, u"btn_LiuLiang"_s, model_.btn_LiuLiang.caption);
    edt_LiuLiang = MakeNumberEdit(this, u"edt_LiuLiang"_s, true, prompts_);
    cbb_LiuLiang = new QComboBox(this);
    cbb_LiuLiang->setObjectName(u"cbb_LiuLiang"_s);
    lbl_Result = MakeResultLine(this, u"lbl_Result"_s);
    auto* btn_Calc = new QPushButton(u"计  算"_s, this);
    btn_Calc->setObjectName(u"btn_Calc"_s);
    btn_Calc->setDefault(true);
    auto* Button1 = new QPushButton(u"退  出"_s, this);
    Button1->setObjectName(u"Button1"_s);

    // The section on the left, the question asked of it on the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    const auto put = [&](QWidget* caption, QWidget* input, int row, int column,
                         QWidget* unit = nullptr) {
        grid->addWidget(caption, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(input, row, column + 1);
        if (unit)
            grid->addWidget(unit, row, column + 2, Qt::AlignLeft | Qt::AlignVCenter);
    };
    put(MakeCaptionButton(this, u"btn_GouStyle"_s, u"明沟样式："_s), cbb_GouStyleList, 0, 0);
    put(MakeCaptionButton(this, u"btn_GouKuan"_s, u"沟底宽(m)："_s), edt_GouKuan, 1, 0);
    put(MakeCaptionButton(this, u"btn_CuCaoXiShu"_s, u"粗糙系数："_s), edt_CuCaoXiShu, 2, 0);
    put(MakeCaptionButton(this, u"btn_ShuiLiPoJiang"_s, u"水力坡降："_s), edt_ShuiLiPoJiang, 3, 0);
    put(btn_BianPoXiShu, edt_BianPoXiShu, 4, 0);
    grid->setColumnMinimumWidth(2, 16);
    grid->addWidget(rb_ByShuiShen, 0, 3, 1, 3);
    put(btn_ShuiShen, edt_ShuiShen, 1, 3, lbl_ShuiShen);
    grid->addWidget(rb_ByLiuLiang, 2, 3, 1, 3);
    put(btn_LiuLiang, edt_LiuLiang, 3, 3, cbb_LiuLiang);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(4, 80);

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
    layout->addWidget(lbl_Result);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbb_GouStyleList, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.cbb_GouStyleList.Select(index);
            model_.cbb_GouStyleListChange();
        });
    });
    connect(cbb_LiuLiang, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_LiuLiang.Select(index); }); });
    const std::pair<QLineEdit*, EditState RectDitchCalcModel::*> edits[] = {
        {edt_GouKuan, &RectDitchCalcModel::edt_GouKuan},
        {edt_CuCaoXiShu, &RectDitchCalcModel::edt_CuCaoXiShu},
        {edt_ShuiLiPoJiang, &RectDitchCalcModel::edt_ShuiLiPoJiang},
        {edt_BianPoXiShu, &RectDitchCalcModel::edt_BianPoXiShu},
        {edt_ShuiShen, &RectDitchCalcModel::edt_ShuiShen},
        {edt_LiuLiang, &RectDitchCalcModel::edt_LiuLiang},
    };
    // By element, not by structured binding: clang before 16 cannot capture a binding.
    for (const auto& edit : edits)
        connect(edit.first, &QLineEdit::textEdited, this,
                [this, state = edit.second](const QString& text) { (model_.*state).text = text; });
    for (QRadioButton* rb : {rb_ByShuiShen, rb_ByLiuLiang})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            Handle([this, rb] {
                model_.rb_ByShuiShen.checked = rb == rb_ByShuiShen;
                model_.rb_ByLiuLiang.checked = rb == rb_ByLiuLiang;
                model_.rb_ByShuiShenClick();
            });
        });
    connect(btn_Calc, &QPushButton::clicked, this,
            [this] { Handle([this] { model_.btn_CalcClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    Handle([this] { model_.FormCreate(); });
}

template <typename F> void TFormRectDitchCalc::Handle(F&& handler) {
    RunWindowEvent(rendering_, prompts_, handler, [this] { Render(); });
}

void TFormRectDitchCalc::Render() {
    rendering_ = true;
    ShowCombo(cbb_GouStyleList, model_.cbb_GouStyleList);
    ShowEdit(edt_GouKuan, model_.edt_GouKuan);
    ShowEdit(edt_CuCaoXiShu, model_.edt_CuCaoXiShu);
    ShowEdit(edt_ShuiLiPoJiang, model_.edt_ShuiLiPoJiang);
    ShowCaption(btn_BianPoXiShu, model_.btn_BianPoXiShu);
    ShowEdit(edt_BianPoXiShu, model_.edt_BianPoXiShu);
    rb_ByShuiShen->setChecked(model_.rb_ByShuiShen.checked);
    rb_ByLiuLiang->setChecked(model_.rb_ByLiuLiang.checked);
    ShowCaption(btn_ShuiShen, model_.btn_ShuiShen);
    ShowEdit(edt_ShuiShen, model_.edt_ShuiShen);
    ShowCaption(lbl_ShuiShen, model_.lbl_ShuiShen);
    ShowCaption(btn_LiuLiang, model_.btn_LiuLiang);
    ShowEdit(edt_LiuLiang, model_.edt_LiuLiang);
    ShowCombo(cbb_LiuLiang, model_.cbb_LiuLiang);
    lbl_Result->setText(model_.lbl_Result.caption);
    rendering_ = false;
}
