#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "support/main_window_start.h"
#include "support/read_sheet.h"
#include "support/recorded_prompts.h"
#include "ui/add_modify_formula_window.h"
#include "ui/intensity_curves_window.h"
#include "ui/main_window.h"
#include "ui/screen_fit.h"

#include <QAbstractSeries>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLogValueAxis>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class IntensityCurvesWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuOpensTheCurvesOfTheMainWindowsCity();
    void unitAndAxisChangeWhatIsShown();
    void exportsChartAndTable();
    void theExportedPictureIsTheWholeChart();
    void followsTheMainWindowWhileOpen();
    void fitsTheScreenOnEveryTab();
    void theExportButtonsAskForAFileOfTheChosenKind();
    void theStormTabShowsTheChicagoStormOfTheChoice();
    void theFitTabFitsAPastedTableAndAddsItsFormula();

private:
    TFormIntensityCurves* Open();
    template <typename T> T* Find(const QString& name) {
        T* w = curves_->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFormStormCalc> window_;
    TFormIntensityCurves* curves_ = nullptr;
    RecordedPrompts prompts_;
};

void IntensityCurvesWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseTestFolders(*dir_);
    prompts_ = RecordedPrompts();
}

void IntensityCurvesWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

// The main window on the test's own folders, and the curves window from its tools menu.
TFormIntensityCurves* IntensityCurvesWindowTest::Open() {
    window_ = StartMainWindow(TestFileLocations(*dir_), prompts_);
    QAction* entry = nullptr;
    for (QAction* action : window_->menuBar()->findChildren<QAction*>())
        if (action->objectName() == u"Menu_IntensityCurves"_s)
            entry = action;
    if (!entry)
        qFatal("no menu entry");
    entry->trigger();
    curves_ = window_->findChild<TFormIntensityCurves*>(u"TFormIntensityCurves"_s);
    if (!curves_)
        qFatal("the menu opened no curves window");
    return curves_;
}

namespace {

// How far two pictures of one chart differ, as the mean difference of their grey levels (0–255)
// once both are brought to the same small size, which evens out antialiasing and font hinting.
double MeanGreyDifference(const QImage& a, const QImage& b) {
    const QSize size(160, 120);
    const QImage x = a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int row = 0; row < size.height(); ++row)
        for (int col = 0; col < size.width(); ++col)
            sum +=
                std::abs(int(x.pixelColor(col, row).value()) - int(y.pixelColor(col, row).value()));
    return sum / (size.width() * size.height());
}

} // namespace

void IntensityCurvesWindowTest::menuOpensTheCurvesOfTheMainWindowsCity() {
    Open();
    QVERIFY(curves_->isVisible());
    QCOMPARE(curves_->windowTitle(), u"暴雨强度曲线与查算表"_s);
    // The first province and city of the lists: 北京[I区], its formula chosen by t.
    QCOMPARE(Find<QLabel>(u"lbl_Caption"_s)->text(), u"北京-北京[I区]  [按P-t自动选择]"_s);
    const QTableWidget* grid = Find<QTableWidget>(u"grid_Table"_s);
    QCOMPARE(grid->columnCount(), 9);               // P 1 … 100
    QCOMPARE(grid->rowCount(), 15);                 // t 5 … 180, 240, 360, 720, 1440
    QCOMPARE(curves_->Chart()->series().size(), 9); // one curve per period
    // 北京[I区] P 5, t 5: the 1–5 min formula, 1558(1+0.955lg5)/(5+5.551)^0.835 = 363.2347.
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), u"P=5"_s);
    QCOMPARE(grid->item(0, 3)->text(), u"363.235"_s);
    QVERIFY(grid->item(0, 3)->toolTip().contains(u"1≤t≤5min"_s));

    // Opening again shows the same window, on the choice of that moment.
    ShowIntensityCurves(window_.get());
    QCOMPARE(window_->findChildren<TFormIntensityCurves*>().size(), 1);
}

void IntensityCurvesWindowTest::unitAndAxisChangeWhatIsShown() {
    Open();
    const QPointer<QAbstractAxis> logAxis = curves_->Chart()->axes(Qt::Horizontal).value(0);
    QVERIFY(qobject_cast<QLogValueAxis*>(logAxis.data()));
    Find<QCheckBox>(u"chk_LogTime"_s)->setChecked(false);
    QVERIFY(qobject_cast<QValueAxis*>(curves_->Chart()->axes(Qt::Horizontal).value(0)));
    QVERIFY(logAxis.isNull()); // a replaced axis is deleted, not left behind at every redraw

    QComboBox* unit = Find<QComboBox>(u"cbb_Unit"_s);
    unit->setCurrentIndex(unit->findText(u"mm/h"_s));
    // 363.2347 L/(s·ha) × 0.36 = 130.76 mm/h.
    QCOMPARE(Find<QTableWidget>(u"grid_Table"_s)->item(0, 3)->text(), u"130.76"_s);
    const auto* qAxis = qobject_cast<QValueAxis*>(curves_->Chart()->axes(Qt::Vertical).value(0));
    QVERIFY(qAxis && qAxis->titleText().contains(u"mm/h"_s));
    QVERIFY(qAxis->max() >= 130.76);

    // A city where no formula applies at any cell says so and draws nothing.
    CityFormulaList none;
    curves_->ShowChoice(u"广东"_s, u"茂名"_s, none, nullptr, false);
    QVERIFY(Find<QLabel>(u"lbl_Caption"_s)->text().contains(u"没有对应的公式"_s));
    QCOMPARE(curves_->Chart()->series().size(), 0);
    QVERIFY(curves_->ExportChart(dir_->filePath(u"none.png"_s)).has_value());
    QVERIFY(!QFile::exists(dir_->filePath(u"none.png"_s)));
}

void IntensityCurvesWindowTest::exportsChartAndTable() {
    Open();
    const QString png = dir_->filePath(u"curves.png"_s);
    const QString svg = dir_->filePath(u"curves.svg"_s);
    const QString csv = dir_->filePath(u"table.csv"_s);
    QCOMPARE(curves_->ExportChart(png), std::nullopt);
    QCOMPARE(curves_->ExportChart(svg), std::nullopt);
    QCOMPARE(curves_->ExportTable(csv), std::nullopt);

    const QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 2 * 520); // drawn at twice the screen's pixels
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    QVERIFY(svgText.contains("<svg"));
    QVERIFY(svgText.contains("P=100"));

    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = csvFile.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // so that a spreadsheet reads the header as UTF-8
    const QString table = QString::fromUtf8(bytes.mid(3));
    QVERIFY(table.startsWith(u"q(L/s.ha) t(min)\\P(年),1,2,3,5,10,20,30,50,100\r\n"_s));
    QVERIFY(table.contains(u"\r\n5,"_s));
    QVERIFY(table.endsWith(u"\r\n"_s));

    // The workbook holds the shown values: P 5 is column E, t 5 the row under the header.
    const QString xlsx = dir_->filePath(u"table.xlsx"_s);
    QCOMPARE(curves_->ExportTable(xlsx), std::nullopt);
    const QJsonObject cells = ReadSheet(xlsx)[u"cells"_s].toObject();
    QCOMPARE(cells[u"A1"_s].toObject()[u"value"_s].toString(), u"北京-北京[I区] 暴雨强度查算表"_s);
    QCOMPARE(cells[u"E4"_s].toObject()[u"value"_s].toDouble(), 5.0);
    QCOMPARE(cells[u"A5"_s].toObject()[u"value"_s].toDouble(), 5.0);
    QCOMPARE(cells[u"E5"_s].toObject()[u"value"_s].toDouble(), 363.235);

    // A folder that cannot take the file: an error, and nothing half-written is left.
    for (const QString& name : {u"missing/sub/table.csv"_s, u"missing/sub/table.xlsx"_s}) {
        const QString blocked = dir_->filePath(name);
        QVERIFY(curves_->ExportTable(blocked).has_value());
        QVERIFY(!QFile::exists(blocked));
    }
}

// The PNG holds the whole chart as the window shows it, at twice its pixels, whatever the
// screen's own ratio (the suite runs this again at QT_SCALE_FACTOR=2): compared with a grab of
// the view, it differs by little; the top-left quarter, magnified, differs by much.
void IntensityCurvesWindowTest::theExportedPictureIsTheWholeChart() {
    Open();
    auto* tabs = Find<QTabWidget>(u"tabs"_s);
    struct Case {
        int tab;
        const char* view;
        std::function<std::optional<QString>(const QString&)> write;
    };
    const Case cases[] = {
        {0, "chartView", [this](const QString& path) { return curves_->ExportChart(path); }},
        {1, "stormView", [this](const QString& path) { return curves_->ExportStormChart(path); }},
    };
    for (const Case& c : cases) {
        tabs->setCurrentIndex(c.tab);
        auto* view = Find<QChartView>(QString::fromLatin1(c.view));
        QVERIFY(QTest::qWaitForWindowExposed(curves_));
        const QString png = dir_->filePath(QString::fromLatin1(c.view) + u".png"_s);
        QCOMPARE(c.write(png), std::nullopt);
        const QImage image(png);
        QCOMPARE(image.size(), view->size() * 2);
        const QImage shown = view->grab().toImage();
        const QImage quarter = image.copy(0, 0, image.width() / 2, image.height() / 2);
        const double whole = MeanGreyDifference(image, shown);
        QVERIFY2(whole < 3, qPrintable(QString::number(whole)));
        QVERIFY2(MeanGreyDifference(quarter, shown) > 2 * whole + 4, c.view);
    }
}

// A city chosen in the main window moves the open window on; a closed window is left alone.
void IntensityCurvesWindowTest::followsTheMainWindowWhileOpen() {
    Open();
    auto* provinces = window_->findChild<QComboBox*>(u"cbb_Province"_s);
    auto* cities = window_->findChild<QComboBox*>(u"cbb_City"_s);
    const auto choose = [](QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    };
    choose(provinces, u"天津"_s);
    choose(cities, u"天津[II区]"_s);
    const auto* caption = Find<QLabel>(u"lbl_Caption"_s);
    QVERIFY2(caption->text().startsWith(u"天津-天津[II区]"_s), qPrintable(caption->text()));
    const QTableWidget* grid = Find<QTableWidget>(u"grid_Table"_s);
    const QString cell = grid->item(0, 0)->text();

    curves_->close();
    choose(cities, u"天津[III区]"_s);
    QVERIFY(caption->text().startsWith(u"天津-天津[II区]"_s));
    QCOMPARE(grid->item(0, 0)->text(), cell);
    ShowIntensityCurves(window_.get());
    QVERIFY2(caption->text().startsWith(u"天津-天津[III区]"_s), qPrintable(caption->text()));
}

// The suite runs again on a 1280×1024 screen at scale 2 (640×512 in the windows' units), where
// the fit tab's one line of buttons made the window 641 wide.
void IntensityCurvesWindowTest::fitsTheScreenOnEveryTab() {
    Open();
    auto* tabs = Find<QTabWidget>(u"tabs"_s);
    const QRect available = curves_->screen()->availableGeometry();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        curves_->resize(available.size() * 2);
        FitToScreen(curves_);
        QVERIFY2(available.contains(curves_->frameGeometry()),
                 qPrintable(u"tab %1: %2 wide, minimum %3"_s.arg(tab)
                                .arg(curves_->frameGeometry().width())
                                .arg(curves_->minimumSizeHint().width())));
    }
}

// The save dialog as a user fills it: a name without extension gets that of the chosen kind.
void IntensityCurvesWindowTest::theExportButtonsAskForAFileOfTheChosenKind() {
    Open();
    struct Case {
        const char* button;
        int filter; // the kind chosen in the dialog
        QString name;
        QString written;
    };
    const Case cases[] = {
        {"btn_ExportTable", 0, u"表一"_s, u"表一.xlsx"_s},
        {"btn_ExportTable", 1, u"表二"_s, u"表二.csv"_s},
        {"btn_ExportTable", 0, u"表三.csv"_s, u"表三.csv"_s},
        {"btn_ExportChart", 1, u"图"_s, u"图.svg"_s},
    };
    for (const Case& c : cases) {
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->selectNameFilter(dialog->nameFilters().value(c.filter));
            dialog->selectFile(dir_->filePath(c.name));
            answered = true;
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        Find<QPushButton>(QString::fromLatin1(c.button))->click();
        QVERIFY2(answered, c.button);
        QVERIFY2(QFile::exists(dir_->filePath(c.written)), qPrintable(c.written));
    }
    QVERIFY(prompts_.messages.isEmpty());
}

void IntensityCurvesWindowTest::theStormTabShowsTheChicagoStormOfTheChoice() {
    Open();
    // P 5, T 120, Δt 5, r 0.4 by default: 北京[I区] takes its formula for 120 min,
    // 2719(1+0.960lg5)/(t+11.591)^0.902 L/(s·ha), for every step.
    const std::optional<ChicagoStorm>& storm = curves_->Storm();
    QVERIFY(storm.has_value());
    QCOMPARE(storm->steps.size(), 24);
    const double q120 = 2719 * (1 + 0.960 * std::log10(5.0)) / std::pow(120 + 11.591, 0.902);
    // A storm takes i = q/167, as the published storm tables do.
    const double depth = 120 * q120 / 167;
    QVERIFY(std::abs(storm->totalDepth_mm - depth) < 1e-9 * depth);
    QVERIFY(Find<QLabel>(u"lbl_StormTotals"_s)->text().contains(u"(t+11.591)^0.902"_s));
    const QString svg = dir_->filePath(u"storm.svg"_s);
    QCOMPARE(curves_->ExportStormChart(svg), std::nullopt);
    QVERIFY(QFileInfo(svg).size() > 0);

    // A step that does not divide T: no storm, and the reason in its place.
    Find<QDoubleSpinBox>(u"spn_StormStep"_s)->setValue(7);
    QVERIFY(!curves_->Storm());
    QVERIFY(Find<QLabel>(u"lbl_StormTotals"_s)->text().contains(u"不能整除"_s));
    QVERIFY(curves_->ExportStormChart(svg).has_value());
}

// A table copied from a spreadsheet (tab-separated, the unit in its corner) of a known formula:
// pasted, it is fitted at once; the residuals show as a curve per period and a table, and the
// formula goes to the editor with the table as its citation.
void IntensityCurvesWindowTest::theFitTabFitsAPastedTableAndAddsItsFormula() {
    Open();
    const QList<double> periods{2, 5, 10, 20, 50}, durations{5, 10, 20, 30, 60, 120};
    QString text = u"t\\P (mm/min)"_s;
    for (double p : periods)
        text += u'\t' + QString::number(p);
    for (double t : durations) {
        text += u'\n' + QString::number(t);
        for (double p : periods)
            text += u'\t' + QString::number(10 * (1 + 0.8 * std::log10(p)) / std::pow(t + 12, 0.7),
                                            'g', 10);
    }
    QApplication::clipboard()->setText(text);
    if (QApplication::clipboard()->text() == text)
        Find<QPushButton>(u"btn_FitPaste"_s)->click();
    else // a platform without a clipboard: what the button would have read
        curves_->PasteFitTable(text);
    const std::optional<StormFit>& fit = curves_->FitModel().Result();
    QVERIFY(fit.has_value());
    QVERIFY(std::abs(fit->a1_mmmin - 10) < 1e-4 && std::abs(fit->b - 12) < 1e-3);
    auto* grid = Find<QTableWidget>(u"grid_FitResiduals"_s);
    QCOMPARE(grid->rowCount(), 6);
    QCOMPARE(grid->columnCount(), 6);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), u"P=2年"_s);
    QCOMPARE(curves_->findChild<QChartView*>(u"fitView"_s)->chart()->series().size(), 5);
    const QString report = Find<QPlainTextEdit>(u"txt_FitReport"_s)->toPlainText();
    QVERIFY2(report.contains(u"i = 10.0000(1+0.8000lgP)/(t+12.000)^0.7000"_s), qPrintable(report));
    QVERIFY2(report.contains(u"满足精度要求"_s), qPrintable(report));

    // The unit chosen over the table's: the same numbers read as mm/h.
    Find<QComboBox>(u"cbb_FitUnit"_s)->setCurrentIndex(3);
    QVERIFY(std::abs(curves_->FitModel().Result()->a1_mmmin - 10.0 / 60) < 1e-5);
    Find<QComboBox>(u"cbb_FitUnit"_s)->setCurrentIndex(0);

    bool edited = false;
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TFormAddModifyFormula*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        const auto text = [editor](const char* name) {
            return editor->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(editor->windowTitle(), u"添加"_s);
        QCOMPARE(editor->findChild<QComboBox*>(u"ComboBoxType_DanWei"_s)->currentIndex(), 1);
        QCOMPARE(text("Edit_a1_1"), u"10"_s);
        QCOMPARE(text("Edit_c_1"), u"0.8"_s);
        QCOMPARE(text("Edit_b_1"), u"12"_s);
        QCOMPARE(text("Edit_n_1"), u"0.7"_s);
        QVERIFY(text("EditFormulaSourth").startsWith(u"由暴雨强度表 粘贴的表格 拟合"_s));
        edited = true;
        editor->close();
    });
    Find<QPushButton>(u"btn_FitAddFormula"_s)->click();
    QVERIFY(edited);

    // A table with a word in it: the reason in the report, and no formula to add.
    curves_->PasteFitTable(text.replace(u"\n10\t"_s, u"\n10\tx"_s));
    QVERIFY2(
        Find<QPlainTextEdit>(u"txt_FitReport"_s)->toPlainText().contains(u"表格第 3 行 B 列"_s),
        qPrintable(Find<QPlainTextEdit>(u"txt_FitReport"_s)->toPlainText()));
    QVERIFY(!Find<QPushButton>(u"btn_FitAddFormula"_s)->isEnabled());
    QVERIFY(prompts_.messages.isEmpty());
}

QTEST_MAIN(IntensityCurvesWindowTest)
#include "intensity_curves_window_test.moc"
