#include "ui/network_window.h"

#include "common/rain_error.h"
#include "engine/network/network_limits.h"
#include "engine/network/network_table.h"
#include "models/main_window_model.h"
#include "models/network_swmm.h"
#include "storage/books/network_book.h"
#include "storage/drawings/profile_drawing.h"
#include "storage/files/network_tables.h"
#include "storage/files/swmm_file.h"
#include "storage/formulas/user_formula_entries.h"
#include "ui/file_dialogs.h"
#include "ui/network_plan_view.h"
#include "ui/network_profile_view.h"
#include "ui/screen_fit.h"
#include "ui/table_selection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QStringList kNetworkFilter = {u"管网文件 (*.json)"_s};

QTableWidget* MakeTable(const QStringList& headers, const QString& name) {
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    return table;
}

// The rows as the table shows them, with one empty row at the end to type into.
void SetRows(QTableWidget* table, const QList<QStringList>& rows) {
    const QSignalBlocker quiet(table);
    table->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows.value(r).value(c)));
}

QList<QStringList> Rows(const QTableWidget* table) {
    QList<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            row << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

bool IsBlankRow(const QTableWidget* table, int row) {
    for (int c = 0; c < table->columnCount(); ++c)
        if (const QTableWidgetItem* item = table->item(row, c);
            item && !item->text().trimmed().isEmpty())
            return false;
    return true;
}

void AddEmptyRow(QTableWidget* table, int row) {
    const QSignalBlocker quiet(table);
    table->insertRow(row);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setItem(row, c, new QTableWidgetItem);
}

// As in a spreadsheet, the table grows as its last row is typed into: an empty row always
// follows the last one filled.
void KeepFreeRow(QTableWidget* table) {
    if (table->rowCount() == 0 || !IsBlankRow(table, table->rowCount() - 1))
        AddEmptyRow(table, table->rowCount());
}

// The rows with a selected cell, or the current row, from the bottom up so that each removal
// leaves the rows still to go where they were.
QList<int> RowsPicked(const QTableWidget* table) {
    QList<int> rows;
    for (const QTableWidgetItem* item : table->selectedItems())
        rows << item->row();
    if (rows.isEmpty() && table->currentRow() >= 0)
        rows << table->currentRow();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// A block copied from a spreadsheet (tab between cells, a line a row) into the table from the
// current cell, rows added as needed; cells beyond the last column are left out.
void PasteInto(QTableWidget* table, const QString& text) {
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const int top = std::max(0, table->currentRow());
    const int left = std::max(0, table->currentColumn());
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList cells = line.split(u'\t');
        const int row = top + i;
        if (row >= table->rowCount())
            table->setRowCount(row + 1);
        for (int c = 0; c < cells.size() && left + c < table->columnCount(); ++c)
            table->setItem(row, left + c, new QTableWidgetItem(cells[c].trimmed()));
    }
    KeepFreeRow(table);
}

QDoubleSpinBox* Spin(const QuantityRange& range, int decimals, double step, const QString& name) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(range.lowest, range.highest);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setSuffix(QString::fromUtf16(range.unit));
    return box;
}

} // namespace

NetworkWindow::NetworkWindow(MainWindowModel& main, QWidget* parent)
    : QWidget(parent, Qt::Window), main_(main) {
    setObjectName(u"NetworkWindow"_s);
    setWindowTitle(u"管网设计"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);

    // Two rows of buttons, so that a narrow or magnified screen keeps them all.
    auto* buttons = new QGridLayout;
    int buttonCount = 0;
    const auto button = [&](const QString& text, const QString& name, auto slot) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, slot] { Guarded(slot); });
        buttons->addWidget(b, buttonCount / 4, buttonCount % 4);
        ++buttonCount;
        return b;
    };
    button(u"打开(&O)..."_s, u"OpenButton"_s, [this] { Open(); });
    button(u"导入表格(&I)..."_s, u"ImportButton"_s, [this] { Import(); });
    button(u"保存(&S)"_s, u"SaveButton"_s, [this] { Save(false); });
    button(u"另存为(&A)..."_s, u"SaveAsButton"_s, [this] { Save(true); });
    QPushButton* design = button(u"设计(&D)"_s, u"DesignButton"_s, [this] { DesignNow(); });
    design->setDefault(true);
    button(u"计算书(&B)..."_s, u"BookButton"_s, [this] { WriteBook(); });
    button(u"纵断面图(&G)..."_s, u"ProfileButton"_s, [this] { WriteProfile(); });
    button(u"SWMM 模型(&W)..."_s, u"SwmmButton"_s, [this] { WriteSwmm(); });
    buttons->setColumnStretch(4, 1);
    auto* designKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(designKey, &QShortcut::activated, this, [this] { Guarded([this] { DesignNow(); }); });
    // As in the main window: Ctrl+S saves (asking for a name only for a network never saved),
    // Ctrl+Q closes, asking first about unsaved tables.
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { Save(false); });
    auto* closeKey = new QShortcut(QKeySequence(u"Ctrl+Q"_s), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    auto* settings = new QWidget;
    BuildSettings(settings);

    tabs_ = new QTabWidget;
    nodes_ = MakeTable(NetworkWindowModel::NodeHeaders(), u"NodeTable"_s);
    pipes_ = MakeTable(NetworkWindowModel::PipeHeaders(), u"PipeTable"_s);
    QStringList resultHeaders;
    for (const NetworkTableColumn& c : NetworkTableColumns())
        resultHeaders << (c.group.isEmpty() ? c.header : c.group + u"\n"_s + c.header);
    results_ = MakeTable(resultHeaders, u"ResultTable"_s);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QTableWidget* table : {nodes_, pipes_, results_})
        CopySelectionOnCtrlC(table);
    tabs_->addTab(nodes_, u"检查井(&1)"_s);
    tabs_->addTab(pipes_, u"管段(&2)"_s);
    tabs_->addTab(results_, u"水力计算表(&3)"_s);
    for (QTableWidget* table : {nodes_, pipes_}) {
        table->installEventFilter(this);
        // A result of the tables before the edit must not stand beside them.
        connect(table, &QTableWidget::itemChanged, this, [this, table](QTableWidgetItem* item) {
            if (item->row() == table->rowCount() - 1)
                KeepFreeRow(table);
            Edited();
        });
        // Rows are added and removed from the right-click menu.
        auto* insert = new QAction(u"插入行(&I)"_s, table);
        insert->setObjectName(u"InsertRow"_s);
        connect(insert, &QAction::triggered, this, [this, table] {
            // Above the current row, which the new one becomes.
            const int row = std::max(0, table->currentRow());
            const int column = std::max(0, table->currentColumn());
            AddEmptyRow(table, row);
            table->setCurrentCell(row, column);
            Edited();
        });
        auto* remove = new QAction(u"删除行(&D)"_s, table);
        remove->setObjectName(u"DeleteRows"_s);
        connect(remove, &QAction::triggered, this, [this, table] { DeleteRows(table); });
        table->addActions({insert, remove});
        table->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    connect(results_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && model_.LastDesign() && row < model_.LastDesign()->pipes.size())
            ShowProfileFrom(model_.File().network.pipes[model_.LastDesign()->pipes[row].pipe].from);
    });

    plan_ = new NetworkPlanView;
    profile_ = new NetworkProfileView;
    connect(plan_, &NetworkPlanView::nodeClicked, this, &NetworkWindow::ShowProfileFrom);
    auto* drawings = new QSplitter(Qt::Vertical);
    drawings->addWidget(plan_);
    drawings->addWidget(profile_);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(tabs_);
    split->addWidget(drawings);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 540});
    drawings->setSizes({280, 420});

    summary_ = new QLabel;
    summary_->setObjectName(u"Summary"_s);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The buttons and settings scroll on a screen too small for them; the tables and drawings
    // take the rest.
    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(buttons);
    topLayout->addWidget(settings);
    auto* topArea = new FittingScrollArea(top);
    topArea->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topArea);
    layout->addWidget(split, 1);
    layout->addWidget(summary_);

    TakeMainWindowChoice();
    model_.KeepAsSaved();
    ShowFile();
    changed_ = false;
    resize(1100, 700);
}

void NetworkWindow::BuildSettings(QWidget* box) {
    place_ = new QLabel;
    place_->setObjectName(u"PlaceLabel"_s);
    auto* take = new QPushButton(u"采用主窗口的城市和公式(&M)"_s);
    take->setObjectName(u"TakeChoiceButton"_s);
    connect(take, &QPushButton::clicked, this, [this] {
        TakeMainWindowChoice();
        Edited();
    });
    // The ranges a network file may hold, so that a file's settings are shown as they are.
    using namespace network_limits;
    returnPeriod_ = Spin(kReturnPeriod, 2, 1, u"ReturnPeriod"_s);
    t1_ = Spin(kT1, 1, 1, u"T1"_s);
    minCover_ = Spin(kMinCover, 2, 0.1, u"MinCover"_s);
    minVelocity_ = Spin(kMinVelocity, 2, 0.05, u"MinVelocity"_s);
    maxDepth_ = Spin(kMaxDepth, 1, 0.5, u"MaxDepth"_s);
    alignment_ = new QComboBox;
    alignment_->setObjectName(u"Alignment"_s);
    alignment_->addItems({u"管顶平接"_s, u"水面平接"_s});
    allowSmaller_ = new QCheckBox(u"下游管径可小于上游(&L)"_s);
    allowSmaller_->setObjectName(u"AllowSmaller"_s);
    const auto edited = [this] { Edited(); };
    for (QDoubleSpinBox* spin : {returnPeriod_, t1_, minCover_, minVelocity_, maxDepth_})
        connect(spin, &QDoubleSpinBox::valueChanged, this, edited);
    connect(alignment_, &QComboBox::currentIndexChanged, this, edited);
    connect(allowSmaller_, &QCheckBox::toggled, this, edited);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](int row, int column, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    grid->addWidget(place_, 0, 0, 1, 4);
    grid->addWidget(take, 0, 4, 1, 2);
    labelled(1, 0, u"重现期P(&P)："_s, returnPeriod_);
    labelled(1, 1, u"地面集水时间t1(&T)："_s, t1_);
    labelled(1, 2, u"最小覆土(&C)："_s, minCover_);
    labelled(2, 0, u"最小流速(&V)："_s, minVelocity_);
    labelled(2, 1, u"最大埋深(&X)："_s, maxDepth_);
    labelled(2, 2, u"检查井衔接(&J)："_s, alignment_);
    grid->addWidget(allowSmaller_, 3, 0, 1, 4);
}

void NetworkWindow::Edited() {
    ReadSettings();
    changed_ = model_.DiffersFromSaved(Rows(nodes_), Rows(pipes_));
    setWindowModified(changed_);
    if (model_.LastDesign()) {
        model_.ForgetDesign();
        ShowResults();
    }
}

void NetworkWindow::TakeMainWindowChoice() {
    const MainWindowControls& c = main_.Controls();
    NetworkFile& file = model_.File();
    file.province = c.cbb_Province.SelectedText();
    file.city = c.cbb_City.SelectedText();
    // The formula list item picked, counted from 1 as the file keeps it.
    const ChainSwmmPlace place = MainWindowPlace(c, 0);
    file.formula = place.formula;
    file.mainFormulaFirst = place.mainFormulaFirst;
    model_.ForgetDesign();
    ShowPlace();
}

void NetworkWindow::ShowPlace() {
    const NetworkFile& file = model_.File();
    place_->setText(file.city.isEmpty()
                        ? u"城市：（未选择）"_s
                        : u"城市：%1-%2，公式 %3"_s.arg(
                              file.province, file.city,
                              file.formula > 0 ? QString::number(file.formula) : u"按城市默认"_s) +
                              (file.mainFormulaFirst ? u"，总公式优先"_s : QString()));
}

void NetworkWindow::ShowFile() {
    const NetworkFile& file = model_.File();
    const NetworkDesignSettings& s = file.network.settings;
    {
        const QSignalBlocker a(returnPeriod_), b(t1_), c(minCover_), d(minVelocity_), e(maxDepth_),
            f(alignment_), g(allowSmaller_);
        returnPeriod_->setValue(s.returnPeriod_y);
        t1_->setValue(s.t1_min);
        minCover_->setValue(s.minCover_m);
        minVelocity_->setValue(s.minVelocity_ms);
        maxDepth_->setValue(s.maxDepth_m);
        alignment_->setCurrentIndex(s.alignment == ManholeAlignment::WaterSurface ? 1 : 0);
        allowSmaller_->setChecked(s.allowSmallerDownstream);
    }
    SetRows(nodes_, NetworkWindowModel::NodeTexts(file.network));
    SetRows(pipes_, NetworkWindowModel::PipeTexts(file.network));
    ShowPlace();
    ShowResults();
    setWindowTitle(model_.Path().isEmpty()
                       ? u"管网设计[*]"_s
                       : u"管网设计 - "_s + QFileInfo(model_.Path()).fileName() + u"[*]"_s);
    setWindowModified(false);
}

void NetworkWindow::ReadSettings() {
    NetworkDesignSettings& s = model_.File().network.settings;
    s.returnPeriod_y = returnPeriod_->value();
    s.t1_min = t1_->value();
    s.minCover_m = minCover_->value();
    s.minVelocity_ms = minVelocity_->value();
    s.maxDepth_m = maxDepth_->value();
    s.alignment =
        alignment_->currentIndex() == 1 ? ManholeAlignment::WaterSurface : ManholeAlignment::Crown;
    s.allowSmallerDownstream = allowSmaller_->isChecked();
}

bool NetworkWindow::ReadTables() {
    ReadSettings();
    const Result<Network> network = NetworkWindowModel::NetworkFromTexts(
        Rows(nodes_), Rows(pipes_), model_.File().network.settings);
    if (!network) {
        Fail(network.error().Text());
        return false;
    }
    model_.File().network = *network;
    return true;
}

bool NetworkWindow::DesignNow() {
    if (!ReadTables())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status designed =
        model_.Design(main_.Database(), ReadUserFormulaEntries(main_.Choice().UserFormulaLines()),
                      main_.Calculation().Store(), main_.Pipes());
    ShowResults();
    QApplication::restoreOverrideCursor();
    if (!designed) {
        Fail(designed.error().Text());
        return false;
    }
    tabs_->setCurrentWidget(results_);
    // A node of an earlier network is no start for this one's profile.
    const auto& nodes = model_.File().network.nodes;
    if (std::none_of(nodes.cbegin(), nodes.cend(),
                     [this](const NetworkNode& n) { return n.id == profileNode_; }))
        profileNode_.clear();
    if (profileNode_.isEmpty() && !model_.File().network.pipes.isEmpty())
        profileNode_ =
            model_.LastDesign()->pipes.isEmpty()
                ? QString()
                : model_.File().network.pipes[model_.LastDesign()->pipes.first().pipe].from;
    if (!profileNode_.isEmpty())
        ShowProfileFrom(profileNode_);
    return true;
}

void NetworkWindow::ShowResults() {
    const NetworkFile& file = model_.File();
    plan_->Show(file.network, model_.LastDesign());
    const QSignalBlocker quiet(results_);
    if (!model_.LastDesign()) {
        results_->setRowCount(0);
        summary_->setText(u"尚未设计。输入或导入检查井与管段后按“设计”（F5）。"_s);
        profile_->ShowMessage(u"纵断面图：设计后在平面图上点选起点检查井"_s);
        return;
    }
    const QList<QStringList>& rows = model_.ResultRows();
    SetRows(results_, rows);
    results_->setRowCount(int(rows.size()));
    const QColor flagged(0xfd, 0xe0, 0xe0);
    for (int r = 0; r < rows.size(); ++r)
        if (!model_.LastDesign()->pipes[r].flags.isEmpty())
            for (int c = 0; c < results_->columnCount(); ++c)
                results_->item(r, c)->setBackground(flagged);
    const int flags = model_.LastDesign()->FlagCount();
    summary_->setText(
        u"%1 条管段已设计；公式：%2。%3"_s.arg(rows.size())
            .arg(model_.FormulasUsed().join(u"；"_s),
                 flags == 0 ? u"全部满足设计规定。"_s
                            : u"需要注意的问题 %1 处（红色行，见“说明”列）。"_s.arg(flags)) +
        (model_.RangeNotices().isEmpty() ? QString()
                                         : u"\n"_s + model_.RangeNotices().join(u"\n"_s)) +
        (model_.PickNotices().isEmpty() ? QString()
                                        : u"\n"_s + model_.PickNotices().join(u"\n"_s)));
}

void NetworkWindow::ShowProfileFrom(const QString& nodeId) {
    profileNode_ = nodeId;
    plan_->SelectNode(nodeId);
    if (!model_.LastDesign()) {
        profile_->ShowMessage(u"纵断面图：请先设计"_s);
        return;
    }
    const Result<NetworkProfile> profile =
        ProfileFrom(model_.File().network, *model_.LastDesign(), nodeId);
    if (!profile) {
        profile_->ShowMessage(profile.error().Text());
        return;
    }
    const Result<ProfileDrawing> drawing = LayOutProfile(*profile, ProfileSettings{});
    if (!drawing) {
        profile_->ShowMessage(drawing.error().Text());
        return;
    }
    profile_->ShowDrawing(*drawing);
}

bool NetworkWindow::OpenFile(const QString& path) {
    const Result<NetworkFile> file = ReadNetworkFile(path);
    if (!file) {
        Fail(file.error().Text());
        return false;
    }
    model_.File() = *file;
    model_.SetPath(path);
    model_.ForgetDesign();
    model_.KeepAsSaved();
    profileNode_.clear();
    ShowFile();
    changed_ = false;
    return true;
}

void NetworkWindow::Open() {
    if (!MayDiscardChanges())
        return;
    const QString path =
        AskOpenFile(this, main_.Folders(), u"打开管网文件"_s, kNetworkFilter, model_.Path());
    if (!path.isEmpty())
        OpenFile(path);
}

void NetworkWindow::Import() {
    if (!MayDiscardChanges())
        return;
    const QStringList paths = AskOpenFiles(
        this, main_.Folders(), u"导入：检查井表和管段表（两个文件），或含两张工作表的一个xlsx"_s,
        {u"表格 (*.csv *.xlsx)"_s, u"所有文件 (*)"_s}, model_.Path());
    if (paths.isEmpty())
        return;
    Result<Network> network = Error::Message(u"请选择两个表格文件，或一个含两张工作表的xlsx"_s);
    if (paths.size() == 1) {
        network = ImportNetworkWorkbook(paths.first());
    } else if (paths.size() == 2) {
        // Which of the two is the manholes' table: the one that reads as such.
        network = ImportNetworkTables(paths[0], paths[1]);
        if (!network) {
            const Result<Network> swapped = ImportNetworkTables(paths[1], paths[0]);
            if (swapped)
                network = swapped;
        }
    }
    if (!network) {
        Fail(network.error().Text());
        return;
    }
    ReadSettings();
    const NetworkDesignSettings settings = model_.File().network.settings;
    model_.File().network = *network;
    model_.File().network.settings = settings;
    model_.SetPath(QString());
    model_.ForgetDesign();
    profileNode_.clear();
    ShowFile();
    changed_ = true;
    setWindowModified(true);
}

bool NetworkWindow::Save(bool askPath) {
    if (!ReadTables())
        return false;
    QString path = model_.Path();
    if (askPath || path.isEmpty()) {
        path = AskSaveFile(this, main_.Folders(), u"保存管网文件"_s,
                           path.isEmpty() ? model_.File().city + u" 管网.json"_s : path,
                           kNetworkFilter, model_.Path());
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty())
            path += u".json"_s;
    }
    if (const Status saved = WriteNetworkFile(path, model_.File()); !saved) {
        Fail(saved.error().Text());
        return false;
    }
    model_.SetPath(path);
    model_.KeepAsSaved();
    changed_ = false;
    setWindowTitle(u"管网设计 - "_s + QFileInfo(path).fileName() + u"[*]"_s);
    setWindowModified(false);
    return true;
}

// "管网 纵断面 Y1" for the network file 管网.json (its place's name for a network not saved yet),
// without an extension: the dialog's filter gives it.
QString NetworkWindow::DrawingFileName(const QString& what) const {
    const QString base =
        model_.Path().isEmpty() ? model_.File().city : QFileInfo(model_.Path()).completeBaseName();
    return base.isEmpty() ? what : base + u' ' + what;
}

// "管网 计算书.xlsx" beside the network file, or the place's name for a network not saved yet.
QString NetworkWindow::BookFileName() const {
    if (!model_.Path().isEmpty()) {
        const QFileInfo file(model_.Path());
        return file.dir().filePath(file.completeBaseName() + u" 计算书.xlsx"_s);
    }
    return model_.File().city + u" 管网计算书.xlsx"_s;
}

void NetworkWindow::WriteBook() {
    if (!model_.LastDesign() && !DesignNow())
        return;
    QString path = AskSaveFile(this, main_.Folders(), u"保存计算书"_s, BookFileName(),
                               {u"Excel 工作簿 (*.xlsx)"_s}, model_.Path());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += u".xlsx"_s;
    const NetworkBookHeading heading{model_.File().province, model_.File().city,
                                     model_.FormulasUsed(), model_.RangeNotices()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto error = SaveNetworkBook(model_.File().network, *model_.LastDesign(), heading, path);
    QApplication::restoreOverrideCursor();
    if (error)
        Fail(*error);
}

void NetworkWindow::WriteProfile() {
    if (!model_.LastDesign() && !DesignNow())
        return;
    if (profileNode_.isEmpty()) {
        Fail(u"请先在平面图上点选纵断面的起点检查井"_s);
        return;
    }
    const Result<NetworkProfile> profile =
        ProfileFrom(model_.File().network, *model_.LastDesign(), profileNode_);
    if (!profile) {
        Fail(profile.error().Text());
        return;
    }
    // A drawing too large for any paper is refused before a file name is asked for.
    const ProfileSettings settings;
    if (const Result<ProfileDrawing> laidOut = LayOutProfile(*profile, settings); !laidOut) {
        Fail(laidOut.error().Text());
        return;
    }
    QString chosen;
    QString path = AskSaveFile(
        this, main_.Folders(), u"保存纵断面图（起点 %1）"_s.arg(profileNode_),
        DrawingFileName(u"纵断面 "_s + profileNode_),
        {u"SVG 图 (*.svg)"_s, u"PDF 文件 (*.pdf)"_s, u"DXF 图 (*.dxf)"_s}, model_.Path(), &chosen);
    if (path.isEmpty())
        return;
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        suffix = chosen.contains(u"pdf"_s)   ? u"pdf"_s
                 : chosen.contains(u"dxf"_s) ? u"dxf"_s
                                             : u"svg"_s;
        path += u'.' + suffix;
    }
    const Status written = suffix == u"pdf"_s   ? WriteProfilePdf(path, *profile, settings)
                           : suffix == u"dxf"_s ? WriteProfileDxf(path, *profile, settings)
                                                : WriteProfileSvg(path, *profile, settings);
    if (!written)
        Fail(written.error().Text());
}

// The SWMM input file with the Chicago storm of the design's own return period, 120 min in steps
// of 5 min peaking at 0.4 (the command line's --storm sets others).
void NetworkWindow::WriteSwmm() {
    if (!model_.LastDesign() && !DesignNow())
        return;
    QString path =
        AskSaveFile(this, main_.Folders(), u"保存 SWMM 输入文件"_s, DrawingFileName(u"SWMM"_s),
                    {u"SWMM 输入文件 (*.inp)"_s}, model_.Path());
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += u".inp"_s;
    const auto make = [&](bool extrapolate) {
        return NetworkSwmmText(main_.Database(),
                               ReadUserFormulaEntries(main_.Choice().UserFormulaLines()),
                               main_.Calculation().Store(), main_.Pipes(), model_.File(),
                               *model_.LastDesign(), model_.File().network.settings.returnPeriod_y,
                               ChicagoStormInputs{}, SwmmSettings{}, extrapolate);
    };
    Result<QString> text = make(false);
    // Beyond its formula's range the storm is a guess: made only when the engineer says so, and
    // then the file's title says it is one.
    if (!text && text.error().code == ErrorCode::StormOutsideFormulaRange) {
        if (QMessageBox::question(this, u"管网设计"_s,
                                  text.error().Text() +
                                      u"\n\n仍按外推生成设计降雨并写出文件吗？"_s) !=
            QMessageBox::Yes)
            return;
        text = make(true);
    }
    if (!text) {
        Fail(text.error().Text());
        return;
    }
    if (const Status written = WriteSwmmFile(path, *text); !written)
        Fail(written.error().Text());
}

void NetworkWindow::Guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const RainError& e) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        Fail(Error::Of(ErrorCode::NetworkCalculationFault, QString(), {e.message()}).Text());
    }
}

void NetworkWindow::Fail(const QString& text) {
    QMessageBox box(QMessageBox::Warning, u"管网设计"_s, text, QMessageBox::Ok, this);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

bool NetworkWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* table = qobject_cast<QTableWidget*>(watched);
    if (table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            {
                // One change for the whole block, not one a cell.
                const QSignalBlocker quiet(table);
                PasteInto(table, QApplication::clipboard()->text());
            }
            Edited();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            // Whole rows selected (from the row headers) go; cells are emptied.
            const QModelIndexList whole = table->selectionModel()->selectedRows();
            if (!whole.isEmpty() && whole.size() * table->columnCount() ==
                                        table->selectionModel()->selectedIndexes().size()) {
                DeleteRows(table);
                return true;
            }
            {
                const QSignalBlocker quiet(table);
                for (QTableWidgetItem* item : table->selectedItems())
                    item->setText(QString());
            }
            Edited();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NetworkWindow::DeleteRows(QTableWidget* table) {
    const QList<int> rows = RowsPicked(table);
    if (rows.isEmpty())
        return;
    {
        const QSignalBlocker quiet(table);
        for (int row : rows)
            table->removeRow(row);
    }
    KeepFreeRow(table);
    Edited();
}

bool NetworkWindow::MayClose() {
    if (!changed_)
        return true;
    // The question is about this window's tables: it is shown beside them.
    show();
    raise();
    activateWindow();
    return MayDiscardChanges();
}

bool NetworkWindow::MayDiscardChanges() {
    if (!changed_)
        return true;
    const auto answer = QMessageBox::question(
        this, u"管网设计"_s, u"管网已修改，是否保存？"_s,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return Save(false);
    if (answer != QMessageBox::Discard)
        return false;
    // The window stays alive when closed: without this the edits would be back, unsaved, the
    // next time it opens, and the next 保存 would write them.
    model_.RevertToSaved();
    profileNode_.clear();
    ShowFile();
    changed_ = false;
    return true;
}

void NetworkWindow::closeEvent(QCloseEvent* event) {
    if (MayDiscardChanges())
        event->accept();
    else
        event->ignore();
}

void ShowNetworkWindow(QWidget* mainWindow, MainWindowModel& model) {
    auto* window =
        mainWindow->findChild<NetworkWindow*>(u"NetworkWindow"_s, Qt::FindDirectChildrenOnly);
    if (!window)
        window = new NetworkWindow(model, mainWindow);
    window->show();
    window->raise();
    window->activateWindow();
}
