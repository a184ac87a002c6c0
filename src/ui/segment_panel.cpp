#include "ui/segment_panel.h"

#include "models/main_window_model.h"
#include "ui/segment_table_model.h"
#include "ui/segment_window.h"
#include "ui/table_selection.h"
#include "ui/ui_fonts.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRowHeight = 22;
constexpr int kMaterialColumn = 13;
constexpr int kEnlargedHeight = 518;
} // namespace

SegmentPanel::SegmentPanel(MainWindowModel& model, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), host_(model, prompts), table_(host_, prompts) {
    setObjectName(u"Panel_CalcDetail"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* top = new QWidget(this);
    top->setObjectName(u"Panel_CalcDetailTop"_s);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    const struct {
        int number, tag;
        const char16_t* caption;
        const char16_t* hint;
    } buttons[] = {
        {1, 1, u"输入数据", u"输入原始数据"},         {2, 2, u"保存数据", u"保存数据"},
        {3, 3, u"载入数据", u"载入保存的数据"},       {4, 4, u"初  算", u"锁定坡度自动计算"},
        {6, 6, u"复  算", u"锁定管径、坡度自动计算"}, {5, 5, u"输出结果", u"输入计算书到excel表格"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.caption), top);
        button->setObjectName(u"btn_XiangSuan%1"_s.arg(b.number));
        button->setToolTip(QString::fromUtf16(b.hint));
        button->setProperty("tag", b.tag);
        button->setAutoDefault(false);
        // Six equally wide buttons fill the bar.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(u"输入数据"_s) + 8);
        bar->addWidget(button, 1);
        connect(button, &QPushButton::clicked, this,
                [this, tag = b.tag] { btn_XiangSuan1Click(tag); });
    }
    layout->addWidget(top);

    BuildGrid();
    layout->addWidget(SG_DetailCalc, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(u"Panel_CalcDetailBottom"_s);
    auto* totals = new QHBoxLayout(bottom);
    totals->setContentsMargins(0, 0, 0, 0);
    const auto total = [&](const QString& caption, const QString& name, const QString& unit) {
        totals->addWidget(new QLabel(caption, bottom));
        auto* edit = new QLineEdit(bottom);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"00000.0000"_s) + 12);
        edit->setMaximumWidth(edit->minimumWidth() + 24);
        totals->addWidget(edit);
        totals->addWidget(new QLabel(unit, bottom));
        totals->addSpacing(16);
        return edit;
    };
    edt_TotalPipeLength = total(u"管(沟)总长度："_s, u"edt_TotalPipeLength"_s, u"m"_s);
    edt_TotalAreaNum = total(u"区域总面积："_s, u"edt_TotalAreaNum"_s, u"ha"_s);
    totals->addStretch();
    // Under the grid, wrapped rather than widening the window.
    lbl_OutOfDate = new QLabel(this);
    lbl_OutOfDate->setObjectName(u"lbl_OutOfDate"_s);
    lbl_OutOfDate->setWordWrap(true);
    lbl_OutOfDate->setStyleSheet(u"color: #a05a00;"_s);
    lbl_OutOfDate->setVisible(false);
    layout->addWidget(lbl_OutOfDate);
    layout->addWidget(bottom);

    BuildMenu();
    table_.changed = [this] {
        Render();
        Q_EMIT tableChanged();
    };
    table_.settingsApplied = [this] { Q_EMIT mainWindowChanged(); };
    Render();
}

QList<QWidget*> SegmentPanel::TabOrder() const {
    QList<QWidget*> order;
    for (int number : {1, 2, 3, 4, 6, 5})
        order << findChild<QWidget*>(u"btn_XiangSuan%1"_s.arg(number));
    order << SG_DetailCalc << edt_TotalPipeLength << edt_TotalAreaNum;
    return order;
}

SegmentPanel::~SegmentPanel() {
    table_.changed = nullptr;
    table_.settingsApplied = nullptr;
    delete segmentWindow_;
}

void SegmentPanel::BuildGrid() {
    SG_DetailCalc = new QTableView(this);
    SG_DetailCalc->setObjectName(u"SG_DetailCalc"_s);
    gridModel_ = new SegmentTableModel(table_, this);
    SG_DetailCalc->setModel(gridModel_);
    SG_DetailCalc->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_DetailCalc->setSelectionMode(QAbstractItemView::SingleSelection);
    CopySelectionOnCtrlC(SG_DetailCalc);
    SG_DetailCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_DetailCalc->setContextMenuPolicy(Qt::CustomContextMenu);
    SG_DetailCalc->setWordWrap(false);
    SG_DetailCalc->verticalHeader()->setVisible(false);
    SG_DetailCalc->verticalHeader()->setDefaultSectionSize(kRowHeight);
    SG_DetailCalc->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = SG_DetailCalc->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    // Each column as wide as its header; the material column holds longer names.
    const QFontMetrics metrics(header->font());
    const QStringList headers = SegmentColumnHeaders();
    for (int c = 0; c < headers.size(); ++c)
        header->resizeSection(c, metrics.horizontalAdvance(headers[c]) + 16);
    header->resizeSection(kMaterialColumn, 120);

    connect(SG_DetailCalc->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!rendering_)
                    table_.SelectRow(current.isValid() ? current.row() : -1);
            });
    connect(SG_DetailCalc, &QTableView::doubleClicked, this,
            [this] { OpenSegmentWindow(SegmentWindowMode::Modify); });
}

QAction* SegmentPanel::AddMenuAction(const QString& name, const QString& caption,
                                     const QKeySequence& key) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action); // the shortcut works wherever the panel stands
    }
    PopupMenu_StringGrid->addAction(action);
    return action;
}

void SegmentPanel::BuildMenu() {
    PopupMenu_StringGrid = new QMenu(this);
    PopupMenu_StringGrid->setObjectName(u"PopupMenu_StringGrid"_s);
    connect(AddMenuAction(u"mni_Add"_s, u"添加 ..."_s, {}), &QAction::triggered, this,
            [this] { OpenSegmentWindow(SegmentWindowMode::Add); });
    connect(AddMenuAction(u"mni_Modify"_s, u"修改 ..."_s, {}), &QAction::triggered, this,
            [this] { OpenSegmentWindow(SegmentWindowMode::Modify); });
    connect(AddMenuAction(u"mni_InsertRow"_s, u"插入一行"_s, QKeySequence(u"Ctrl+Insert"_s)),
            &QAction::triggered, this, &SegmentPanel::mni_InsertRowClick);
    connect(AddMenuAction(u"mni_DeleteRow"_s, u"删除一行"_s, QKeySequence(u"Ctrl+Delete"_s)),
            &QAction::triggered, this, [this] { table_.DeleteSegment(); });
    PopupMenu_StringGrid->addSeparator();
    connect(AddMenuAction(u"mni_moveUp"_s, u"向上移动"_s, QKeySequence(u"Ctrl+U"_s)),
            &QAction::triggered, this, [this] { table_.MoveSegmentUp(); });
    connect(AddMenuAction(u"mni_MoveDown"_s, u"向下移动"_s, QKeySequence(u"Ctrl+D"_s)),
            &QAction::triggered, this, [this] { table_.MoveSegmentDown(); });
    PopupMenu_StringGrid->addSeparator();
    connect(AddMenuAction(u"mni_ClearAllData"_s, u"清空所有数据"_s, {}), &QAction::triggered, this,
            [this] { table_.ClearAllData(); });
    connect(AddMenuAction(u"mni_Swmm"_s, u"写出 SWMM 模型 ..."_s, {}), &QAction::triggered, this,
            [this] { table_.ExportSwmm(); });
    PopupMenu_StringGrid->addSeparator();
    mni_MaxXiangSuanArea =
        AddMenuAction(u"mni_MaxXiangSuanArea"_s, u"最大化计算区"_s, QKeySequence(Qt::Key_F11));
    mni_MaxXiangSuanArea->setCheckable(true);
    connect(mni_MaxXiangSuanArea, &QAction::triggered, this,
            &SegmentPanel::mni_MaxXiangSuanAreaClick);
    connect(SG_DetailCalc, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu_StringGrid->popup(SG_DetailCalc->viewport()->mapToGlobal(at));
    });
}

void SegmentPanel::btn_XiangSuan1Click(int tag) {
    switch (tag) {
    case 1:
        OpenSegmentWindow(SegmentWindowMode::Add);
        return;
    case 2:
        table_.SaveDetailedData();
        return;
    case 7:
        table_.SaveDetailedDataAs();
        return;
    case 3:
        table_.LoadDetailedData();
        Q_EMIT mainWindowChanged();
        return;
    case 4:
        table_.RunDetailedCalculation(false);
        return;
    case 6:
        table_.RunDetailedCalculation(true);
        return;
    case 5:
        table_.ExportCalcBook();
        return;
    }
}

void SegmentPanel::mni_InsertRowClick() {
    OpenSegmentWindow(table_.InsertsBeforeSelection() ? SegmentWindowMode::Insert
                                                      : SegmentWindowMode::Add);
}

void SegmentPanel::OpenSegmentWindow(SegmentWindowMode mode) {
    if (mode == SegmentWindowMode::Modify && !table_.SelectedSegment())
        return;
    // Every opening is a fresh window with the defaults, owned by the window the panel is in.
    delete segmentWindow_;
    segmentWindow_ = new TFormAddDetailData(table_, host_, window());
    segmentWindow_->Open(mode);
    QWidget* owner = window();
    QRect frame(QPoint(), segmentWindow_->size());
    if (mode == SegmentWindowMode::Insert) {
        // Above the grid, so that the row it goes before stays in sight.
        const QPoint gridTop = SG_DetailCalc->mapToGlobal(QPoint(0, 0));
        frame.moveCenter(owner->frameGeometry().center());
        frame.moveBottom(gridTop.y() - 1);
    } else {
        frame.moveCenter(owner->frameGeometry().center());
    }
    segmentWindow_->move(frame.topLeft());
    segmentWindow_->show();
    segmentWindow_->raise();
    segmentWindow_->activateWindow();
}

void SegmentPanel::mni_MaxXiangSuanAreaClick(bool checked) {
    if (!checked) {
        if (enlarged_)
            enlarged_->close();
        return;
    }
    if (enlarged_)
        return;
    auto* home = qobject_cast<QBoxLayout*>(parentWidget() ? parentWidget()->layout() : nullptr);
    const int position = home ? home->indexOf(this) : -1;
    QWidget* homeWidget = parentWidget();
    int width = 10;
    for (int c = 0; c < gridModel_->columnCount(); ++c)
        width += SG_DetailCalc->columnWidth(c) + 4;

    QDialog dialog(window());
    enlarged_ = &dialog;
    dialog.setObjectName(u"TFormDetailCalc"_s);
    dialog.setWindowTitle(u"室外详算"_s);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(4, 4, 4, 4);
    setParent(&dialog);
    layout->addWidget(this);
    show();
    SG_DetailCalc->setFont(UiFont(9));
    const QRect screen = window()->screen() ? window()->screen()->availableGeometry()
                                            : QRect(0, 0, width, kEnlargedHeight);
    dialog.resize(qMin(width, screen.width()), qMin(kEnlargedHeight, screen.height()));
    QRect frame(QPoint(), dialog.size());
    frame.moveCenter(screen.center());
    dialog.move(frame.topLeft());
    dialog.exec();

    // Back to where it stood in the main window.
    if (segmentWindow_)
        segmentWindow_->close();
    layout->removeWidget(this);
    setParent(homeWidget);
    if (home && position >= 0)
        home->insertWidget(position, this, 1);
    show();
    mni_MaxXiangSuanArea->setChecked(false);
    enlarged_ = nullptr;
}

void SegmentPanel::Render() {
    rendering_ = true;
    gridModel_->Refresh();
    // Columns widen to what they hold; a width the user gave a column is kept.
    QHeaderView* header = SG_DetailCalc->horizontalHeader();
    for (int c = 0; c < gridModel_->columnCount(); ++c) {
        const int fit = qMax(static_cast<QAbstractItemView*>(SG_DetailCalc)->sizeHintForColumn(c),
                             header->sectionSizeHint(c));
        if (header->sectionSize(c) < fit)
            header->resizeSection(c, fit);
    }
    const int row = table_.SelectedRow();
    QItemSelectionModel* selection = SG_DetailCalc->selectionModel();
    if (row < 0) {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (selection->currentIndex().row() != row || !selection->hasSelection()) {
        selection->setCurrentIndex(gridModel_->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        SG_DetailCalc->scrollTo(gridModel_->index(row, 0));
    }
    edt_TotalPipeLength->setText(table_.TotalPipeLength());
    edt_TotalAreaNum->setText(table_.TotalArea());
    const QString causes = table_.OutOfDateCauses();
    lbl_OutOfDate->setText(u"灰色的结果是修改%1以前算的，请重新初算或复算"_s.arg(causes));
    lbl_OutOfDate->setVisible(!causes.isEmpty());
    rendering_ = false;
}
