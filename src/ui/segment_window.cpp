#include "ui/segment_window.h"

#include "models/detail_calc_model.h"
#include "ui/number_input_filter.h"
#include "ui/ui_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLeft = 12;
constexpr int kLabelWidth = 78;
constexpr int kInputWidth = 160;
constexpr int kUnitWidth = 64;
constexpr int kTop = 14;

// The edits of the window with their model fields.
struct EditField {
    const char16_t* name;
    EditState SegmentWindowModel::*state;
};
constexpr EditField kEdits[] = {
    {u"edt_PipeLength", &SegmentWindowModel::edt_PipeLength},
    {u"edt_WaterArea", &SegmentWindowModel::edt_WaterArea},
    {u"edt_RepeatYear", &SegmentWindowModel::edt_RepeatYear},
    {u"edt_JingLiuXiShu", &SegmentWindowModel::edt_JingLiuXiShu},
    {u"EditGouShen", &SegmentWindowModel::EditGouShen},
    {u"EditGouKuan", &SegmentWindowModel::EditGouKuan},
    {u"EditBianPoXiShu", &SegmentWindowModel::EditBianPoXiShu},
    {u"EditGouCuCaoXiShu", &SegmentWindowModel::EditGouCuCaoXiShu},
    {u"edt_HengGuanPoDu", &SegmentWindowModel::edt_HengGuanPoDu},
    {u"edt_ZhuanFlow", &SegmentWindowModel::edt_ZhuanFlow},
};

struct ListField {
    const char16_t* name;
    ComboBoxState SegmentWindowModel::*state;
};
constexpr ListField kLists[] = {
    {u"cbb_PipeLengthUnit", &SegmentWindowModel::cbb_PipeLengthUnit},
    {u"cbb_WaterAreaUnit", &SegmentWindowModel::cbb_WaterAreaUnit},
    {u"cbb_Pipe", &SegmentWindowModel::cbb_Pipe},
    {u"cbb_Diameter", &SegmentWindowModel::cbb_Diameter},
};

void SetItems(QComboBox* box, const QStringList& items) {
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
}

} // namespace

TFormAddDetailData::TFormAddDetailData(DetailCalcModel& table, DetailHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      table_(table), host_(host), prompts_(this), model_(prompts_) {
    setObjectName(u"TFormAddDetailData"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(UiFont(9));
    setModal(false);

    group_ = new QGroupBox(this);
    const auto label = [this](const QString& text) {
        auto* l = new QLabel(text, group_);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const auto unit = [this](const QString& text) { return new QLabel(text, group_); };

    AddEdit(u"edt_PipeLength"_s, u"请输入管道长度"_s);
    AddList(u"cbb_PipeLengthUnit"_s);
    AddEdit(u"edt_WaterArea"_s, u"请输入汇水面积"_s);
    AddList(u"cbb_WaterAreaUnit"_s);
    AddEdit(u"edt_RepeatYear"_s, u"请输入重现期"_s);
    AddEdit(u"edt_JingLiuXiShu"_s, u"请输入径流系数"_s);
    separator_ = new QFrame(group_);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    AddList(u"cbb_Pipe"_s);
    AddList(u"cbb_Diameter"_s);
    AddEdit(u"EditGouShen"_s, u"请输入明沟深度"_s)
        ->setToolTip(u"有效水深，导出excel后可以加上超高作为沟深"_s);
    AddEdit(u"EditGouKuan"_s, u"明沟底部的宽度"_s);
    AddEdit(u"EditBianPoXiShu"_s, u"边坡系数m=B/H"_s);
    AddEdit(u"EditGouCuCaoXiShu"_s, u"请输入粗糙系数"_s);
    AddEdit(u"edt_HengGuanPoDu"_s, u"请输入管段坡度"_s);
    AddEdit(u"edt_ZhuanFlow"_s, u"请输入附加流量"_s)->setToolTip(u"计算管段外的转输流量"_s);

    // The four fixed rows and the material row.
    const int h = qMax(Control(u"edt_PipeLength"_s)->sizeHint().height(), 24);
    const int pitch = h + 6;
    const auto place = [&](int y, QLabel* l, QWidget* input, QWidget* after, int inputWidth) {
        l->setGeometry(kLeft, y, kLabelWidth, h);
        input->setGeometry(kLeft + kLabelWidth + 4, y, inputWidth, h);
        if (after)
            after->setGeometry(kLeft + kLabelWidth + 8 + inputWidth, y, kUnitWidth, h);
    };
    place(kTop, label(u"管段长度："_s), Control(u"edt_PipeLength"_s),
          Control(u"cbb_PipeLengthUnit"_s), kInputWidth);
    place(kTop + pitch, label(u"汇水面积："_s), Control(u"edt_WaterArea"_s),
          Control(u"cbb_WaterAreaUnit"_s), kInputWidth);
    place(kTop + 2 * pitch, label(u"重现期："_s), Control(u"edt_RepeatYear"_s), unit(u"年"_s),
          kInputWidth);
    place(kTop + 3 * pitch, label(u"径流系数："_s), Control(u"edt_JingLiuXiShu"_s), nullptr,
          kInputWidth);
    const int width = kLeft + kLabelWidth + 8 + kInputWidth + kUnitWidth + kLeft;
    separator_->setGeometry(kLeft, kTop + 4 * pitch + 2, width - 2 * kLeft, 2);
    const int materialY = kTop + 4 * pitch + 10;
    place(materialY, label(u"管道材质："_s), Control(u"cbb_Pipe"_s), nullptr,
          kInputWidth + kUnitWidth + 4);

    using R = SegmentWindowRow;
    rows_[int(R::Diameter)] = {label(u"管径："_s), Control(u"cbb_Diameter"_s), nullptr};
    rows_[int(R::Depth)] = {label(u"有效水深："_s), Control(u"EditGouShen"_s), unit(u"m"_s)};
    rows_[int(R::Width)] = {label(u"明沟底宽："_s), Control(u"EditGouKuan"_s), unit(u"m"_s)};
    rows_[int(R::SideSlope)] = {label(u"边坡系数："_s), Control(u"EditBianPoXiShu"_s), nullptr};
    rows_[int(R::Roughness)] = {label(u"粗糙系数："_s), Control(u"EditGouCuCaoXiShu"_s), nullptr};
    rows_[int(R::Slope)] = {label(QString()), Control(u"edt_HengGuanPoDu"_s), unit(u"‰(千分)"_s)};
    rows_[int(R::AddedFlow)] = {label(u"附加流量："_s), Control(u"edt_ZhuanFlow"_s),
                                unit(u"L/s"_s)};
    for (const Row& row : std::as_const(rows_)) {
        row.label->setObjectName(row.input->objectName() + u"_Label"_s);
        row.label->resize(kLabelWidth, h);
        row.input->resize(kInputWidth, h);
        if (row.unit)
            row.unit->resize(kUnitWidth, h);
    }
    group_->setProperty("pitch", pitch);
    group_->setProperty("firstRowY", materialY + pitch);
    group_->setFixedWidth(width);

    btn_Close = new QPushButton(u"关闭"_s, this);
    btn_Close->setObjectName(u"btn_Close"_s);
    btn_Close->setAutoDefault(false);
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);
    btn_Add = new QPushButton(this);
    btn_Add->setObjectName(u"btn_Add"_s);
    btn_Add->setDefault(true);
    connect(btn_Add, &QPushButton::clicked, this, &TFormAddDetailData::btn_AddClick);
}

QLineEdit* TFormAddDetailData::AddEdit(const QString& name, const QString& hint) {
    auto* edit = new QLineEdit(group_);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    FilterNumberInput(edit, prompts_);
    controls_.insert(name, edit);
    for (const EditField& field : kEdits) {
        if (name == QString::fromUtf16(field.name)) {
            connect(
                edit, &QLineEdit::textEdited, this,
                [this, state = field.state](const QString& text) { (model_.*state).text = text; });
        }
    }
    return edit;
}

QComboBox* TFormAddDetailData::AddList(const QString& name) {
    auto* box = new QComboBox(group_);
    box->setObjectName(name);
    controls_.insert(name, box);
    for (const ListField& field : kLists) {
        if (name != QString::fromUtf16(field.name))
            continue;
        connect(box, &QComboBox::activated, this, [this, name, state = field.state](int index) {
            if (rendering_)
                return;
            (model_.*state).Select(index);
            if (name == u"cbb_Pipe"_s)
                model_.cbb_PipeChange();
            Render();
        });
    }
    return box;
}

void TFormAddDetailData::Open(SegmentWindowMode mode) {
    const SegmentWindowDefaults defaults = host_.SegmentDefaults();
    const TDetailCalcData* selected = table_.SelectedSegment();
    if (mode == SegmentWindowMode::Modify && selected)
        model_.OpenForModify(*selected, defaults, host_.Pipes());
    else
        model_.Open(mode, defaults, host_.Pipes());
    Render();
}

void TFormAddDetailData::Render() {
    rendering_ = true;
    setWindowTitle(model_.caption);
    btn_Add->setText(model_.buttonCaption);
    for (const EditField& field : kEdits) {
        auto* edit = static_cast<QLineEdit*>(Control(QString::fromUtf16(field.name)));
        const QString& text = (model_.*field.state).text;
        if (edit->text() != text)
            edit->setText(text);
    }
    for (const ListField& field : kLists) {
        auto* box = static_cast<QComboBox*>(Control(QString::fromUtf16(field.name)));
        const ComboBoxState& state = model_.*field.state;
        SetItems(box, state.items);
        box->setCurrentIndex(state.itemIndex);
        box->setToolTip(state.hint);
    }
    rows_[int(SegmentWindowRow::Slope)].label->setText(model_.slopeLabel);
    Arrange();
    rendering_ = false;
}

// The rows the material needs stand one pitch apart below the material row; the group box,
// the buttons and the window follow the last of them.
void TFormAddDetailData::Arrange() {
    for (const Row& row : std::as_const(rows_)) {
        row.label->hide();
        row.input->hide();
        if (row.unit)
            row.unit->hide();
    }
    const int pitch = group_->property("pitch").toInt();
    int y = group_->property("firstRowY").toInt();
    int bottom = y;
    for (SegmentWindowRow which : model_.VisibleRows()) {
        const Row& row = rows_[int(which)];
        const int inputX = kLeft + kLabelWidth + 4;
        row.label->move(kLeft, y);
        row.input->move(inputX, y);
        row.label->show();
        row.input->show();
        if (row.unit) {
            row.unit->move(inputX + kInputWidth + 4, y);
            row.unit->show();
        }
        bottom = y + row.input->height();
        y += pitch;
    }
    group_->setGeometry(8, 4, group_->width(), bottom + 8);
    const int buttonsY = group_->geometry().bottom() + 1 + 6;
    const int buttonWidth = 88;
    const int buttonHeight = qMax(btn_Add->sizeHint().height(), 28);
    btn_Close->setGeometry(group_->x(), buttonsY, buttonWidth, buttonHeight);
    btn_Add->setGeometry(group_->geometry().right() + 1 - buttonWidth, buttonsY, buttonWidth,
                         buttonHeight);
    setFixedSize(group_->width() + 16, buttonsY + buttonHeight + 8);
}

void TFormAddDetailData::btn_AddClick() {
    const std::optional<SegmentInput> input = model_.btn_AddClick();
    Render();
    if (!input)
        return;
    switch (model_.mode) {
    case SegmentWindowMode::Add:
        table_.AddSegment(*input);
        break;
    case SegmentWindowMode::Insert:
        table_.InsertSegment(*input);
        break;
    case SegmentWindowMode::Modify:
        table_.ModifySegment(*input);
        break;
    }
}

bool TFormAddDetailData::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        // A click outside closes the window; its own message boxes and balloons do not.
        QTimer::singleShot(0, this, [this] {
            QWidget* active = QApplication::activeWindow();
            if (active && active != this && !isAncestorOf(active))
                close();
        });
    }
    return QDialog::event(e);
}
