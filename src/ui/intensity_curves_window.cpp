#include "ui/intensity_curves_window.h"

#include "common/number_text.h"
#include "common/text_codec.h"
#include "common/user_prompts.h"
#include "engine/curves/intensity_table_text.h"
#include "storage/drawings/svg_text.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/user_formula_entries.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/table_selection.h"
#include "ui/ui_fonts.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Nine periods need nine colours that stay apart on paper; the charts' own theme repeats after
// five.
const QColor kCurveColors[] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
    QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
    QColor(0x17, 0xbe, 0xcf),
};

QString CellTip(const IntensityCell& cell) {
    switch (cell.source) {
    case CellSource::None:
        return u"没有对应的公式"_s;
    case CellSource::Table:
        return u"查表"_s;
    case CellSource::Formula:
        return u"公式："_s + cell.formulaTitle;
    case CellSource::Interval:
        return u"区间公式："_s + cell.formulaTitle;
    case CellSource::Interpolated:
        return u"插值法公式 "_s + cell.formulaTitle;
    }
    return {};
}

struct ExportKind {
    QString filter; // "PNG图片 (*.png)"
    QString suffix; // "png"
};

// Asks where to export, offering the kinds in order (the first is the default). A name that
// ends in none of their extensions gets the chosen kind's. Empty when the user cancels.
QString AskExportPath(QWidget* parent, FileFolders& folders, const QString& title,
                      const QString& baseName, const QList<ExportKind>& kinds) {
    QStringList filters, suffixes;
    for (const ExportKind& kind : kinds) {
        filters.append(kind.filter);
        suffixes.append(kind.suffix);
    }
    QString filter = filters.first();
    QString path = AskSaveFile(parent, folders, title, baseName + u'.' + suffixes.first(), filters,
                               {}, &filter);
    if (path.trimmed().isEmpty())
        return {};
    if (!suffixes.contains(QFileInfo(path).suffix().toLower()))
        path += u'.' + suffixes.value(std::max<qsizetype>(0, filters.indexOf(filter)));
    return path;
}

} // namespace

TFormIntensityCurves::TFormIntensityCurves(FormulaDatabase& db, UserPrompts& prompts,
                                           FileFolders& folders, QWidget* owner)
    : QWidget(owner, Qt::Window), store_(db), prompts_(prompts), folders_(folders) {
    setObjectName(u"TFormIntensityCurves"_s);
    setWindowTitle(u"暴雨强度曲线与查算表"_s);
    setFont(UiFont(9));
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

    lbl_Caption = new QLabel(this);
    lbl_Caption->setObjectName(u"lbl_Caption"_s);
    lbl_Caption->setFont(UiFont(10));
    cbb_Unit = new QComboBox(this);
    cbb_Unit->setObjectName(u"cbb_Unit"_s);
    for (IntensityUnit unit : {IntensityUnit::LSha, IntensityUnit::MmMin, IntensityUnit::MmH})
        cbb_Unit->addItem(UnitText(unit), int(unit));
    chk_LogTime = new QCheckBox(u"历时取对数坐标"_s, this);
    chk_LogTime->setObjectName(u"chk_LogTime"_s);
    chk_LogTime->setChecked(model_.logTimeAxis);
    auto* btn_ExportChart = new QPushButton(u"导出曲线图..."_s, this);
    btn_ExportChart->setObjectName(u"btn_ExportChart"_s);
    auto* btn_ExportTable = new QPushButton(u"导出查算表..."_s, this);
    btn_ExportTable->setObjectName(u"btn_ExportTable"_s);

    // The caption stands above the controls, so that a narrow screen keeps the buttons.
    lbl_Caption->setWordWrap(true);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(new QLabel(u"单位"_s, this));
    bar->addWidget(cbb_Unit);
    bar->addSpacing(12);
    bar->addWidget(chk_LogTime);
    bar->addSpacing(12);
    bar->addWidget(btn_ExportChart);
    bar->addWidget(btn_ExportTable);

    chart_ = new QChart;
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(6, 6, 6, 6));
    chart_->legend()->setAlignment(Qt::AlignRight);
    chart_->legend()->setFont(UiFont(9));
    chart_->setTitleFont(UiFont(11));
    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName(u"chartView"_s);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumSize(280, 220);

    grid_Table = new QTableWidget(this);
    grid_Table->setObjectName(u"grid_Table"_s);
    grid_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_Table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    CopySelectionOnCtrlC(grid_Table);
    grid_Table->horizontalHeader()->setMinimumSectionSize(48);
    // Every number whole; a narrow window scrolls the table rather than cutting its cells.
    grid_Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_Table->verticalHeader()->setDefaultSectionSize(22);
    lbl_TableTitle = new QLabel(this);
    lbl_TableTitle->setObjectName(u"lbl_TableTitle"_s);
    lbl_TableTitle->setWordWrap(true); // a narrow window wraps it rather than widening
    auto* tablePane = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tablePane);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(lbl_TableTitle);
    tableLayout->addWidget(grid_Table, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(chartView_);
    splitter->addWidget(tablePane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({720, 500});

    auto* curvesPage = new QWidget(this);
    auto* curvesLayout = new QVBoxLayout(curvesPage);
    curvesLayout->setContentsMargins(0, 0, 0, 0);
    curvesLayout->addLayout(bar);
    curvesLayout->addWidget(splitter, 1);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(u"tabs"_s);
    tabs_->addTab(curvesPage, u"曲线与查算表"_s);
    tabs_->addTab(BuildStormPage(), u"设计雨型"_s);
    tabs_->addTab(BuildFitPage(), u"公式拟合"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(lbl_Caption);
    layout->addWidget(tabs_, 1);
    resize(1240, 620);

    connect(cbb_Unit, &QComboBox::currentIndexChanged, this, [this](int index) {
        model_.unit = IntensityUnit(cbb_Unit->itemData(index).toInt());
        Render();
        RenderStorm();
    });
    connect(chk_LogTime, &QCheckBox::toggled, this, [this](bool checked) {
        model_.logTimeAxis = checked;
        RenderChart();
    });
    connect(btn_ExportChart, &QPushButton::clicked, this, &TFormIntensityCurves::ChooseChartFile);
    connect(btn_ExportTable, &QPushButton::clicked, this, &TFormIntensityCurves::ChooseTableFile);
}

QWidget* TFormIntensityCurves::BuildStormPage() {
    auto* page = new QWidget(this);
    const auto spin = [page](double min, double max, int decimals, double value,
                             const QString& suffix, const QString& name) {
        auto* box = new QDoubleSpinBox(page);
        box->setObjectName(name);
        box->setRange(min, max);
        box->setDecimals(decimals);
        box->setValue(value);
        box->setSuffix(suffix);
        return box;
    };
    spn_StormPeriod = spin(0.1, 1000, 1, 5, u" 年"_s, u"spn_StormPeriod"_s);
    spn_StormDuration = spin(5, 1440, 0, 120, u" min"_s, u"spn_StormDuration"_s);
    spn_StormStep = spin(1, 60, 0, 5, u" min"_s, u"spn_StormStep"_s);
    spn_StormPeak = spin(0.05, 0.95, 3, 0.4, QString(), u"spn_StormPeak"_s);
    spn_StormPeak->setSingleStep(0.05);
    cbb_StormMethod = new QComboBox(page);
    cbb_StormMethod->setObjectName(u"cbb_StormMethod"_s);
    cbb_StormMethod->addItem(u"雨量守恒（累计雨量之差）"_s);
    cbb_StormMethod->addItem(u"时段末瞬时强度×Δt"_s);
    chk_StormExtrapolate = new QCheckBox(u"允许外推"_s, page);
    chk_StormExtrapolate->setObjectName(u"chk_StormExtrapolate"_s);
    chk_StormExtrapolate->setToolTip(u"重现期或总历时超出公式的适用范围时仍然生成，并注明外推"_s);
    auto* btn_ExportStorm = new QPushButton(u"导出雨型图..."_s, page);
    btn_ExportStorm->setObjectName(u"btn_ExportStorm"_s);

    auto* inputs = new QGridLayout;
    const auto labelled = [&](int row, int column, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, page);
        label->setBuddy(field);
        inputs->addWidget(label, row, column * 2);
        inputs->addWidget(field, row, column * 2 + 1);
    };
    labelled(0, 0, u"重现期P"_s, spn_StormPeriod);
    labelled(0, 1, u"总历时T"_s, spn_StormDuration);
    labelled(0, 2, u"步长Δt"_s, spn_StormStep);
    labelled(1, 0, u"雨峰系数r"_s, spn_StormPeak);
    labelled(1, 1, u"方法"_s, cbb_StormMethod);
    inputs->addWidget(chk_StormExtrapolate, 1, 4);
    inputs->addWidget(btn_ExportStorm, 1, 5);
    inputs->setColumnStretch(6, 1);

    stormChart_ = new QChart;
    stormChart_->setBackgroundRoundness(0);
    stormChart_->setMargins(QMargins(6, 6, 6, 6));
    stormChart_->legend()->hide();
    stormChart_->setTitleFont(UiFont(11));
    stormView_ = new QChartView(stormChart_, page);
    stormView_->setObjectName(u"stormView"_s);
    stormView_->setRenderHint(QPainter::Antialiasing);
    stormView_->setMinimumSize(280, 200);
    lbl_StormTotals = new QLabel(page);
    lbl_StormTotals->setObjectName(u"lbl_StormTotals"_s);
    lbl_StormTotals->setWordWrap(true);
    lbl_StormTotals->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(inputs);
    layout->addWidget(stormView_, 1);
    layout->addWidget(lbl_StormTotals);

    for (QDoubleSpinBox* box : {spn_StormPeriod, spn_StormDuration, spn_StormStep, spn_StormPeak})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { RenderStorm(); });
    connect(cbb_StormMethod, &QComboBox::currentIndexChanged, this, [this] { RenderStorm(); });
    connect(chk_StormExtrapolate, &QCheckBox::toggled, this, [this] { RenderStorm(); });
    connect(btn_ExportStorm, &QPushButton::clicked, this, [this] {
        const QString path =
            AskExportPath(this, folders_, u"导出雨型图"_s,
                          model_.Caption().section(u' ', 0, 0) + u" 芝加哥雨型"_s,
                          {{u"PNG图片 (*.png)"_s, u"png"_s}, {u"SVG矢量图 (*.svg)"_s, u"svg"_s}});
        if (path.isEmpty())
            return;
        if (const auto error = ExportStormChart(path))
            prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
    });
    return page;
}

QWidget* TFormIntensityCurves::BuildFitPage() {
    auto* page = new QWidget(this);
    auto* btn_Paste = new QPushButton(u"粘贴表格(&V)"_s, page);
    btn_Paste->setObjectName(u"btn_FitPaste"_s);
    btn_Paste->setToolTip(
        u"粘贴从电子表格复制的暴雨强度表：首行为重现期（年），首列为历时（min）"_s);
    auto* btn_Open = new QPushButton(u"打开表格..."_s, page);
    btn_Open->setObjectName(u"btn_FitOpen"_s);
    cbb_FitUnit = new QComboBox(page);
    cbb_FitUnit->setObjectName(u"cbb_FitUnit"_s);
    cbb_FitUnit->addItems(FormulaFitModel::UnitChoices());
    chk_FitPerPeriod = new QCheckBox(u"各重现期分别拟合"_s, page);
    chk_FitPerPeriod->setObjectName(u"chk_FitPerPeriod"_s);
    auto* btn_Fit = new QPushButton(u"拟合"_s, page);
    btn_Fit->setObjectName(u"btn_Fit"_s);
    btn_FitAddFormula = new QPushButton(u"添加到自定义公式..."_s, page);
    btn_FitAddFormula->setObjectName(u"btn_FitAddFormula"_s);
    btn_FitAddFormula->setEnabled(false);
    auto* unitLabel = new QLabel(u"单位"_s, page);
    unitLabel->setBuddy(cbb_FitUnit);

    auto* bar = new QHBoxLayout;
    bar->addWidget(btn_Paste);
    bar->addWidget(btn_Open);
    bar->addWidget(unitLabel);
    bar->addWidget(cbb_FitUnit);
    bar->addWidget(chk_FitPerPeriod);
    bar->addStretch(1);

    lbl_FitSource = new QLabel(
        u"粘贴或打开暴雨强度表（查算表）：首行为重现期P（年），首列为历时t（min）"_s, page);
    lbl_FitSource->setObjectName(u"lbl_FitSource"_s);
    lbl_FitSource->setWordWrap(true);
    fitChart_ = new QChart;
    fitChart_->setBackgroundRoundness(0);
    fitChart_->setMargins(QMargins(6, 6, 6, 6));
    fitChart_->setTitleFont(UiFont(10));
    // Beside the plot, where a period's name has room; above it the names were elided away.
    fitChart_->legend()->setAlignment(Qt::AlignRight);
    fitChart_->legend()->setFont(UiFont(8));
    auto* fitView = new QChartView(fitChart_, page);
    fitView->setObjectName(u"fitView"_s);
    fitView->setRenderHint(QPainter::Antialiasing);
    fitView->setMinimumSize(280, 200);
    grid_FitResiduals = new QTableWidget(page);
    grid_FitResiduals->setObjectName(u"grid_FitResiduals"_s);
    grid_FitResiduals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_FitResiduals->verticalHeader()->hide();
    CopySelectionOnCtrlC(grid_FitResiduals);
    grid_FitResiduals->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    txt_FitReport = new QPlainTextEdit(page);
    txt_FitReport->setObjectName(u"txt_FitReport"_s);
    txt_FitReport->setReadOnly(true);
    txt_FitReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report's tables are tab-separated: stops as wide as its widest heading keep the
    // columns under their headings.
    txt_FitReport->setTabStopDistance(
        QFontMetricsF(txt_FitReport->font()).horizontalAdvance(u"平均绝对误差(mm/min)"_s) + 12);
    auto* right = new QSplitter(Qt::Vertical, page);
    right->addWidget(grid_FitResiduals);
    right->addWidget(txt_FitReport);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(fitView);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fit's buttons share the line of the source's text, which wraps: in one line with the
    // others they made the window wider than a small screen at scale 2.
    auto* sourceLine = new QHBoxLayout;
    sourceLine->addWidget(lbl_FitSource, 1);
    sourceLine->addWidget(btn_Fit);
    sourceLine->addWidget(btn_FitAddFormula);
    layout->addLayout(bar);
    layout->addLayout(sourceLine);
    layout->addWidget(splitter, 1);

    const auto paste = [this] { PasteFitTable(QApplication::clipboard()->text()); };
    connect(btn_Paste, &QPushButton::clicked, this, paste);
    auto* pasteKey = new QShortcut(QKeySequence::Paste, page);
    pasteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pasteKey, &QShortcut::activated, this, paste);
    connect(btn_Open, &QPushButton::clicked, this, [this] {
        const QString path = AskOpenFile(this, folders_, u"打开暴雨强度表"_s,
                                         {u"表格 (*.csv *.xlsx *.txt)"_s, u"所有文件 (*)"_s});
        if (!path.isEmpty())
            OpenFitTable(path);
    });
    const auto refit = [this] {
        fit_.unitChoice = cbb_FitUnit->currentIndex();
        fit_.perPeriod = chk_FitPerPeriod->isChecked();
        if (fit_.HasInput())
            RenderFit(fit_.Fit());
    };
    connect(btn_Fit, &QPushButton::clicked, this, [this] {
        fit_.unitChoice = cbb_FitUnit->currentIndex();
        fit_.perPeriod = chk_FitPerPeriod->isChecked();
        RenderFit(fit_.Fit());
    });
    connect(cbb_FitUnit, &QComboBox::currentIndexChanged, this, refit);
    connect(chk_FitPerPeriod, &QCheckBox::toggled, this, refit);
    connect(btn_FitAddFormula, &QPushButton::clicked, this, [this] {
        if (const std::optional<FittedFormulaDraft> draft = fit_.Draft(); draft && formulaAdder_)
            formulaAdder_(*draft);
    });
    RenderFit({});
    return page;
}

void TFormIntensityCurves::PasteFitTable(const QString& text) {
    fit_.unitChoice = cbb_FitUnit->currentIndex();
    fit_.perPeriod = chk_FitPerPeriod->isChecked();
    const Status read = fit_.Paste(text);
    RenderFit(read ? fit_.Fit() : read);
}

void TFormIntensityCurves::OpenFitTable(const QString& path) {
    fit_.unitChoice = cbb_FitUnit->currentIndex();
    fit_.perPeriod = chk_FitPerPeriod->isChecked();
    const Status read = fit_.Open(path);
    RenderFit(read ? fit_.Fit() : read);
}

void TFormIntensityCurves::RenderFit(const Status& status) {
    const std::optional<IntensityTableSource>& source = fit_.Source();
    if (source)
        lbl_FitSource->setText(u"%1：%2 个历时 × %3 个重现期，%4"_s.arg(
            source->place, QString::number(source->table.durations_min.size()),
            QString::number(source->table.periods_years.size()), FitUnitText(source->table.unit)));
    fitChart_->removeAllSeries();
    for (QAbstractAxis* axis : fitChart_->axes()) {
        fitChart_->removeAxis(axis);
        delete axis;
    }
    btn_FitAddFormula->setEnabled(fit_.CanAddFormula() && formulaAdder_ != nullptr);
    grid_FitResiduals->clear();
    grid_FitResiduals->setRowCount(0);
    grid_FitResiduals->setColumnCount(0);
    if (!status) {
        txt_FitReport->setPlainText(status.error().Shown());
        fitChart_->setTitle(QString());
        return;
    }
    if (!fit_.Result()) {
        txt_FitReport->clear();
        fitChart_->setTitle(QString());
        return;
    }
    txt_FitReport->setPlainText(fit_.ReportText());
    const QStringList headers = fit_.ResidualHeaders();
    const QList<QStringList> rows = fit_.ResidualRows();
    grid_FitResiduals->setColumnCount(int(headers.size()));
    grid_FitResiduals->setHorizontalHeaderLabels(headers);
    grid_FitResiduals->setRowCount(int(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_FitResiduals->setItem(int(r), int(c), item);
        }

    auto* time = new QLogValueAxis;
    time->setBase(10);
    time->setTitleText(u"t (min)"_s);
    time->setLabelFormat(u"%g"_s);
    auto* residual = new QValueAxis;
    residual->setTitleText(u"相对误差 (%)"_s);
    fitChart_->addAxis(time, Qt::AlignBottom);
    fitChart_->addAxis(residual, Qt::AlignLeft);
    double lowest = 0, highest = 0;
    int k = 0;
    for (const auto& [name, points] : fit_.ResidualSeries()) {
        auto* line = new QLineSeries;
        line->setName(name);
        line->setColor(kCurveColors[k++ % std::size(kCurveColors)]);
        line->setPointsVisible(true);
        for (const QPointF& p : points) {
            line->append(p);
            lowest = std::min(lowest, p.y());
            highest = std::max(highest, p.y());
        }
        fitChart_->addSeries(line);
        line->attachAxis(time);
        line->attachAxis(residual);
    }
    const double reach = std::max({1.0, -lowest, highest});
    residual->setRange(-reach, reach);
    residual->applyNiceNumbers();
    const StormFit& fit = *fit_.Result();
    // The formula itself is in the report; a title as long would be cut off.
    fitChart_->setTitle(fit.perPeriod ? u"各重现期单一公式的相对误差"_s : u"总公式的相对误差"_s);
}

void TFormIntensityCurves::RenderStorm() {
    stormChart_->removeAllSeries();
    for (QAbstractAxis* axis : stormChart_->axes()) {
        stormChart_->removeAxis(axis);
        delete axis;
    }
    ChicagoStormInputs inputs;
    inputs.duration_min = spn_StormDuration->value();
    inputs.step_min = spn_StormStep->value();
    inputs.peak = spn_StormPeak->value();
    inputs.method = cbb_StormMethod->currentIndex() == 1 ? StormStepMethod::EndPoint
                                                         : StormStepMethod::DepthConserving;
    QStringList formulas;
    QString notice;
    const Result<ChicagoStorm> storm =
        model_.DesignStorm(inputs, spn_StormPeriod->value(), store_, &formulas,
                           chk_StormExtrapolate->isChecked(), &notice);
    if (!storm) {
        storm_.reset();
        stormChart_->setTitle(QString());
        lbl_StormTotals->setText(storm.error().Text() +
                                 (storm.error().code == ErrorCode::StormOutsideFormulaRange
                                      ? u"：勾选“允许外推”"_s
                                      : QString()));
        return;
    }
    storm_ = *storm;
    auto* bars = new QBarSet(UnitText(model_.unit));
    bars->setColor(QColor(0x1f, 0x6f, 0xb4));
    for (double v : model_.StormIntensities(*storm))
        *bars << v;
    auto* series = new QBarSeries;
    series->setBarWidth(1.0);
    series->append(bars);
    stormChart_->addSeries(series);
    auto* steps = new QValueAxis;
    steps->setRange(0, inputs.duration_min);
    steps->setTitleText(u"t (min)"_s);
    steps->setLabelFormat(u"%.0f"_s);
    // The bars stand on a category axis of their own, hidden behind the time axis they fill.
    auto* categories = new QBarCategoryAxis;
    for (const StormStep& step : storm->steps)
        categories->append(FormatG(step.start_min));
    categories->setVisible(false);
    stormChart_->addAxis(categories, Qt::AlignBottom);
    stormChart_->addAxis(steps, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    values->setTitleText(u"i ("_s + UnitText(model_.unit) + u")"_s);
    values->setMin(0);
    stormChart_->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    values->applyNiceNumbers();
    stormChart_->setTitle(u"P=%1年 T=%2min Δt=%3min r=%4"_s.arg(
        FormatG(spn_StormPeriod->value()), FormatG(inputs.duration_min), FormatG(inputs.step_min),
        FormatG(inputs.peak)));
    lbl_StormTotals->setText(
        u"公式：%1\n雨峰时刻 %2 min；合计雨量 %3 mm；公式在 T 内的雨量 %4 mm"_s.arg(
            formulas.join(u"；"_s), FormatG(storm->peakTime_min),
            QString::number(storm->totalDepth_mm, 'f', 3),
            QString::number(storm->formulaDepth_mm, 'f', 3)) +
        (notice.isEmpty() ? QString() : u"\n"_s + notice));
}

void TFormIntensityCurves::ShowChoice(const QString& province, const QString& city,
                                      const CityFormulaList& formulas, const TFormulaObject* picked,
                                      bool mainFormulaFirst) {
    model_.SetChoice(province, city, formulas, picked, mainFormulaFirst, store_);
    Render();
    RenderStorm();
}

void TFormIntensityCurves::Render() {
    lbl_Caption->setText(model_.Error().isEmpty() ? model_.Caption()
                                                  : model_.Caption() + u"    "_s + model_.Error());
    RenderChart();
    RenderTable();
}

void TFormIntensityCurves::RenderChart() {
    chart_->removeAllSeries();
    // The chart deletes the series it removes but hands removed axes back to the caller.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    chart_->setTitle(u"暴雨强度曲线 q–t"_s);
    const QList<IntensityCurve> curves = model_.Curves();
    if (curves.isEmpty())
        return;

    double tMin = 0, tMax = 0, qMax = 0;
    bool first = true;
    for (const IntensityCurve& curve : curves)
        for (const QPointF& p : curve.points) {
            tMin = first ? p.x() : std::min(tMin, p.x());
            tMax = first ? p.x() : std::max(tMax, p.x());
            qMax = std::max(qMax, p.y());
            first = false;
        }

    QAbstractAxis* timeAxis = nullptr;
    if (model_.logTimeAxis) {
        auto* axis = new QLogValueAxis;
        axis->setBase(10);
        axis->setLabelFormat(u"%g"_s);
        axis->setMinorTickCount(8);
        // A margin on either side keeps the first and last points off the frame.
        axis->setRange(tMin / 1.3, tMax * 1.3);
        timeAxis = axis;
    } else {
        auto* axis = new QValueAxis;
        axis->setLabelFormat(u"%g"_s);
        axis->setRange(0, tMax);
        axis->applyNiceNumbers();
        timeAxis = axis;
    }
    timeAxis->setTitleText(model_.logTimeAxis ? u"降雨历时 t (min，对数坐标)"_s
                                              : u"降雨历时 t (min)"_s);
    auto* qAxis = new QValueAxis;
    qAxis->setRange(0, qMax * 1.05);
    qAxis->applyNiceNumbers();
    qAxis->setLabelFormat(u"%g"_s);
    qAxis->setTitleText(u"暴雨强度 "_s + model_.AxisTitle());
    for (QAbstractAxis* axis : {timeAxis, static_cast<QAbstractAxis*>(qAxis)}) {
        axis->setTitleFont(UiFont(9));
        axis->setLabelsFont(UiFont(8));
    }
    chart_->addAxis(timeAxis, Qt::AlignBottom);
    chart_->addAxis(qAxis, Qt::AlignLeft);

    QSet<QString> legendShown;
    for (qsizetype i = 0; i < curves.size(); ++i) {
        const IntensityCurve& curve = curves[i];
        // A piece with an extrapolated end is drawn dashed, in the same colour, without a legend
        // entry of its own.
        const auto addPiece = [&](qsizetype from, qsizetype to, bool dashed) {
            auto* series = new QLineSeries;
            series->setName(curve.name);
            series->append(curve.points.mid(from, to - from + 1));
            QPen pen(kCurveColors[i % std::size(kCurveColors)]);
            pen.setWidthF(2);
            if (dashed)
                pen.setStyle(Qt::DashLine);
            series->setPen(pen);
            series->setPointsVisible(true);
            series->setMarkerSize(4);
            chart_->addSeries(series);
            series->attachAxis(timeAxis);
            series->attachAxis(qAxis);
            const bool listed = !dashed && !legendShown.contains(curve.name);
            for (QLegendMarker* marker : chart_->legend()->markers(series))
                marker->setVisible(listed);
            if (listed)
                legendShown.insert(curve.name);
            if (dashed)
                series->setObjectName(u"extrapolated"_s);
        };
        const auto dashedAt = [&](qsizetype k) {
            return curve.extrapolated.value(k) || curve.extrapolated.value(k + 1);
        };
        qsizetype start = 0;
        for (qsizetype k = 0; k + 1 < curve.points.size(); ++k)
            if (k + 2 == curve.points.size() || dashedAt(k) != dashedAt(k + 1)) {
                addPiece(start, k + 1, dashedAt(k));
                start = k + 1;
            }
        if (curve.points.size() == 1)
            addPiece(0, 0, curve.extrapolated.value(0));
    }
}

void TFormIntensityCurves::RenderTable() {
    const IntensityTable& table = model_.Table();
    grid_Table->clear();
    grid_Table->setColumnCount(int(table.periods_y.size()));
    grid_Table->setRowCount(int(table.durations_min.size()));
    QStringList periods;
    for (double p : table.periods_y)
        periods.append(u"P="_s + FormatG(p));
    QStringList durations;
    for (double t : table.durations_min)
        durations.append(u"t="_s + FormatG(t));
    grid_Table->setHorizontalHeaderLabels(periods);
    grid_Table->setVerticalHeaderLabels(durations);
    for (qsizetype r = 0; r < table.periods_y.size(); ++r)
        for (qsizetype c = 0; c < table.durations_min.size(); ++c) {
            const IntensityCell& cell = table.cells[r][c];
            const QString text = CellText(cell, model_.unit);
            auto* item = new QTableWidgetItem(text.isEmpty() ? u"-"_s : text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(CellTip(cell));
            if (cell.extrapolated) {
                QFont italic = item->font();
                italic.setItalic(true);
                item->setFont(italic);
                item->setForeground(QColor(0x80, 0x80, 0x80));
                item->setToolTip(item->toolTip() + u"\n外推：超出公式的适用范围"_s);
            }
            grid_Table->setItem(int(c), int(r), item);
        }
    lbl_TableTitle->setText(u"暴雨强度查算表 q ("_s + UnitText(model_.unit) +
                            u")    列：重现期P(年)，行：降雨历时t(min)"_s);
}

namespace {

// A chart drawn in memory and written as every file of the program is: whole or not at all, and
// only over a regular file. SVG for a name ending in .svg, else PNG at twice the screen's pixels.
std::optional<QString> WriteChartView(QChartView* view, const QString& title, const QString& path) {
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    const QSize size = view->size();
    if (path.endsWith(u".svg"_s, Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QString::fromUtf16(kSvgTitleStandIn));
        {
            QPainter painter(&svg);
            view->render(&painter);
        }
        // The place's name is the user's: the title and the legend may hold anything.
        const std::optional<QByteArray> finished = FinishSvg(bytes, title);
        if (!finished)
            return u"图片无法写入："_s + path;
        bytes = *finished;
    } else {
        // Twice the screen's pixels, so the picture stays sharp in a printed report. The target
        // is given in the view's own units: left to itself, the view would fill the image's
        // pixels, which the painter already doubles, and draw only the top-left quarter.
        QImage image(size * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        if (!image.save(&file, "PNG"))
            return u"图片无法写入："_s + path;
    }
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        return u"创建文件不成功："_s + error;
    return std::nullopt;
}

} // namespace

std::optional<QString> TFormIntensityCurves::ExportChart(const QString& path) {
    if (model_.Curves().isEmpty())
        return u"没有曲线可以保存！"_s;
    return WriteChartView(chartView_, model_.ChartFileBaseName(), path);
}

std::optional<QString> TFormIntensityCurves::ExportStormChart(const QString& path) {
    if (!storm_)
        return u"没有雨型可以保存！"_s;
    return WriteChartView(stormView_, model_.Caption() + u" 芝加哥雨型"_s, path);
}

std::optional<QString> TFormIntensityCurves::ExportTable(const QString& path) {
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return model_.SaveTableCsv(path);
    return model_.SaveTableBook(path);
}

void TFormIntensityCurves::ChooseChartFile() {
    const QString path =
        AskExportPath(this, folders_, u"导出曲线图"_s, model_.ChartFileBaseName(),
                      {{u"PNG图片 (*.png)"_s, u"png"_s}, {u"SVG矢量图 (*.svg)"_s, u"svg"_s}});
    if (path.isEmpty())
        return;
    if (const auto error = ExportChart(path))
        prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
}

void TFormIntensityCurves::ChooseTableFile() {
    const QString path =
        AskExportPath(this, folders_, u"导出查算表"_s, model_.TableFileBaseName(),
                      {{u"Excel工作簿 (*.xlsx)"_s, u"xlsx"_s}, {u"CSV表格 (*.csv)"_s, u"csv"_s}});
    if (path.isEmpty())
        return;
    if (const auto error = ExportTable(path))
        prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
}

namespace {

TFormIntensityCurves* CurvesWindowOf(TFormStormCalc* mainWindow) {
    auto* window = mainWindow->findChild<TFormIntensityCurves*>(u"TFormIntensityCurves"_s,
                                                                Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new TFormIntensityCurves(mainWindow->Model().Database(), mainWindow->Prompts(),
                                          mainWindow->Model().Folders(), mainWindow);
        window->SetFormulaAdder(
            [mainWindow](const FittedFormulaDraft& draft) { mainWindow->AddFittedFormula(draft); });
    }
    return window;
}

} // namespace

void ShowIntensityCurves(TFormStormCalc* mainWindow) {
    MainWindowModel& model = mainWindow->Model();
    const MainWindowControls& c = model.Controls();
    TFormIntensityCurves* window = CurvesWindowOf(mainWindow);
    window->ShowChoice(c.cbb_Province.SelectedText(), c.cbb_City.SelectedText(),
                       model.Choice().CityFormulas(), c.ComboBoxFormulaInCity.SelectedFormula(),
                       c.chk_ShowMainFOnly.checked);
    window->show();
    window->raise();
    window->activateWindow();
}

void FollowIntensityCurves(TFormStormCalc* mainWindow) {
    auto* window = mainWindow->findChild<TFormIntensityCurves*>(u"TFormIntensityCurves"_s,
                                                                Qt::FindDirectChildrenOnly);
    if (!window || !window->isVisible())
        return;
    MainWindowModel& model = mainWindow->Model();
    const MainWindowControls& c = model.Controls();
    // While a place is being typed there is no city yet: the window keeps the last one.
    if (!c.cbb_Province.HasSelection() || !c.cbb_City.HasSelection())
        return;
    const QString province = c.cbb_Province.SelectedText();
    const QString city = c.cbb_City.SelectedText();
    const CityFormulaList& formulas = model.Choice().CityFormulas();
    const TFormulaObject* picked = c.ComboBoxFormulaInCity.SelectedFormula();
    const bool mainFormulaFirst = c.chk_ShowMainFOnly.checked;
    if (!window->Model().ShowsChoice(province, city, formulas, picked, mainFormulaFirst))
        window->ShowChoice(province, city, formulas, picked, mainFormulaFirst);
}
