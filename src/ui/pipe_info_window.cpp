/*
 * Shows a PipeInfoModel as a dialog with a two-column grid of sizes and carries the user's edits
 * back to it. The buttons share one model method, told apart by a tag, whose result decides
 * whether the dialog hides. After an event Render writes the model's state into the widgets and
 * RenderGrid does the same for the rows. The table also signals changes made by code, so its slots
 * and the row header's do nothing while rendering_ is set.
 */
#include "ui/pipe_info_window.h"

#include "common/rain_error.h"
#include "ui/tool_window_parts.h"
#include "ui_pipe_info_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {
// Pixels for one grid column. The grid's fixed width is computed from it too, so that both columns
// fit side by side.
constexpr int kColumnWidth = 104;
} // namespace

TFormPipeInfo::TFormPipeInfo(PipeSources sources, UserPrompts* script, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(this),
      model_(std::move(sources), prompts_), ui_(std::make_unique<Ui::TFormPipeInfo>()) {
    ui_->setupUi(this);
    prompts_.SetScript(script);
    setWindowTitle(model_.Caption);
    // Passes the model's callback on as a Qt signal. Capturing this is sound because the model is
    // a member and cannot outlive the dialog.
    model_.onSaved = [this](const QString& name) { Q_EMIT saved(name); };
    // An editable combo box completes typed text from its list by default. Without a completer, a
    // new name that begins like a listed one stays as typed.
    ui_->cbb_Pipe->setCompleter(nullptr);
    MakeNumberEdits({ui_->edt_HW}, prompts_);
    ui_->edt_HW->setToolTip(model_.edt_HWHint);
    ui_->lbl_HW->setText(model_.lbl_HW);
    NameAfterCaption(ui_->edt_HW, model_.lbl_HW);

    QTableWidget* grid = ui_->StringGrid1;
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels(model_.gridHeader);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = fontMetrics().height() + 8;
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Rows are moved by dragging their number.
    grid->verticalHeader()->setSectionsMovable(true);
    grid->verticalHeader()->setToolTip(u"拖动行号可移动该行"_s);
    grid->setFixedWidth(2 * kColumnWidth + grid->verticalHeader()->sizeHint().width() +
                        grid->verticalScrollBar()->sizeHint().width() + 24);

    // The position in this array plus one is the tag given to Button1Click: Button2 sends 1,
    // Button5 sends 3, Button1 sends 6. Reordering the entries would change what the buttons do.
    const QPushButton* buttons[] = {ui_->Button2, ui_->Button3, ui_->Button5,
                                    ui_->Button4, ui_->Button6, ui_->Button1};
    for (int tag = 1; tag <= 6; ++tag)
        connect(buttons[tag - 1], &QPushButton::clicked, this, [this, tag] {
            // Filled in by the handler and read once Handle has returned, so the dialog hides only
            // after the event is done. It stays open if the handler ends before the assignment.
            bool close = false;
            Handle([this, tag, &close] { close = model_.Button1Click(tag); });
            if (close)
                hide();
        });

    connect(ui_->cbb_Pipe, &QComboBox::activated, this, [this](int index) {
        Handle([this, index] {
            model_.cbb_Pipe.Select(index);
            model_.cbb_PipeChange();
        });
    });
    connect(ui_->cbb_Pipe->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { Handle([this, text] { model_.cbb_PipeEdited(text); }); });
    connect(ui_->cbb_PipeType, &QComboBox::activated, this,
            [this](int index) { Handle([this, index] { model_.cbb_PipeType.Select(index); }); });
    connect(ui_->edt_Pre, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_Pre.text = text; });
    connect(ui_->edt_HW, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.edt_HW.text = text; });
    // RenderGrid's own setItem and setText calls raise this signal as well; without the check they
    // would be written back to the model as edits.
    connect(grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!rendering_)
            model_.SetCell(row, column, ui_->StringGrid1->item(row, column)->text());
    });
    // Changing the row count or the current cell in RenderGrid can move the current row too, and
    // that must not overwrite the model's.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!rendering_)
            model_.currentRow = row;
    });
    connect(grid->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) {
                if (rendering_)
                    return;
                // The model moves the row; the header goes back to its natural order.
                rendering_ = true;
                // Moving the section back raises sectionMoved again, which the flag swallows.
                // Dragging row 0 to position 2 arrives as from 0, to 2: the header moves 2 back to
                // 0, then the model gets MoveRow(0, 2). Since the header is restored each time,
                // positions and row numbers stay the same.
                ui_->StringGrid1->verticalHeader()->moveSection(to, from);
                rendering_ = false;
                Handle([this, from, to] { model_.MoveRow(from, to); });
            });
    // Opens with room for a dozen sizes, and shrinks to a few on a small screen.
    grid->setMinimumHeight(300);
    resize(sizeHint());
    // Lowered only after sizeHint has counted the 300 pixels. From here on the grid may shrink to
    // its header and four rows.
    grid->setMinimumHeight(rowHeight * 4 + grid->horizontalHeader()->sizeHint().height());
}

TFormPipeInfo::~TFormPipeInfo() = default;

void TFormPipeInfo::FormCreate(const QStringList& mainMaterials, int mainSelected) {
    Handle([&] { model_.FormCreate(mainMaterials, mainSelected); });
}

template <typename F> void TFormPipeInfo::Handle(F&& handler) {
    RunWindowEvent(rendering_, prompts_, handler, [this] { Render(); });
}

void TFormPipeInfo::Render() {
    rendering_ = true;
    ShowCombo(ui_->cbb_Pipe, model_.cbb_Pipe);
    // setText puts the cursor at the end and clears the undo history, so an unchanged text is not
    // set again.
    if (ui_->edt_Pre->text() != model_.edt_Pre.text)
        ui_->edt_Pre->setText(model_.edt_Pre.text);
    ShowCombo(ui_->cbb_PipeType, model_.cbb_PipeType);
    if (ui_->edt_HW->text() != model_.edt_HW.text)
        ui_->edt_HW->setText(model_.edt_HW.text);
    RenderGrid();
    rendering_ = false;
}

void TFormPipeInfo::RenderGrid() {
    const QList<PipeGridRow>& rows = model_.rows;
    ui_->StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QString cells[2] = {rows[r].nominal, rows[r].inner};
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* item = ui_->StringGrid1->item(r, c);
            // Rows added by setRowCount start without items, so these are made on first use and
            // then reused; the table owns them and deletes those of removed rows.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                ui_->StringGrid1->setItem(r, c, item);
            }
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
    }
    // A row outside the list, such as -1, leaves the table's current cell as it is. currentColumn
    // is -1 when there is no current cell, hence the lower limit of 0.
    if (model_.currentRow >= 0 && model_.currentRow < rows.size() &&
        ui_->StringGrid1->currentRow() != model_.currentRow)
        ui_->StringGrid1->setCurrentCell(model_.currentRow,
                                         qMax(0, ui_->StringGrid1->currentColumn()));
}
