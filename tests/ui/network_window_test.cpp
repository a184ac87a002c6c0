#include "common/number_text.h"
#include "models/formula_choice.h"
#include "storage/formulas/user_formula_entries.h"
#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/main_window.h"
#include "ui/network_plan_view.h"
#include "ui/network_profile_view.h"
#include "ui/network_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class NetworkWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void designsAnOpenedFileAndShowsEveryResult();
    void rowsPastedFromASpreadsheetDesignAsTheFile();
    void aBadCellIsNamedAndNothingIsDesigned();
    void aHostileCellIsNamedAndNothingIsDesigned_data();
    void aHostileCellIsNamedAndNothingIsDesigned();
    void theToolsMenuOpensOneWindow();
    void takesTheMainWindowsFormulaAndMainFormulaFirst();
    void aDrawingBeyondAnyPaperIsRefusedNamingTheLevel();
    void discardedEditsAreGoneWhenTheWindowOpensAgain();
    void ctrlCCopiesTheSelectionAndCtrlSAndCtrlQSaveAndClose();
    void theFileDialogsStartBesideTheNetworkFile();
    void ctrlQInTheMainWindowAsksAboutTheNetworkWhileItIsShown_data();
    void ctrlQInTheMainWindowAsksAboutTheNetworkWhileItIsShown();
    void typingIntoTheLastRowAddsARowAndTheMenuInsertsAndDeletes();
    void theModifiedMarkFollowsWhetherTheTablesDifferFromTheFile();

private:
    NetworkWindow* Open();
    template <typename T> T* Find(const QString& name) {
        T* w = network_->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // Answers the next message box, keeping its text.
    void AnswerNextMessage() {
        QTimer::singleShot(0, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message_ = box->text();
                box->accept();
            }
        });
    }
    // Answers the next 是否保存 question with the given button.
    void AnswerNextQuestion(QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, this, [this, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message_ = box->text();
                box->button(answer)->click();
            }
        });
    }
    void Paste(QTableWidget* table, const QString& text) {
        table->setFocus();
        table->setCurrentCell(0, 0);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFormStormCalc> window_;
    NetworkWindow* network_ = nullptr;
    RecordedPrompts prompts_;
    QString message_;
};

void NetworkWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseTestFolders(*dir_);
    prompts_ = RecordedPrompts();
    message_.clear();
}

void NetworkWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

NetworkWindow* NetworkWindowTest::Open() {
    window_ = StartMainWindow(TestFileLocations(*dir_), prompts_);
    ShowNetworkWindow(window_.get(), window_->Model());
    network_ = window_->findChild<NetworkWindow*>(u"NetworkWindow"_s);
    if (!network_)
        qFatal("no network window");
    return network_;
}

void NetworkWindowTest::designsAnOpenedFileAndShowsEveryResult() {
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(QStringLiteral(RAINDESK_NETWORK_EXAMPLE)));
    QCOMPARE(Find<QTableWidget>(u"NodeTable"_s)->item(1, 0)->text(), u"Y2"_s);
    QVERIFY(w->DesignNow());
    auto* results = Find<QTableWidget>(u"ResultTable"_s);
    QCOMPARE(results->rowCount(), 5);
    // The last row is the pipe into the outfall, as the command line's table has it.
    QCOMPARE(results->item(4, 0)->text(), u"W5"_s);
    QCOMPARE(results->item(4, 13)->text(), u"d700"_s);
    QVERIFY(Find<QLabel>(u"Summary"_s)->text().contains(u"全部满足设计规定"_s));
    // The plan puts the manholes at their coordinates, north up.
    const auto* plan = Find<NetworkPlanView>(u"NetworkPlanView"_s);
    QCOMPARE(plan->Positions().size(), 6);
    QCOMPARE(plan->Positions()[3], QPointF(80, -70));
    // The profile of the first pipe's head is drawn; another node picked on the plan redraws it.
    const auto* profile = Find<NetworkProfileView>(u"NetworkProfileView"_s);
    QVERIFY(profile->Drawing().has_value());
    w->ShowProfileFrom(u"O1"_s);
    QVERIFY(!profile->Drawing());
    QVERIFY(profile->Message().contains(u"O1"_s));
    w->ShowProfileFrom(u"Y5"_s);
    QVERIFY(profile->Drawing().has_value());
}

void NetworkWindowTest::rowsPastedFromASpreadsheetDesignAsTheFile() {
    NetworkWindow* w = Open();
    w->Model().File().province = u"北京"_s;
    w->Model().File().city = u"北京[I区]"_s;
    w->Model().File().formula = 0;
    Paste(Find<QTableWidget>(u"NodeTable"_s),
          u"Y1\t12.6\t0\t0\r\nY2\t12.45\t80\t0\r\nY3\t12.3\t160\t0\r\nY4\t12.7\t80\t70\r\n"
          u"Y5\t12.5\t160\t-60\r\nO1\t12.1\t230\t0\t\t是\t9.5\r\n"_s);
    Paste(Find<QTableWidget>(u"PipeTable"_s),
          u"W1\tY1\tY2\t\t0.85\t0.65\t钢筋混凝土管\nW2\tY4\tY2\t\t0.6\t0.7\t钢筋混凝土管\n"
          u"W3\tY2\tY3\t\t0.4\t0.6\t钢筋混凝土管\nW4\tY5\tY3\t\t0.5\t0.55\t钢筋混凝土管\n"
          u"W5\tY3\tO1\t\t0.2\t0.5\t钢筋混凝土管\n"_s);
    // A free row stays at the end to type into.
    QCOMPARE(Find<QTableWidget>(u"PipeTable"_s)->rowCount(), 6);
    QVERIFY(w->DesignNow());
    const NetworkWindowModel& pasted = w->Model();
    QCOMPARE(pasted.LastDesign()->pipes.size(), 5);

    NetworkWindowModel fromFile;
    const Result<NetworkFile> file = ReadNetworkFile(QStringLiteral(RAINDESK_NETWORK_EXAMPLE));
    QVERIFY(file.ok());
    fromFile.File() = *file;
    MainWindowModel& main = window_->Model();
    QVERIFY(
        fromFile
            .Design(main.Database(), UserFormulaEntries{}, main.Calculation().Store(), main.Pipes())
            .ok());
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(pasted.LastDesign()->pipes[i].nominal_mm,
                 fromFile.LastDesign()->pipes[i].nominal_mm);
        QCOMPARE(pasted.LastDesign()->pipes[i].invertDown_m,
                 fromFile.LastDesign()->pipes[i].invertDown_m);
    }
}

void NetworkWindowTest::aBadCellIsNamedAndNothingIsDesigned() {
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(QStringLiteral(RAINDESK_NETWORK_EXAMPLE)));
    QVERIFY(w->DesignNow());
    Find<QTableWidget>(u"PipeTable"_s)->item(2, 4)->setText(u"abc"_s);
    AnswerNextMessage();
    QVERIFY(!w->DesignNow());
    QCOMPARE(message_, u"管段表第 3 行「汇水面积(ha)」“abc” 不是数"_s);
    QVERIFY(!w->Model().LastDesign());
    QCOMPARE(Find<QTableWidget>(u"ResultTable"_s)->rowCount(), 0);
}

void NetworkWindowTest::aHostileCellIsNamedAndNothingIsDesigned_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString control = u"含有换行符或控制字符（%1），编号和文字中不能有这些字符"_s;
    QTest::newRow("a section in a pipe id")
        << u"PipeTable"_s << 0 << 0 << u"W1\n[INFLOWS]"_s
        << u"管段表第 1 行「管段编号」"_s + control.arg(u"U+000A"_s);
    QTest::newRow("a NUL in a node id") << u"NodeTable"_s << 1 << 0
                                        << u"Y\u0000"
                                           "2"_s
                                        << u"检查井表第 2 行「井号」"_s + control.arg(u"U+0000"_s);
    QTest::newRow("a tab in a material") << u"PipeTable"_s << 2 << 6 << u"钢筋\t混凝土管"_s
                                         << u"管段表第 3 行「材质」"_s + control.arg(u"U+0009"_s);
    QTest::newRow("ground in centimetres")
        << u"NodeTable"_s << 0 << 1 << u"12600"_s
        << u"检查井表第 1 行「地面标高(m)」“12600” 应在 -500～9000 m 之间"_s;
    QTest::newRow("an area of 1e308")
        << u"PipeTable"_s << 2 << 4 << u"1e308"_s
        << u"管段表第 3 行「汇水面积(ha)」“1e308” 应在 0～100000 ha 之间"_s;
    QTest::newRow("a negative added flow")
        << u"PipeTable"_s << 1 << 7 << u"-200"_s
        << u"管段表第 2 行「附加流量(L/s)」“-200” 应在 0～1000000 L/s 之间"_s;
}

// What the readers of files refuse is refused where it is typed or pasted, named by its cell.
void NetworkWindowTest::aHostileCellIsNamedAndNothingIsDesigned() {
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(QStringLiteral(RAINDESK_NETWORK_EXAMPLE)));
    QVERIFY(w->DesignNow());
    Find<QTableWidget>(table)->item(row, column)->setText(text);
    AnswerNextMessage();
    QVERIFY(!w->DesignNow());
    QCOMPARE(message_, message);
    QVERIFY(!w->Model().LastDesign());
    QCOMPARE(Find<QTableWidget>(u"ResultTable"_s)->rowCount(), 0);
}

void NetworkWindowTest::theToolsMenuOpensOneWindow() {
    Open();
    auto* action = window_->findChild<QAction*>(u"Menu_NetworkDesign"_s);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(u"Ctrl+Shift+N"_s));
    action->trigger();
    QCOMPARE(window_->findChildren<NetworkWindow*>().size(), 1);
    QVERIFY(network_->isVisible());
}

// 广州[中心城区] chooses its formula by P and t; with 总公式优先 the main window's pick, the
// short-duration general formula, designs the network (q 475.88 at P 5, t 8 against 490.03 of the
// automatic choice's P=5 formula: python3 13290.603(1+0.607lg5)/(8+39.126)^0.956 and
// 14788.685/(8+31.311)^0.928).
void NetworkWindowTest::takesTheMainWindowsFormulaAndMainFormulaFirst() {
    NetworkWindow* w = Open();
    const QString path = dir_->filePath(u"one.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"{\"format\": \"raindesk-network\", \"version\": 1,"
               u" \"design\": {\"returnPeriod_y\": 5, \"t1_min\": 8},"
               u" \"nodes\": [{\"id\": \"Y1\", \"ground_m\": 12.6},"
               u" {\"id\": \"O1\", \"ground_m\": 12.1, \"outfall\": true}],"
               u" \"pipes\": [{\"id\": \"W1\", \"from\": \"Y1\", \"to\": \"O1\","
               u" \"length_m\": 50, \"area_ha\": 0.5, \"runoff\": 0.65,"
               u" \"material\": \"钢筋混凝土管\"}]}"_s.toUtf8());
    file.close();
    QVERIFY(w->OpenFile(path));

    MainWindowControls& c = window_->Model().Controls();
    FormulaChoice& choice = window_->Model().Choice();
    c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(u"广东"_s)));
    choice.cbb_ProvinceChange();
    c.cbb_City.Select(int(c.cbb_City.items.indexOf(u"广州[中心城区]"_s)));
    choice.cbb_CityChange();
    const struct {
        bool mainFormulaFirst;
        int formula;
        double q;
    } rows[] = {{false, 0, 490.03}, {true, 1, 475.88}, {false, 0, 490.03}};
    for (const auto& row : rows) {
        if (c.chk_ShowMainFOnly.checked != row.mainFormulaFirst) {
            c.chk_ShowMainFOnly.checked = row.mainFormulaFirst;
            choice.chk_ShowMainFOnlyClick();
        }
        Find<QPushButton>(u"TakeChoiceButton"_s)->click();
        QCOMPARE(w->Model().File().city, u"广州[中心城区]"_s);
        QCOMPARE(w->Model().File().mainFormulaFirst, row.mainFormulaFirst);
        QCOMPARE(w->Model().File().formula, row.formula);
        QVERIFY(w->DesignNow());
        QCOMPARE(std::round(w->Model().LastDesign()->pipes[0].intensity_lsha * 100) / 100, row.q);
        QVERIFY(w->Model().PickNotices().isEmpty());
        QCOMPARE(Find<QLabel>(u"PlaceLabel"_s)->text().contains(u"总公式优先"_s),
                 row.mainFormulaFirst);
    }
}

// A ground level typed in centimetres (1245 for 12.45 m) at one manhole: the profile view says
// which manhole and level instead of drawing a sheet metres high, and 纵断面图 refuses before it
// asks for a file name.
void NetworkWindowTest::aDrawingBeyondAnyPaperIsRefusedNamingTheLevel() {
    QFile example(QStringLiteral(RAINDESK_NETWORK_EXAMPLE));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray centimetres =
        example.readAll().replace("\"ground_m\": 12.45", "\"ground_m\": 1245");
    QVERIFY(centimetres.contains("1245"));
    const QString path = dir_->filePath(u"cm.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(centimetres) == centimetres.size());
    file.close();

    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(path));
    QVERIFY(w->DesignNow());
    w->ShowProfileFrom(u"Y1"_s);
    const auto* profile = Find<NetworkProfileView>(u"NetworkProfileView"_s);
    QVERIFY(!profile->Drawing());
    QVERIFY2(profile->Message().contains(u"井 Y2 的设计地面标高 1245.000 m"_s),
             qPrintable(profile->Message()));

    QString shown;
    QTimer::singleShot(0, this, [&shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        else if (modal)
            shown = u"a dialog: "_s + QString::fromLatin1(modal->metaObject()->className());
        if (modal)
            modal->close();
    });
    Find<QAbstractButton>(u"ProfileButton"_s)->click();
    QVERIFY2(shown.contains(u"井 Y2 的设计地面标高 1245.000 m"_s), qPrintable(shown));
}

// The window outlives its closing: 丢弃 must put back the file as last opened or saved (or the
// empty tables of a network never saved), or the edits come back, marked unsaved, and the next
// 保存 writes them.
void NetworkWindowTest::discardedEditsAreGoneWhenTheWindowOpensAgain() {
    const QString example = QStringLiteral(RAINDESK_NETWORK_EXAMPLE);
    const QString saved = dir_->filePath(u"net.json"_s);
    QVERIFY(QFile::copy(example, saved));
    QFile original(saved);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    struct Case {
        const char* name;
        bool openFile;
    };
    for (const Case c : {Case{"an opened file", true}, Case{"a new network", false}}) {
        NetworkWindow* w = Open();
        if (c.openFile)
            QVERIFY(w->OpenFile(saved));
        auto* nodes = Find<QTableWidget>(u"NodeTable"_s);
        const QString shownTitle = w->windowTitle();
        const QString before = nodes->item(0, 1)->text();
        nodes->item(0, 1)->setText(u"99.5"_s);
        QVERIFY2(w->isWindowModified(), c.name);
        AnswerNextQuestion(QMessageBox::Discard);
        QVERIFY2(w->close(), c.name);
        QCOMPARE(message_, u"管网已修改，是否保存？"_s);

        ShowNetworkWindow(window_.get(), window_->Model());
        QCOMPARE(window_->findChildren<NetworkWindow*>().size(), 1);
        QCOMPARE(nodes->item(0, 1)->text(), before);
        QVERIFY2(!w->isWindowModified(), c.name);
        QCOMPARE(w->windowTitle(), shownTitle);
        QCOMPARE(w->Model().Path(), c.openFile ? saved : QString());
        // Closing again asks nothing: there is nothing to save.
        message_.clear();
        AnswerNextQuestion(QMessageBox::Save);
        QVERIFY(w->close());
        QCOMPARE(message_, QString());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        window_.reset();
    }
}

void NetworkWindowTest::ctrlCCopiesTheSelectionAndCtrlSAndCtrlQSaveAndClose() {
    const QString path = dir_->filePath(u"net.json"_s);
    QVERIFY(QFile::copy(QStringLiteral(RAINDESK_NETWORK_EXAMPLE), path));
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(path));
    QVERIFY(w->DesignNow());
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // A block of the hydraulic table, and a selection with a gap, go as a spreadsheet takes them.
    auto* results = Find<QTableWidget>(u"ResultTable"_s);
    const auto text = [results](int r, int c) { return results->item(r, c)->text(); };
    struct Case {
        const char* name;
        QList<QTableWidgetSelectionRange> ranges;
        QString copied;
    };
    const Case cases[] = {
        {"a block",
         {{3, 0, 4, 2}},
         text(3, 0) + u'\t' + text(3, 1) + u'\t' + text(3, 2) + u'\n' + text(4, 0) + u'\t' +
             text(4, 1) + u'\t' + text(4, 2) + u'\n'},
        {"cells apart",
         {{0, 0, 0, 0}, {2, 13, 2, 13}},
         text(0, 0) + u"\t\n\t"_s + text(2, 13) + u'\n'},
    };
    for (const Case& c : cases) {
        results->clearSelection();
        for (const QTableWidgetSelectionRange& range : c.ranges)
            results->setRangeSelected(range, true);
        results->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(results, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), c.copied);
    }

    // Ctrl+S writes the opened file without a dialog; Ctrl+Q closes the window.
    auto* nodes = Find<QTableWidget>(u"NodeTable"_s);
    nodes->item(0, 1)->setText(u"12.75"_s);
    QVERIFY(w->isWindowModified());
    nodes->setFocus();
    QTest::keyClick(nodes, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w->isWindowModified());
    const Result<NetworkFile> saved = ReadNetworkFile(path);
    QVERIFY(saved.ok());
    QCOMPARE(saved->network.nodes[0].ground_m, 12.75);
    QTest::keyClick(nodes, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w->isVisible());
}

// Every dialog of the window starts in the folder of its network file, whatever the working
// folder; one never saved starts where a file was last chosen.
void NetworkWindowTest::theFileDialogsStartBesideTheNetworkFile() {
    QVERIFY(QDir(dir_->path()).mkpath(u"project"_s));
    const QString path = dir_->filePath(u"project/net.json"_s);
    QVERIFY(QFile::copy(QStringLiteral(RAINDESK_NETWORK_EXAMPLE), path));
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(path));
    QVERIFY(w->DesignNow());
    struct Case {
        const char* button;
        QString file; // the name proposed; empty for an open dialog
    };
    const Case cases[] = {
        {"SaveAsButton", u"net.json"_s}, {"BookButton", u"net 计算书.xlsx"_s},
        {"SwmmButton", u"net SWMM"_s},   {"ProfileButton", u"net 纵断面 Y1"_s},
        {"OpenButton", QString()},       {"ImportButton", QString()},
    };
    for (const Case& c : cases) {
        QString folder, proposed;
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                folder = dialog->directory().absolutePath();
                proposed = dialog->selectedFiles().value(0);
                dialog->reject();
            }
        });
        Find<QPushButton>(QString::fromLatin1(c.button))->click();
        QCOMPARE(folder, dir_->filePath(u"project"_s));
        if (!c.file.isEmpty())
            QCOMPARE(QFileInfo(proposed).fileName(), c.file);
    }
}

void NetworkWindowTest::ctrlQInTheMainWindowAsksAboutTheNetworkWhileItIsShown_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("savedGround");
    QTest::newRow("取消") << int(QMessageBox::Cancel) << false << u"12.6"_s;
    QTest::newRow("丢弃") << int(QMessageBox::Discard) << true << u"12.6"_s;
    QTest::newRow("保存") << int(QMessageBox::Save) << true << u"12.75"_s;
}

// Qt ends the program when the last window it counts closes, and the network window, a window of
// the main one, is not counted: asked after the main window had gone, 取消 left the network
// window alone with no way back, and 丢弃 then left the program running without any window.
void NetworkWindowTest::ctrlQInTheMainWindowAsksAboutTheNetworkWhileItIsShown() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, savedGround);
    const QString path = dir_->filePath(u"net.json"_s);
    QVERIFY(QFile::copy(QStringLiteral(RAINDESK_NETWORK_EXAMPLE), path));
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(path));
    Find<QTableWidget>(u"NodeTable"_s)->item(0, 1)->setText(u"12.75"_s);
    QVERIFY(w->isWindowModified());

    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    bool mainShownWhenAsked = false;
    QTimer::singleShot(0, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message_ = box->text();
            mainShownWhenAsked = window_->isVisible() && w->isVisible();
            box->button(QMessageBox::StandardButton(answer))->click();
        }
    });
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(message_, u"管网已修改，是否保存？"_s);
    QVERIFY(mainShownWhenAsked);
    QCOMPARE(window_->isVisible(), !closes);
    QCOMPARE(w->isVisible(), !closes);
    QCOMPARE(w->isWindowModified(), !closes);
    // Quitting for real: no window is left to keep the program running.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                           [](const QWidget* window) { return window->isVisible(); }) == 0,
             closes);
    const Result<NetworkFile> saved = ReadNetworkFile(path);
    QVERIFY(saved.ok());
    QCOMPARE(FormatG(saved->network.nodes[0].ground_m.value_or(0)), savedGround);
}

void NetworkWindowTest::typingIntoTheLastRowAddsARowAndTheMenuInsertsAndDeletes() {
    NetworkWindow* w = Open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    auto* nodes = Find<QTableWidget>(u"NodeTable"_s);
    const auto column = [nodes](int c) {
        QStringList texts;
        for (int r = 0; r < nodes->rowCount(); ++r)
            texts << (nodes->item(r, c) ? nodes->item(r, c)->text() : QString());
        return texts;
    };
    QCOMPARE(nodes->rowCount(), 1);
    nodes->setFocus();
    // Typing into the empty last row adds another below it; Tab at the row's end goes there.
    const auto type = [nodes](int row, int col, const QString& text) {
        nodes->setCurrentCell(row, col);
        // Tab opens the next cell's editor; in a cell not being edited typing opens one.
        if (QApplication::focusWidget() == nodes) {
            QTest::keyClicks(nodes, text.left(1));
            QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        } else {
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    type(0, 0, u"Y1"_s);
    QCOMPARE(column(0), QStringList({u"Y1"_s, QString()}));
    QCOMPARE(nodes->currentColumn(), 1);
    type(0, 6, u"9.5"_s);
    QCOMPARE(nodes->currentRow(), 1);
    QCOMPARE(nodes->currentColumn(), 0);
    type(1, 0, u"Y3"_s);
    QCOMPARE(column(0), QStringList({u"Y1"_s, u"Y3"_s, QString()}));
    QVERIFY(w->isWindowModified());

    // The right-click menu: 插入行 above the current row, 删除行 for every row with a selected
    // cell; Delete takes whole rows selected and empties single cells.
    QCOMPARE(nodes->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList captions;
    for (const QAction* action : nodes->actions())
        captions << action->text();
    QCOMPARE(captions, QStringList({u"插入行(&I)"_s, u"删除行(&D)"_s}));
    auto* insert = nodes->findChild<QAction*>(u"InsertRow"_s);
    auto* remove = nodes->findChild<QAction*>(u"DeleteRows"_s);
    QVERIFY(insert && remove);
    nodes->setCurrentCell(1, 0);
    insert->trigger();
    QCOMPARE(column(0), QStringList({u"Y1"_s, QString(), u"Y3"_s, QString()}));
    QCOMPARE(nodes->currentRow(), 1);
    type(1, 0, u"Y2"_s);
    QCOMPARE(column(0), QStringList({u"Y1"_s, u"Y2"_s, u"Y3"_s, QString()}));
    nodes->clearSelection();
    nodes->setRangeSelected({0, 1, 0, 1}, true);
    nodes->setRangeSelected({2, 0, 2, 0}, true);
    remove->trigger();
    QCOMPARE(column(0), QStringList({u"Y2"_s, QString()}));
    QCOMPARE(column(6), QStringList({QString(), QString()}));
    // The last row removed leaves an empty one to type into.
    nodes->clearSelection();
    nodes->setCurrentCell(1, 0);
    remove->trigger();
    QCOMPARE(column(0), QStringList({u"Y2"_s, QString()}));

    nodes->setCurrentCell(0, 0);
    QTest::keyClick(nodes, Qt::Key_Delete);
    QCOMPARE(column(0), QStringList({QString(), QString()}));
    nodes->item(0, 0)->setText(u"Y2"_s);
    nodes->selectRow(0);
    QTest::keyClick(nodes, Qt::Key_Delete);
    QCOMPARE(column(0), QStringList({QString()}));
    QVERIFY(!w->isWindowModified()); // as empty as a new network
}

// The mark says whether 保存 would change the file: an edit undone by hand is no change.
void NetworkWindowTest::theModifiedMarkFollowsWhetherTheTablesDifferFromTheFile() {
    NetworkWindow* w = Open();
    QVERIFY(w->OpenFile(QStringLiteral(RAINDESK_NETWORK_EXAMPLE)));
    auto* nodes = Find<QTableWidget>(u"NodeTable"_s);
    auto* pipes = Find<QTableWidget>(u"PipeTable"_s);
    auto* returnPeriod = Find<QDoubleSpinBox>(u"ReturnPeriod"_s);
    const QString ground = nodes->item(0, 1)->text();
    const double period = returnPeriod->value();
    const int freeRow = pipes->rowCount() - 1;
    struct Step {
        const char* name;
        std::function<void()> edit;
        bool modified;
    };
    const Step steps[] = {
        {"a value changed", [&] { nodes->item(0, 1)->setText(u"99.5"_s); }, true},
        {"and typed back", [&] { nodes->item(0, 1)->setText(ground); }, false},
        {"typed back with spaces", [&] { nodes->item(0, 1)->setText(u" "_s + ground); }, false},
        {"a value in the free row", [&] { pipes->item(freeRow, 4)->setText(u"1"_s); }, true},
        {"and deleted", [&] { pipes->item(freeRow, 4)->setText(QString()); }, false},
        {"a setting changed", [&] { returnPeriod->setValue(period + 1); }, true},
        {"and set back", [&] { returnPeriod->setValue(period); }, false},
    };
    for (const Step& step : steps) {
        step.edit();
        QVERIFY2(w->isWindowModified() == step.modified, step.name);
    }
    // Nothing to save: closing asks nothing.
    AnswerNextQuestion(QMessageBox::Cancel);
    QVERIFY(w->close());
    QCOMPARE(message_, QString());
}

QTEST_MAIN(NetworkWindowTest)
#include "network_window_test.moc"
