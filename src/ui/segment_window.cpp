/*
 * Builds and runs a small non-modal form for entering one pipe segment: edits and lists are
 * created once, bound to the fields of a model and redrawn from it after each handled change. Open
 * fills the model and shows it; a change by the user runs its handler through the bindings and
 * then Render, which ends in Arrange to pick the rows on view. The rendering_ flag keeps signals
 * fired by that redraw from counting as user input. The add button asks the model for an input
 * and, if it gets one, hands it to the segment table according to the model's mode.
 */
#include "ui/segment_window.h"

#include "models/detail_calc_model.h"
#include "ui/control_bindings.h"
#include "ui/ui_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The edits of the window with their model fields.
struct EditField {
    const char16_t* name;
    EditState SegmentWindowModel::*state;
};
// AddEdit looks its field up here by name. An edit without an entry would still be created and
// laid out, but with no model field behind it, so the names here and in the constructor must agree
// letter for letter.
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

} // namespace

// The order of the steps matters: AddEdit and AddList need the bindings and the group box, and the
// rows look their inputs up by name, so the controls must exist before them. Likewise prompts_ is
// declared before model_, which is constructed from it.
TFormAddDetailData::TFormAddDetailData(DetailCalcModel& table, DetailHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      table_(table), host_(host), prompts_(this), model_(prompts_) {
    setObjectName(u"TFormAddDetailData"_s);
    // Closing the window also frees it, so whoever keeps a pointer to it must notice; the segment
    // panel holds it in a QPointer, which then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(UiFont(9));
    setModal(false);

    // The handler comes first and the redraw second, because one change can alter other controls,
    // as a new material changes which rows show. While Render runs, the wrapper returns at once;
    // otherwise filling a control could start another handler and another Render inside the first.
    bindings_ = new ControlBindings(this, prompts_, [this](const std::function<void()>& handler) {
        if (rendering_)
            return;
        handler();
        Render();
    });
    group_ = new QGroupBox(this);
    form_ = new QFormLayout(group_);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setVerticalSpacing(6);
    // Tight margins: at 1366×768 and a scale of 2 the whole window is just as tall as the screen.
    form_->setContentsMargins(8, 4, 8, 4);
    form_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    AddEdit(u"edt_PipeLength"_s, u"请输入管道长度"_s);
    AddList(u"cbb_PipeLengthUnit"_s);
    AddEdit(u"edt_WaterArea"_s, u"请输入汇水面积"_s);
    AddList(u"cbb_WaterAreaUnit"_s);
    AddEdit(u"edt_RepeatYear"_s, u"请输入重现期"_s);
    AddEdit(u"edt_JingLiuXiShu"_s, u"请输入径流系数"_s);
    AddList(u"cbb_Pipe"_s);
    AddList(u"cbb_Diameter"_s);
    AddEdit(u"EditGouShen"_s, u"请输入明沟深度"_s)
        ->setToolTip(u"有效水深，导出excel后可以加上超高作为沟深"_s);
    AddEdit(u"EditGouKuan"_s, u"明沟底部的宽度"_s);
    AddEdit(u"EditBianPoXiShu"_s, u"边坡系数m=B/H"_s);
    AddEdit(u"EditGouCuCaoXiShu"_s, u"请输入粗糙系数"_s);
    AddEdit(u"edt_HengGuanPoDu"_s, u"请输入管段坡度"_s);
    AddEdit(u"edt_ZhuanFlow"_s, u"请输入附加流量"_s)->setToolTip(u"计算管段外的转输流量"_s);

    // Each row: its caption (the input's buddy, so Alt and the caption's name reach it), the
    // input, and the unit or unit list after it.
    const int inputWidth = fontMetrics().horizontalAdvance(u"0"_s) * 22;
    // One height for edits and lists, so that the rows stand one even pitch apart.
    const int inputHeight = qMax(Control(u"edt_PipeLength"_s)->sizeHint().height(),
                                 Control(u"cbb_Pipe"_s)->sizeHint().height());
    for (QWidget* input : std::as_const(controls_))
        input->setFixedHeight(inputHeight);
    // The buddy is set by hand because the form layout gets a nested layout as the field, not the
    // input itself. The label is returned so that the optional rows can keep it: the slope row's
    // text changes later.
    const auto row = [&](const QString& caption, const QString& input, QWidget* after, int width) {
        QWidget* field = Control(input);
        field->setFixedWidth(width);
        auto* label = new QLabel(caption, group_);
        label->setObjectName(input + u"_Label"_s);
        label->setBuddy(field);
        field->setAccessibleName(QString(caption).remove(u'：'));
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(field);
        if (after)
            line->addWidget(after);
        line->addStretch();
        form_->addRow(label, line);
        return label;
    };
    const auto unit = [this](const QString& text) { return new QLabel(text, group_); };
    const int unitWidth = fontMetrics().horizontalAdvance(u"‰(千分)"_s) + 8;
    Control(u"cbb_PipeLengthUnit"_s)->setFixedWidth(unitWidth);
    Control(u"cbb_WaterAreaUnit"_s)->setFixedWidth(unitWidth);
    row(u"管段长度："_s, u"edt_PipeLength"_s, Control(u"cbb_PipeLengthUnit"_s), inputWidth);
    row(u"汇水面积："_s, u"edt_WaterArea"_s, Control(u"cbb_WaterAreaUnit"_s), inputWidth);
    row(u"重现期："_s, u"edt_RepeatYear"_s, unit(u"年"_s), inputWidth);
    row(u"径流系数："_s, u"edt_JingLiuXiShu"_s, nullptr, inputWidth);
    separator_ = new QFrame(group_);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    form_->addRow(separator_);
    // As wide as an input, the gap of 4 and a unit list together, so its right edge lines up with
    // the unit lists above: widths of 150 and 60 give 214.
    row(u"管道材质："_s, u"cbb_Pipe"_s, nullptr, inputWidth + unitWidth + 4);

    // The rows the material needs, in the order the model shows them; Arrange() hides the
    // others.
    using R = SegmentWindowRow;
    // The slope row has no caption yet; Render sets it from the model. A null unit means that
    // nothing follows the input.
    const struct {
        R which;
        const char16_t* caption;
        const char16_t* input;
        const char16_t* unit;
    } optional[] = {
        {R::Diameter, u"管径：", u"cbb_Diameter", nullptr},
        {R::Depth, u"有效水深：", u"EditGouShen", u"m"},
        {R::Width, u"明沟底宽：", u"EditGouKuan", u"m"},
        {R::SideSlope, u"边坡系数：", u"EditBianPoXiShu", nullptr},
        {R::Roughness, u"粗糙系数：", u"EditGouCuCaoXiShu", nullptr},
        {R::Slope, u"", u"edt_HengGuanPoDu", u"‰(千分)"},
        {R::AddedFlow, u"附加流量：", u"edt_ZhuanFlow", u"L/s"},
    };
    for (const auto& o : optional) {
        QLabel* label = row(QString::fromUtf16(o.caption), QString::fromUtf16(o.input),
                            o.unit ? unit(QString::fromUtf16(o.unit)) : nullptr, inputWidth);
        // The row just added is the last one, hence rowCount() - 1. Six rows precede these,
        // counting the separator, so the diameter gets 6 and the added flow 12. Arrange relies on
        // these indexes, so no row may be inserted or removed above them afterwards.
        rows_[int(o.which)] = {label, Control(QString::fromUtf16(o.input)), form_->rowCount() - 1};
    }

    btn_Close = new QPushButton(u"关闭"_s, this);
    btn_Close->setObjectName(u"btn_Close"_s);
    // A push button in a dialog is autoDefault unless told otherwise and would take over the Enter
    // key while it has the focus; without that, Enter stays with btn_Add.
    btn_Close->setAutoDefault(false);
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);
    btn_Add = new QPushButton(this);
    btn_Add->setObjectName(u"btn_Add"_s);
    btn_Add->setDefault(true);
    connect(btn_Add, &QPushButton::clicked, this, &TFormAddDetailData::btn_AddClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Close);
    buttons->addStretch();
    buttons->addWidget(btn_Add);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(group_);
    layout->addLayout(buttons);
    // Ties the window to its size hint: it shrinks and grows as Arrange hides and shows rows, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* TFormAddDetailData::AddEdit(const QString& name, const QString& hint) {
    auto* edit = new QLineEdit(group_);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    controls_.insert(name, edit);
    for (const EditField& field : kEdits)
        if (name == QString::fromUtf16(field.name))
            bindings_->NumberEdit(edit, model_.*field.state, {},
                                  ControlBindings::Shows::ContentAndEnabled);
    return edit;
}

QComboBox* TFormAddDetailData::AddList(const QString& name) {
    auto* box = new QComboBox(group_);
    box->setObjectName(name);
    controls_.insert(name, box);
    for (const ListField& field : kLists) {
        if (name != QString::fromUtf16(field.name))
            continue;
        // Stays empty for every list but the material's, whose change the model has to work on
        // itself.
        std::function<void()> changed;
        if (name == u"cbb_Pipe"_s)
            changed = [this] { model_.cbb_PipeChange(); };
        bindings_->List(box, model_.*field.state, changed,
                        ControlBindings::Shows::ContentAndEnabled);
    }
    return box;
}

// Only Modify with a selected segment starts from that segment's values. Every other case,
// including Modify with nothing selected, starts from the host's defaults and keeps the mode it
// was given.
void TFormAddDetailData::Open(SegmentWindowMode mode) {
    const SegmentWindowDefaults defaults = host_.SegmentDefaults();
    const TDetailCalcData* selected = table_.SelectedSegment();
    if (mode == SegmentWindowMode::Modify && selected)
        model_.OpenForModify(*selected, defaults, host_.Pipes());
    else
        model_.Open(mode, defaults, host_.Pipes());
    Render();
}

// Writes the whole model state into the controls. The flag must be up before the first control is
// set and down only after Arrange, or the bindings would take these writes for user input.
void TFormAddDetailData::Render() {
    rendering_ = true;
    setWindowTitle(model_.caption);
    btn_Add->setText(model_.buttonCaption);
    bindings_->Show();
    for (const ListField& field : kLists)
        Control(QString::fromUtf16(field.name))->setToolTip((model_.*field.state).hint);
    const Row& slope = rows_[int(SegmentWindowRow::Slope)];
    slope.label->setText(model_.slopeLabel);
    slope.input->setAccessibleName(QString(model_.slopeLabel).remove(u'：'));
    Arrange();
    rendering_ = false;
}

// Only the rows the material needs are shown; the window takes the height of what it shows.
void TFormAddDetailData::Arrange() {
    // A hidden row stays in the form and keeps its index, so the stored formRow values remain
    // valid however often the material changes. If only the diameter and the added flow are
    // wanted, rows 6 and 12 show and 7 to 11 are hidden.
    const QList<SegmentWindowRow> visible = model_.VisibleRows();
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        form_->setRowVisible(it->formRow, visible.contains(SegmentWindowRow(it.key())));
    // Placed now rather than at the next event, so that what is read right after sees it.
    group_->layout()->activate();
    // The group's layout is activated before this one, because the window's size depends on the
    // size the group asks for.
    layout()->activate();
}

// Renders before looking at the result, so that whatever the model changed in its state is seen
// even when it gives no input. An empty result leaves the table untouched.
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

// The check waits for the next turn of the event loop, when the newly active window is known. The
// timer is bound to this window, so it does not fire if the window is destroyed first.
bool TFormAddDetailData::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        // A click outside closes the window; its own message boxes and balloons do not.
        QTimer::singleShot(0, this, [this] {
            // Null when no window of this program is active, so switching to another program
            // leaves the window open.
            QWidget* active = QApplication::activeWindow();
            if (active && active != this && !isAncestorOf(active))
                close();
        });
    }
    return QDialog::event(e);
}
