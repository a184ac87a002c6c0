#include "ui/pipe_info_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kColumnWidth = 104;
} // namespace

TFormPipeInfo::TFormPipeInfo(PipeSources sources, UserPrompts* script, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(std::move(sources), prompts_) {
    setObjectName(u"TFormPipeInfo"_s);
    prompts_.SetScript(script);
    setWindowTitle(model_.Caption);
    model_.onSaved = [this](const QString& name) { Q_EMIT saved(name); };

    cbb_Pipe = new QComboBox(this);
    cbb_Pipe->setObjectName(u"cbb_Pipe"_s);
    cbb_Pipe->setEditable(true);
    cbb_Pipe->setInsertPolicy(QComboBox::NoInsert);
    cbb_Pipe->setCompleter(nullptr);
    cbb_Pipe->setMaxVisibleItems(20);
    cbb_Pipe->setToolTip(u"选择管材，或输入新的管材名称"_s);
    edt_Pre = new QLineEdit(this);
    edt_Pre->setObjectName(u"edt_Pre"_s);
    cbb_PipeType = new QComboBox(this);
    cbb_PipeType->setObjectName(u"cbb_PipeType"_s);
    edt_HW = MakeNumberEdit(this, u"edt_HW"_s, false, prompts_);
    edt_HW->setToolTip(model_.edt_HWHint);

    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->setHorizontalHeaderLabels(model_.gridHeader);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Rows are moved by dragging their number.
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    StringGrid1->verticalHeader()->setToolTip(u"拖动行号可移动该行"_s);
    StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setMinimumHeight(300);
    StringGrid1->setFixedWidth(2 * kColumnWidth +
                               StringGrid1->verticalHeader()->sizeHint().width() +
                               StringGrid1->verticalScrollBar()->sizeHint().width() + 24);

    auto* fields = new QGridLayout;
    const auto field = [&](const QString& caption, QWidget* input, int row) {
        fields->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(input, row, 1);
    };
    field(u"管道材质："_s, cbb_Pipe, 0);
    field(u"管径符号："_s, edt_Pre, 1);
    field(u"管道类别："_s, cbb_PipeType, 2);
    field(model_.lbl_HW, edt_HW, 3);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    const QString captions[] = {u"增加"_s, u"删除"_s, u"上移"_s, u"下移"_s, u"保存"_s, u"退出"_s};
    const QString names[] = {u"Button2"_s, u"Button3"_s, u"Button5"_s,
                             u"Button4"_s, u"Button6"_s, u"Button1"_s};
    for (int tag = 1; tag <= 6; ++tag) {
        if (tag == 5)
            buttons->addStretch();
        auto* button = new QPushButton(captions[tag - 1], this);
        button->setObjectName(names[tag - 1]);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, tag] {
            bool close = false;
            Handle([this, tag, &close] { close = model_.Button1Click(tag); });
            if (close)
                hide();
        });
    }

    auto* lower = new QHBoxLayout;
    lower->addWidget(StringGrid1, 1);
    lower->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addLayout(lower, 1);

    connect(cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.cbb_Pipe.Select(index);
            model_.cbb_PipeChange();
        });
    });
    connect(cbb_Pipe->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { Handle([this, text] { model_.cbb_PipeEdited(text); }); });
    connect(cbb_PipeType, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_PipeType.Select(index); }); });
    connect(edt_Pre, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_Pre.text = text; });
    connect(edt_HW, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_HW.text = text; });
    connect(StringGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!rendering_)
            model_.SetCell(row, column, StringGrid1->item(row, column)->text());
    });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_)
            model_.currentRow = row;
    });
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) {
                if (rendering_)
                    return;
                // The model moves the row; the header goes back to its natural order.
                rendering_ = true;
                StringGrid1->verticalHeader()->moveSection(to, from);
                rendering_ = false;
                Handle([this, from, to] { model_.MoveRow(from, to); });
            });
    resize(sizeHint());
}

void TFormPipeInfo::FormCreate(const QStringList& mainMaterials, int mainSelected) {
    Handle([&] { model_.FormCreate(mainMaterials, mainSelected); });
}

template <typename F> void TFormPipeInfo::Handle(F&& handler) {
    RunWindowEvent(rendering_, prompts_, handler, [this] { Render(); });
}

void TFormPipeInfo::Render() {
    rendering_ = true;
    ShowCombo(cbb_Pipe, model_.cbb_Pipe);
    if (edt_Pre->text() != model_.edt_Pre.text)
        edt_Pre->setText(model_.edt_Pre.text);
    ShowCombo(cbb_PipeType, model_.cbb_PipeType);
    if (edt_HW->text() != model_.edt_HW.text)
        edt_HW->setText(model_.edt_HW.text);
    RenderGrid();
    rendering_ = false;
}

void TFormPipeInfo::RenderGrid() {
    const QList<PipeGridRow>& rows = model_.rows;
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QString cells[2] = {rows[r].nominal, rows[r].inner};
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* item = StringGrid1->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                StringGrid1->setItem(r, c, item);
            }
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
    if (model_.currentRow >= 0 && model_.currentRow < rows.size() &&
        StringGrid1->currentRow() != model_.currentRow)
        StringGrid1->setCurrentCell(model_.currentRow, qMax(0, StringGrid1->currentColumn()));
}
