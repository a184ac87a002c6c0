#include "common/build_config.h"
#include "common/text_codec.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/balloon_hint.h"
#include "ui/main_window.h"
#include "ui/number_input_filter.h"
#include "ui/segment_panel.h"
#include "ui/segment_table_model.h"
#include "ui/segment_window.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class SegmentPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void segmentsEnteredInTheWindowFillTheGrid();
    void segmentWindowStacksItsRowsOnePitchApart();
    void dataFileAndBookThroughTheMenus();
    void aLoadedFileShowsItsPlaceBeforeItsMessage();
    void inputsOfTheMainWindowGreyTheResults();
    void enlargedAreaTakesThePanelAndGivesItBack();
    void closingAsksToSaveTheTable();

private:
    // The main window started on this test's own folders, in the detailed mode.
    SegmentPanel& Start();
    template <typename T> T* Find(QWidget* parent, const QString& name) {
        T* w = parent->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QAction* Action(const QString& name) { return Find<QAction>(window_.get(), name); }
    void Click(const QString& button) {
        QTest::mouseClick(Find<QPushButton>(window_.get(), button), Qt::LeftButton);
    }
    // Types into the open segment window and confirms, as a person does.
    void EnterSegment(const QString& length, const QString& area);
    QString Cell(int row, int column) {
        SegmentTableModel* grid = window_->Segments().GridModel();
        return grid->data(grid->index(row, column)).toString();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFormStormCalc> window_;
    RecordedPrompts prompts_;
};

void SegmentPanelTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseTestFolders(*dir_);
    prompts_ = RecordedPrompts();
}

void SegmentPanelTest::cleanup() {
    window_.reset();
    dir_.reset();
}

SegmentPanel& SegmentPanelTest::Start() {
    window_ = StartMainWindow(TestFileLocations(*dir_), prompts_);
    QTest::mouseClick(Find<QRadioButton>(window_.get(), u"RadioButton4"_s), Qt::LeftButton);
    return window_->Segments();
}

void SegmentPanelTest::EnterSegment(const QString& length, const QString& area) {
    TFormAddDetailData* w = window_->Segments().SegmentWindow();
    QVERIFY(w && w->isVisible());
    for (const auto& [name, text] :
         {std::pair{u"edt_PipeLength"_s, length}, std::pair{u"edt_WaterArea"_s, area}}) {
        auto* edit = static_cast<QLineEdit*>(w->Control(name));
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(Find<QPushButton>(w, u"btn_Add"_s), Qt::LeftButton);
}

void SegmentPanelTest::segmentsEnteredInTheWindowFillTheGrid() {
    SegmentPanel& panel = Start();
    QAbstractItemModelTester tester(panel.GridModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(Find<QWidget>(window_.get(), u"Panel_CalcDetail"_s)->isVisible());
    QCOMPARE(panel.GridModel()->rowCount(), 0);
    QCOMPARE(panel.GridModel()->headerData(15, Qt::Horizontal).toString(), u"内径mm|沟W×H(m)"_s);

    Click(u"btn_XiangSuan1"_s);
    QCOMPARE(panel.SegmentWindow()->windowTitle(), u"添加数据"_s);
    EnterSegment(u"40"_s, u"2000"_s);
    EnterSegment(u"5x0"_s, u"3000"_s); // the letter never reaches the edit
    // A paste that is not a number as a whole is refused there too.
    auto* area = static_cast<QLineEdit*>(panel.SegmentWindow()->Control(u"edt_WaterArea"_s));
    QGuiApplication::clipboard()->setText(u"30000m2"_s);
    area->selectAll();
    area->paste();
    QCOMPARE(area->text(), u"3000"_s);
    BalloonHint* balloon = panel.SegmentWindow()->Prompts().Balloon();
    QTRY_VERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(), NumberInputFilter::RefusalMessage(u"30000m2"_s));
    EnterSegment(u"60"_s, u"1000"_s);
    QVERIFY(panel.SegmentWindow()->isVisible()); // open for the next segment
    QCOMPARE(panel.GridModel()->rowCount(), 3);
    QCOMPARE(Cell(1, 0), u"2-3"_s);
    QCOMPARE(Cell(1, 1), u"50.00"_s);
    QCOMPARE(Cell(1, 2), u"0.3000"_s);
    QCOMPARE(Cell(1, 14), QString()); // no size before the initial calculation

    Click(u"btn_XiangSuan4"_s);
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(prompts_.messages.value(0).text));
    for (int row = 0; row < 3; ++row)
        QVERIFY(!Cell(row, 14).isEmpty() && !Cell(row, 7).isEmpty());
    QCOMPARE(Find<QLineEdit>(window_.get(), u"edt_TotalPipeLength"_s)->text(), u"150.00"_s);
    QCOMPARE(Find<QLineEdit>(window_.get(), u"edt_TotalAreaNum"_s)->text(), u"0.6000"_s);

    // Insert before the second row, then move it back down.
    panel.Grid()->selectRow(1);
    Action(u"mni_InsertRow"_s)->trigger();
    QCOMPARE(panel.SegmentWindow()->windowTitle(), u"插入数据"_s);
    EnterSegment(u"7"_s, u"100"_s);
    QCOMPARE(panel.GridModel()->rowCount(), 4);
    QCOMPARE(Cell(1, 1), u"7.00"_s);
    QCOMPARE(Cell(3, 0), u"4-5"_s);
    Action(u"mni_MoveDown"_s)->trigger();
    QCOMPARE(Cell(2, 1), u"7.00"_s);
    QCOMPARE(panel.Grid()->currentIndex().row(), 2);
    // The results from the moved row down are of the old order: grey until the next run.
    const auto grey = [&](int row, int column) {
        SegmentTableModel* grid = panel.GridModel();
        return grid->data(grid->index(row, column), Qt::ForegroundRole) == QColor(Qt::gray);
    };
    auto* outOfDate = Find<QLabel>(window_.get(), u"lbl_OutOfDate"_s);
    QVERIFY(!grey(0, 7) && grey(3, 7) && grey(3, 12));
    QVERIFY(!grey(3, 1)); // a typed length is no result
    QVERIFY(outOfDate->isVisible());
    Click(u"btn_XiangSuan4"_s);
    QVERIFY(!grey(3, 7) && !outOfDate->isVisible());

    // A double click modifies the selected row.
    panel.Grid()->selectRow(0);
    Q_EMIT panel.Grid()->doubleClicked(panel.GridModel()->index(0, 0));
    QCOMPARE(panel.SegmentWindow()->windowTitle(), u"修改数据"_s);
    QCOMPARE(static_cast<QLineEdit*>(panel.SegmentWindow()->Control(u"edt_WaterArea"_s))->text(),
             u"2000"_s);
    EnterSegment(u"45"_s, u"2000"_s);
    QCOMPARE(Cell(0, 1), u"45.00"_s);
    QVERIFY(!Cell(0, 14).isEmpty()); // the size stays until the next calculation
}

void SegmentPanelTest::segmentWindowStacksItsRowsOnePitchApart() {
    SegmentPanel& panel = Start();
    Click(u"btn_XiangSuan1"_s);
    TFormAddDetailData* w = panel.SegmentWindow();
    auto* material = static_cast<QComboBox*>(w->Control(u"cbb_Pipe"_s));
    struct Case {
        QString material;
        QStringList shown;
        QStringList hidden;
    };
    const Case cases[] = {
        {u"梯形明沟"_s,
         {u"EditGouKuan"_s, u"EditBianPoXiShu"_s, u"EditGouCuCaoXiShu"_s, u"edt_HengGuanPoDu"_s,
          u"edt_ZhuanFlow"_s},
         {u"EditGouShen"_s, u"cbb_Diameter"_s}},
        {u"矩形暗沟"_s,
         {u"EditGouKuan"_s, u"EditGouCuCaoXiShu"_s, u"edt_HengGuanPoDu"_s, u"edt_ZhuanFlow"_s},
         {u"EditGouShen"_s, u"EditBianPoXiShu"_s, u"cbb_Diameter"_s}},
        {material->itemText(0),
         {u"edt_HengGuanPoDu"_s, u"edt_ZhuanFlow"_s},
         {u"EditGouShen"_s, u"EditGouKuan"_s, u"cbb_Diameter"_s}},
    };
    const int materialBottom = material->geometry().bottom();
    for (const Case& c : cases) {
        const int index = material->findText(c.material);
        QVERIFY2(index >= 0, qPrintable(c.material));
        Q_EMIT material->activated(index);
        int previous = material->y();
        int pitch = -1;
        for (const QString& name : c.shown) {
            QWidget* row = w->Control(name);
            QVERIFY2(row->isVisible(), qPrintable(name));
            const int step = row->y() - previous;
            if (pitch < 0)
                pitch = step;
            QCOMPARE(step, pitch);
            previous = row->y();
        }
        QCOMPARE(pitch, w->Control(u"edt_ZhuanFlow"_s)->height() + 6);
        for (const QString& name : c.hidden)
            QVERIFY2(w->Control(name)->isHidden(), qPrintable(name));
        QVERIFY(w->Control(c.shown.first())->y() > materialBottom);
        // The buttons stand below the last row, inside the window.
        auto* add = Find<QPushButton>(w, u"btn_Add"_s);
        QVERIFY(add->y() > w->Control(u"edt_ZhuanFlow"_s)->mapTo(w, QPoint(0, 0)).y());
        QVERIFY(add->geometry().bottom() < w->height());
    }
}

// The answers of RecordedPrompts, noting what the place lists show as each message appears.
class PlaceWatchingPrompts : public RecordedPrompts {
public:
    std::function<QString()> place;
    QStringList placesShown;
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        placesShown << place();
        RecordedPrompts::ShowMessage(text, caption, icon);
    }
};

// Ctrl+O on the manual's example and on the same segments never calculated: the window shows
// the file's place behind every message, the repeat's refusal of the unsized file included.
void SegmentPanelTest::aLoadedFileShowsItsPlaceBeforeItsMessage() {
    const QString unsized = dir_->filePath(u"unsized.txt"_s);
    QFile file(unsized);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ToGbk(u"室外详细计算文件，版本号1.20，Tessaly\r\n省=北京\r\n市=北京[I区]\r\n"
                     u"重现期=3\r\n地面集水时间t1=10\r\n默认管道材质=HDPE双壁波纹管\r\n"
                     u"按内径计算=-1\r\n默认坡度=3\r\n管段数=2\r\n"
                     u"1=50|0.5|0|3|0|0|0|0.6|0|0|0|0|HDPE双壁波纹管|0|0|0|0||0|0|0|0|0|0\r\n"
                     u"2=40|0.3|0|3|0|0|0|0.9|0|0|0|0|矩形明沟|0.013|0.6|0|0||0|0|2|0|0|0\r\n"_s));
    file.close();
    const struct {
        const char* what;
        QString path;
        qsizetype messages; // the repeat's refusal, if any, then the load's own
        QString firstSize;  // column 14 of the first row after the load
    } cases[] = {
        {"the manual's example", QString::fromUtf8(RAINDESK_DETAIL_EXAMPLE), 1, u"DN400"_s},
        {"never calculated", unsized, 2, QString()},
    };
    for (const auto& k : cases) {
        PlaceWatchingPrompts prompts;
        auto window = StartMainWindow(TestFileLocations(*dir_), prompts);
        QTest::mouseClick(Find<QRadioButton>(window.get(), u"RadioButton4"_s), Qt::LeftButton);
        auto* city = Find<QComboBox>(window.get(), u"cbb_City"_s);
        auto* t1 = Find<QLineEdit>(window.get(), u"EditStormTime"_s);
        // Another place first, as the user had chosen it.
        QVERIFY2(city->count() > 1, k.what);
        city->setCurrentIndex(1);
        Q_EMIT city->activated(1);
        QVERIFY2(city->currentText() != u"北京[I区]"_s, k.what);
        prompts.place = [&] { return city->currentText() + u' ' + t1->text(); };
        prompts.messages.clear();
        prompts.fileAnswers = {k.path};
        QTest::mouseClick(Find<QPushButton>(window.get(), u"btn_XiangSuan3"_s), Qt::LeftButton);
        QCOMPARE(prompts.messages.size(), k.messages);
        QCOMPARE(prompts.messages.last().text, u"计算数据载入成功！"_s);
        QCOMPARE(prompts.placesShown, QStringList(k.messages, u"北京[I区] 10.00"_s));
        SegmentTableModel* grid = window->Segments().GridModel();
        QCOMPARE(grid->data(grid->index(0, 14)).toString(), k.firstSize);
        window.reset();
    }
}

void SegmentPanelTest::dataFileAndBookThroughTheMenus() {
    SegmentPanel& panel = Start();
    QVERIFY(Action(u"Menu_SaveData"_s)->isEnabled());
    Click(u"btn_XiangSuan1"_s);
    EnterSegment(u"40"_s, u"2000"_s);
    EnterSegment(u"50"_s, u"3000"_s);
    panel.SegmentWindow()->close();
    Click(u"btn_XiangSuan4"_s);
    const QStringList before = {Cell(1, 7), Cell(1, 14), Cell(1, 17)};

    const QString data = dir_->filePath(u"table"_s);
    prompts_.fileAnswers = {data};
    Action(u"Menu_SaveData"_s)->trigger();
    QVERIFY(QFile::exists(data + u".txt"_s));

    prompts_.confirmAnswers = {true};
    Action(u"mni_ClearAllData"_s)->trigger();
    QCOMPARE(panel.GridModel()->rowCount(), 0);
    QCOMPARE(Find<QLineEdit>(window_.get(), u"edt_TotalAreaNum"_s)->text(), u"0.0000"_s);

    prompts_.fileAnswers = {data + u".txt"_s};
    Action(u"Menu_OpenData"_s)->trigger();
    QCOMPARE(prompts_.messages.last().text, u"计算数据载入成功！"_s);
    QCOMPARE((QStringList{Cell(1, 7), Cell(1, 14), Cell(1, 17)}), before);

    // The title names the file loaded, with * once the table differs from it; Ctrl+S writes it
    // without a dialog, 另存为 asks, proposing the file itself.
    const QString caption = u"澜衡雨强通Ver"_s + QLatin1String(BuildConfig::kProgramVersion);
    QCOMPARE(window_->windowTitle(), caption + u" - table.txt[*]"_s);
    QVERIFY(!window_->isWindowModified());
    Click(u"btn_XiangSuan1"_s);
    EnterSegment(u"30"_s, u"1000"_s);
    panel.SegmentWindow()->close();
    QVERIFY(window_->isWindowModified());
    const qsizetype asked = prompts_.proposedNames.size();
    prompts_.fileAnswers.clear();
    Action(u"Menu_SaveData"_s)->trigger();
    QCOMPARE(prompts_.proposedNames.size(), asked);
    QVERIFY(!window_->isWindowModified());
    QCOMPARE(panel.Table().DataFilePath(), data + u".txt"_s);
    QCOMPARE(Action(u"Menu_SaveDataAs"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+S"_s));
    Action(u"Menu_SaveDataAs"_s)->trigger(); // cancelled
    QCOMPARE(prompts_.proposedNames.last(), data + u".txt"_s);
    Click(u"btn_XiangSuan4"_s);

    // The book is proposed beside the data file.
    prompts_.fileAnswers = {dir_->filePath(u"book"_s)};
    Action(u"Menu_ExportCalcBook"_s)->trigger();
    QCOMPARE(prompts_.proposedNames.last().section(u'/', 0, -2), dir_->path());
    QCOMPARE(prompts_.opened, QStringList{dir_->filePath(u"book.xlsx"_s)});
    QVERIFY(QFile::exists(dir_->filePath(u"book.xlsx"_s)));

    QTest::mouseClick(Find<QRadioButton>(window_.get(), u"RadioButton1"_s), Qt::LeftButton);
    QVERIFY(!Action(u"Menu_ExportCalcBook"_s)->isEnabled());
}

// t1 typed, another city chosen: the results are of other inputs, grey under the notice that
// names them, and the book waits for the next run.
void SegmentPanelTest::inputsOfTheMainWindowGreyTheResults() {
    SegmentPanel& panel = Start();
    Click(u"btn_XiangSuan1"_s);
    EnterSegment(u"40"_s, u"2000"_s);
    EnterSegment(u"50"_s, u"3000"_s);
    panel.SegmentWindow()->close();
    Click(u"btn_XiangSuan4"_s);
    const auto grey = [&](int row, int column) {
        SegmentTableModel* grid = panel.GridModel();
        return grid->data(grid->index(row, column), Qt::ForegroundRole) == QColor(Qt::gray);
    };
    auto* notice = Find<QLabel>(window_.get(), u"lbl_OutOfDate"_s);
    QVERIFY(!grey(0, 7) && !notice->isVisible());

    auto* t1 = Find<QLineEdit>(window_.get(), u"EditStormTime"_s);
    t1->selectAll();
    QTest::keyClicks(t1, u"12"_s);
    QVERIFY(grey(0, 7) && grey(1, 17));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), u"灰色的结果是修改地面集水时间t1以前算的，请重新初算或复算"_s);

    auto* cities = Find<QComboBox>(window_.get(), u"cbb_City"_s);
    QVERIFY(cities->count() > 1);
    Q_EMIT cities->activated(cities->currentIndex() == 0 ? 1 : 0);
    QCOMPARE(notice->text(), u"灰色的结果是修改地区、地面集水时间t1以前算的，请重新初算或复算"_s);
    prompts_.fileAnswers = {dir_->filePath(u"book"_s)};
    Action(u"Menu_ExportCalcBook"_s)->trigger();
    QVERIFY(!QFile::exists(dir_->filePath(u"book.xlsx"_s)));
    QVERIFY(prompts_.messages.last().text.startsWith(
        u"管段表中的结果是修改地区、地面集水时间t1以前"_s));

    Click(u"btn_XiangSuan4"_s);
    QVERIFY(!grey(0, 7) && !notice->isVisible());
}

void SegmentPanelTest::enlargedAreaTakesThePanelAndGivesItBack() {
    SegmentPanel& panel = Start();
    QWidget* home = panel.parentWidget();
    const QRect before = panel.geometry();
    QString caption;
    bool gridShown = false;
    QTimer::singleShot(0, this, [&] {
        QDialog* enlarged = panel.EnlargedWindow();
        caption = enlarged ? enlarged->windowTitle() : QString();
        gridShown = panel.window() == enlarged && panel.Grid()->isVisible();
        panel.EnlargeAction()->trigger(); // F11 again closes it
    });
    panel.EnlargeAction()->trigger();
    QCOMPARE(caption, u"室外详算"_s);
    QVERIFY(gridShown);
    QCOMPARE(panel.parentWidget(), home);
    QVERIFY(!panel.EnlargeAction()->isChecked());
    QVERIFY(!panel.EnlargedWindow());
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.geometry().width(), before.width());
}

void SegmentPanelTest::closingAsksToSaveTheTable() {
    Start();
    Click(u"btn_XiangSuan1"_s);
    EnterSegment(u"40"_s, u"2000"_s);
    EnterSegment(u"50"_s, u"3000"_s);
    window_->Segments().SegmentWindow()->close();
    Click(u"btn_XiangSuan4"_s);

    prompts_.saveAnswers = {SaveChoice::Cancel};
    QVERIFY(!window_->close());
    QVERIFY(window_->isVisible());
    QCOMPARE(prompts_.messages.last().text, u"管段表有未保存的修改，退出之前要保存吗？"_s);

    const QString data = dir_->filePath(u"on-exit"_s);
    prompts_.saveAnswers = {SaveChoice::Save};
    prompts_.fileAnswers = {data};
    QVERIFY(window_->close());
    QVERIFY(QFile::exists(data + u".txt"_s));
}

QTEST_MAIN(SegmentPanelTest)
#include "segment_panel_test.moc"
