/*
 * Drives the main window's tools through their controls as a user would, then reads back texts,
 * balloons, files and focus. The tools are modal and block the call that opens them, so WhileOpen
 * queues its check first and the check runs inside the tool's own event loop. By the time
 * WhileOpen returns the tool is closed, and what it saved can be looked for in the main window and
 * on disk. Each test starts with a new main window, empty prompt records and a new temporary
 * folder.
 */
#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/add_modify_formula_window.h"
#include "ui/balloon_hint.h"
#include "ui/main_window.h"
#include "ui/pipe_calc_window.h"
#include "ui/pipe_info_window.h"
#include "ui/rect_ditch_calc_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class ToolWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pipeToolOpensWithTheMainValuesAndCalculates();
    void ditchToolShowsItsResultsAndRefusals();
    void pipeEditorSavesASeriesTheMainListTakesUp();
    void formulaEditorAddsAFormulaThatCalculatesAndDeletesIt();
    void tabFollowsEachFormAndNamesItsInputs();

private:
    void Start();
    // Opens a modal window by `open`, runs `check` on it while it is on screen, then closes it
    // unless check did (a saved formula closes its editor).
    template <typename W>
    void WhileOpen(const std::function<void()>& open, const std::function<void(W*)>& check);
    template <typename T> static T* Find(QWidget* parent, const QString& name) {
        T* w = parent->findChild<T*>(name);
        // A wrong name ends the whole run here with the name printed, so callers use the result
        // without a null check.
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    template <typename T> T* Main(const QString& name) { return Find<T>(window_.get(), name); }
    // Replaces the text as typing does (Chinese as an input method hands it over), so the
    // window sees the user's edit.
    static void Type(QLineEdit* edit, const QString& text) {
        // setText would not do here, since QLineEdit emits textEdited for key input only. The old
        // text goes by a Delete key, and the new text arrives whole in one key event that carries
        // no key code. An empty text leaves the edit cleared.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!text.isEmpty()) {
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &typed);
        }
    }
    static void Choose(QComboBox* box, const QString& item) {
        const int index = box->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which a choice by hand does, so it is emitted
        // here. It goes out even when the item was already the current one.
        Q_EMIT box->activated(index);
    }
    static QString BalloonText(QWidget* window) {
        auto* balloon = Find<BalloonHint>(window, u"BalloonHint1"_s);
        // A hidden balloon reads as empty, whatever text it last held, so comparing with an empty
        // string means that no balloon shows.
        return balloon->isVisible() ? balloon->text() : QString();
    }
    // For a tool that opens modally this returns only after the tool has closed. A disabled action
    // does nothing.
    void Trigger(const QString& action) { Main<QAction>(action)->trigger(); }
    // The name of the control that has the keyboard (an editable list's own edit counts as the
    // list).
    static QString FocusName() {
        // The edit inside an editable list has no name of its own, so the climb ends at the list.
        // Empty when nothing has the focus.
        QWidget* w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFormStormCalc> window_;
    RecordedPrompts prompts_;
    FileLocations locations_;
};

void ToolWindowsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // The folders must be in place before Start, which builds the main window on them.
    UseTestFolders(*dir_);
    prompts_ = RecordedPrompts();
    Start();
}

void ToolWindowsTest::cleanup() {
    // The window goes first, while the folder its files lie in still exists.
    window_.reset();
    dir_.reset();
}

void ToolWindowsTest::Start() {
    // Kept as a member so that tests can look at the same files the window writes.
    locations_ = TestFileLocations(*dir_);
    window_ = StartMainWindow(locations_, prompts_);
}

template <typename W>
void ToolWindowsTest::WhileOpen(const std::function<void()>& open,
                                const std::function<void(W*)>& check) {
    bool checked = false;
    // A zero timer fires at the next turn of an event loop, which is the one the modal window runs
    // inside open(). Queued after open(), it would come too late, as the window would already be
    // gone.
    QTimer::singleShot(0, this, [&] {
        // Null when another type of window is on top, which leaves checked false and fails the
        // test below.
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (w) {
            check(w);
            // Reached even when a QCOMPARE inside check fails, because that returns from the
            // lambda alone. The window is then still closed and the test does not hang.
            checked = true;
            if (w->isVisible())
                w->close();
        }
    });
    open();
    QVERIFY2(checked, "the window did not open modally");
}

void ToolWindowsTest::pipeToolOpensWithTheMainValuesAndCalculates() {
    Type(Main<QLineEdit>(u"EditFlowArea"_s), u"2000"_s);
    const QString material = Main<QComboBox>(u"cbb_Pipe"_s)->currentText();
    const QString slope = Main<QLineEdit>(u"EditHengGuanPoDu"_s)->text();
    // Taken before the tool opens, as the value its flow edit must start with.
    const double flow_ls = window_->Model().Calculation().AllData.A_雨水流量_ls;
    QVERIFY(flow_ls > 0);

    WhileOpen<TFormPipeCalc>(
        [this] { Trigger(u"SmallTool1"_s); },
        [&](TFormPipeCalc* tool) {
            QCOMPARE(tool->windowTitle(), u"雨水管优化计算"_s);
            QCOMPARE(Find<QComboBox>(tool, u"cbb_Pipe"_s)->currentText(), material);
            QCOMPARE(Find<QLineEdit>(tool, u"edt_PoDu"_s)->text(), slope);
            auto* flow = Find<QLineEdit>(tool, u"edt_Flow"_s);
            // The tool shows the main window's flow rounded to two decimals, so the expected text
            // is made the same way.
            QCOMPARE(flow->text(), FormatG(RoundDecimals(2, flow_ls)));
            auto* line = Find<QLabel>(tool, u"lbl_RealFlow"_s);
            QVERIFY2(line->text().startsWith(u"管径："_s), qPrintable(line->text()));
            // The size found is selected in the size list.
            const QString size = Find<QComboBox>(tool, u"cbb_Diameter"_s)->currentText();
            QVERIFY(!size.isEmpty());
            // The separator is part of the search, so a size that is only the beginning of a
            // longer number does not match.
            QVERIFY(line->text().contains(size + u"；"_s));

            // 10 L/s and 36 m3/h are one flow and give one line.
            auto* calc = Find<QPushButton>(tool, u"btn_Calc"_s);
            Type(flow, u"10"_s);
            calc->click();
            const QString at10 = line->text();
            Type(flow, u"36"_s);
            Choose(Find<QComboBox>(tool, u"cbb_Flow"_s), u"m3/h"_s);
            calc->click();
            QCOMPARE(line->text(), at10);

            // A refused flow points at its edit and leaves the line as it was.
            Type(flow, u"0"_s);
            calc->click();
            QCOMPARE(BalloonText(tool), u"出错：[雨水流量]数值有误，请检查！"_s);
            // The balloon must hang on the flow edit itself, not just show somewhere in the tool.
            QCOMPARE(prompts_.balloonTargets.last(), u"edt_Flow"_s);
            QCOMPARE(line->text(), at10);
            // The refusal belongs to the tool; the main window behind it shows none.
            QVERIFY(BalloonText(window_.get()).isEmpty());

            // Known size: the slope comes back into the slope edit.
            Type(flow, u"10"_s);
            Find<QRadioButton>(tool, u"rb_ByDiameter"_s)->click();
            // With the size given, the slope is a result, so its edit is closed to typing and the
            // size list opens instead.
            QVERIFY(!Find<QLineEdit>(tool, u"edt_PoDu"_s)->isEnabled());
            auto* sizes = Find<QComboBox>(tool, u"cbb_Diameter"_s);
            QVERIFY(sizes->isEnabled());
            Choose(sizes, size);
            calc->click();
            QVERIFY2(line->text().startsWith(u"坡度："_s), qPrintable(line->text()));
            // The line and the slope edit must agree, so the expected text is read from the edit
            // and not written out here.
            QVERIFY(line->text().contains(Find<QLineEdit>(tool, u"edt_PoDu"_s)->text() + u"‰"_s));
        });
}

void ToolWindowsTest::ditchToolShowsItsResultsAndRefusals() {
    WhileOpen<TFormRectDitchCalc>(
        [this] { Trigger(u"SmallTool2"_s); },
        [&](TFormRectDitchCalc* tool) {
            QCOMPARE(tool->windowTitle(), u"矩形(梯形)明沟计算"_s);
            auto* line = Find<QLabel>(tool, u"lbl_Result"_s);
            // The tool calculates as it opens, before any click. The two flows are one: 93.75 L/s
            // x 3.6 = 337.50 m3/h.
            QCOMPARE(line->text(), u"流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"_s);
            QVERIFY(!Find<QLineEdit>(tool, u"edt_BianPoXiShu"_s)->isVisible());

            struct Step {
                const char16_t* kind;
                bool byFlow;
                const char16_t* edit; // typed into before calculating, or null
                const char16_t* text;
                const char16_t* line;    // the result line afterwards
                const char16_t* balloon; // or null
            };
            // The steps run in one window and build on each other: a refused step expects the line
            // of the step before it. 215.95 x 3.6 would give 777.42, so the 777.43 shows that the
            // hourly flow comes from the unrounded value.
            const Step steps[] = {
                {u"梯形明沟", false, nullptr, nullptr,
                 u"流量：215.95 L/s (777.43 m3/h) 流速：1.35 m/s", nullptr},
                {u"梯形明沟", false, u"edt_BianPoXiShu", u"0",
                 u"流量：215.95 L/s (777.43 m3/h) 流速：1.35 m/s",
                 u"出错：[边坡系数]数值有误，请检查！"},
                {u"矩形明沟", true, nullptr, nullptr, u"有效水深：0.043 m  流速：0.59 m/s",
                 nullptr},
                {u"矩形明沟", true, u"edt_GouKuan", u"", u"有效水深：0.043 m  流速：0.59 m/s",
                 u"出错：[沟宽]数值有误，请检查！"},
            };
            for (const Step& step : steps) {
                Choose(Find<QComboBox>(tool, u"cbb_GouStyleList"_s), QString::fromUtf16(step.kind));
                // The side slope edit shows for the trapezoidal ditch only.
                QCOMPARE(Find<QLineEdit>(tool, u"edt_BianPoXiShu"_s)->isVisible(),
                         QString::fromUtf16(step.kind).contains(u"梯形"_s));
                Find<QRadioButton>(tool, step.byFlow ? u"rb_ByLiuLiang"_s : u"rb_ByShuiShen"_s)
                    ->click();
                // The flow can be typed only when it is the given value; with the depth given it
                // is a result.
                QCOMPARE(Find<QLineEdit>(tool, u"edt_LiuLiang"_s)->isEnabled(), step.byFlow);
                if (step.edit)
                    Type(Find<QLineEdit>(tool, QString::fromUtf16(step.edit)),
                         QString::fromUtf16(step.text));
                Find<QPushButton>(tool, u"btn_Calc"_s)->click();
                QCOMPARE(line->text(), QString::fromUtf16(step.line));
                // A step without a balloon also proves that an earlier one is gone: the third step
                // follows a refusal.
                QCOMPARE(BalloonText(tool),
                         step.balloon ? QString::fromUtf16(step.balloon) : QString());
                // Puts a valid value back after a refused one, so that the next step is not
                // refused for the same edit. The string_view makes the comparison go by content,
                // as two equal literals need not share an address.
                if (step.edit)
                    Type(Find<QLineEdit>(tool, QString::fromUtf16(step.edit)),
                         step.edit == std::u16string_view(u"edt_GouKuan") ? u"0.40"_s : u"2.00"_s);
            }
        });
}

void ToolWindowsTest::pipeEditorSavesASeriesTheMainListTakesUp() {
    const QString material = Main<QComboBox>(u"cbb_Pipe"_s)->currentText();
    const QString name = u"UPVC测试"_s;
    WhileOpen<TFormPipeInfo>(
        [this] { Trigger(u"menu_PipeInfo"_s); },
        [&](TFormPipeInfo* editor) {
            QCOMPARE(editor->windowTitle(), u"编辑管道参数"_s);
            auto* materials = Find<QComboBox>(editor, u"cbb_Pipe"_s);
            QCOMPARE(materials->currentText(), material);
            auto* grid = Find<QTableWidget>(editor, u"StringGrid1"_s);
            QVERIFY(grid->rowCount() > 0);

            // A name not yet in the list starts a new series, so the grid empties.
            Type(materials->lineEdit(), name);
            QCOMPARE(grid->rowCount(), 0);
            const QStringList cells[] = {{u"110"_s, u"103.6"_s}, {u"160"_s, u"152"_s}};
            for (const QStringList& row : cells) {
                Find<QPushButton>(editor, u"Button2"_s)->click(); // 增加
                // The new row is the last one, and its cells already have items to write to.
                for (int c = 0; c < 2; ++c)
                    grid->item(grid->rowCount() - 1, c)->setText(row[c]);
            }
            auto* roughness = Find<QLineEdit>(editor, u"edt_HW"_s);
            auto* save = Find<QPushButton>(editor, u"Button6"_s);
            // Too large for the Manning coefficient the edit holds here, so the save is refused.
            Type(roughness, u"130"_s);
            save->click();
            QCOMPARE(BalloonText(editor), u"出错：[曼宁粗糙系数n]数值有误，请检查！"_s);
            // The check comes before any writing, so a refused save leaves no file behind.
            QVERIFY(!QFile::exists(locations_.CustomPipeFile));

            Type(roughness, u"0.011"_s);
            save->click();
            // value(0) gives an empty record when there is no message, so the comparison fails
            // instead of reading past the end.
            QCOMPARE(prompts_.messages.value(0).text, u"保存成功"_s);
            QVERIFY(QFile::exists(locations_.CustomPipeFile));
        });
    auto* mainMaterials = Main<QComboBox>(u"cbb_Pipe"_s);
    // The main list takes up the new series at once, without a restart, and keeps the material
    // that was selected.
    QVERIFY(mainMaterials->findText(name) >= 0);
    QCOMPARE(mainMaterials->currentText(), material);

    // The editor is kept: reopened, it shows what was left in it.
    WhileOpen<TFormPipeInfo>(
        [this] { Trigger(u"menu_PipeInfo"_s); },
        [&](TFormPipeInfo* editor) {
            QCOMPARE(Find<QComboBox>(editor, u"cbb_Pipe"_s)->currentText(), name);
            QCOMPARE(Find<QTableWidget>(editor, u"StringGrid1"_s)->rowCount(), 2);
        });
}

void ToolWindowsTest::formulaEditorAddsAFormulaThatCalculatesAndDeletesIt() {
    const QString province = u"测试省"_s, city = u"测试市"_s;
    WhileOpen<TFormAddModifyFormula>(
        [this] { QTest::mouseClick(Main<QToolButton>(u"buttonAdd"_s), Qt::LeftButton); },
        [&](TFormAddModifyFormula* editor) {
            QCOMPARE(editor->windowTitle(), u"添加"_s);
            auto* ok = Find<QPushButton>(editor, u"ButtonOK"_s);
            // OK on the empty form is refused at the first input, the province, and the editor
            // stays open.
            ok->click();
            QVERIFY(editor->isVisible());
            QCOMPARE(BalloonText(editor), u"出错：[省/直辖市]数值有误，请检查！"_s);

            Type(Find<QLineEdit>(editor, u"EditProvince"_s), province);
            Type(Find<QLineEdit>(editor, u"EditCity"_s), city);
            Type(Find<QLineEdit>(editor, u"Edit_a1_1"_s), u"2001"_s);
            Type(Find<QLineEdit>(editor, u"Edit_c_1"_s), u"0.811"_s);
            // A product without its sign gets a message of its own that spells out the right form,
            // not the general one about a wrong value.
            Type(Find<QLineEdit>(editor, u"Edit_b_1"_s), u"2P"_s);
            Type(Find<QLineEdit>(editor, u"Edit_n_1"_s), u"0.711"_s);
            ok->click();
            QCOMPARE(BalloonText(editor), u"出错：[b]中“2P”请写成“2*P”，乘号不能省略！"_s);
            Type(Find<QLineEdit>(editor, u"Edit_b_1"_s), u"8"_s);
            ok->click();
            // A successful save closes the editor itself; WhileOpen sees that and does not close
            // it again.
            QVERIFY(!editor->isVisible());
        });
    // The main window moves to the new formula and calculates with it, so its 2001 appears in the
    // result text.
    QCOMPARE(Main<QComboBox>(u"cbb_Province"_s)->currentText(), province);
    QCOMPARE(Main<QComboBox>(u"cbb_City"_s)->currentText(), city);
    QCOMPARE(Main<QComboBox>(u"ComboBoxFormulaInCity"_s)->currentText(), u"公式一 自定义"_s);
    const QString memo = Main<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText();
    QVERIFY2(memo.contains(u"2001"_s) && memo.contains(u"L/s"_s), qPrintable(memo));
    // Adding succeeds silently. This also keeps the list empty, so the question asked by the
    // deletion below is message 0.
    QVERIFY(prompts_.messages.isEmpty());

    // 修改 shows the saved expressions with the place fixed.
    QVERIFY(Main<QToolButton>(u"ButtonModify"_s)->isEnabled());
    WhileOpen<TFormAddModifyFormula>(
        [this] { QTest::mouseClick(Main<QToolButton>(u"ButtonModify"_s), Qt::LeftButton); },
        [&](TFormAddModifyFormula* editor) {
            QCOMPARE(editor->windowTitle(), u"修改"_s);
            // The place cannot be changed here, only the expressions.
            QVERIFY(!Find<QLineEdit>(editor, u"EditProvince"_s)->isEnabled());
            QCOMPARE(Find<QLineEdit>(editor, u"EditCity"_s)->text(), city);
            QCOMPARE(Find<QLineEdit>(editor, u"Edit_a1_1"_s)->text(), u"2001"_s);
            QCOMPARE(Find<QLineEdit>(editor, u"Edit_b_1"_s)->text(), u"8"_s);
        });

    // 删除公式 asks, removes the line and leaves the city without formulas to act on.
    prompts_.confirmAnswers = {true};
    // The question is asked and answered while trigger runs, which is why the answer is set
    // beforehand.
    Trigger(u"menu_Del"_s);
    QCOMPARE(prompts_.messages.value(0).caption, u"确认"_s);
    QVERIFY(
        prompts_.messages.value(0).text.startsWith(u"即将删除\"测试省-测试市 公式一 自定义\""_s));
    QFile file(locations_.UserFormulaFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 2001 was typed for this formula alone, so its absence shows that the line has left the file.
    QVERIFY(!QString::fromUtf8(file.readAll()).contains(u"2001"_s));
    QCOMPARE(Main<QComboBox>(u"cbb_Province"_s)->currentText(), province);
    // The place stays selected although its last formula is gone, so both commands have nothing to
    // work on and are disabled.
    QVERIFY(!Main<QToolButton>(u"ButtonModify"_s)->isEnabled());
    QVERIFY(!Main<QAction>(u"menu_Del"_s)->isEnabled());
}

void ToolWindowsTest::tabFollowsEachFormAndNamesItsInputs() {
    // What Tab visits in each window as it opens, from the first control named on: its inputs
    // in reading order, then its buttons; captions, hidden and disabled inputs and the unchosen
    // way of an exclusive pair are passed over. Tab moves on inside a grid, so a walk ends
    // there.
    const struct {
        std::function<void()> open;
        QStringList walk;
    } windows[] = {
        {[this] { Trigger(u"SmallTool1"_s); },
         {u"cbb_Pipe"_s, u"edt_Flow"_s, u"cbb_Flow"_s, u"chk_CalcByInner"_s, u"rb_ByPoDu"_s,
          u"edt_PoDu"_s, u"btn_Calc"_s, u"Button1"_s}},
        {[this] { Trigger(u"SmallTool2"_s); },
         {u"cbb_GouStyleList"_s, u"edt_GouKuan"_s, u"edt_CuCaoXiShu"_s, u"edt_ShuiLiPoJiang"_s,
          u"rb_ByShuiShen"_s, u"edt_ShuiShen"_s, u"btn_Calc"_s, u"Button1"_s}},
        {[this] { Trigger(u"menu_PipeInfo"_s); },
         {u"Button2"_s, u"Button3"_s, u"Button5"_s, u"Button4"_s, u"Button6"_s, u"Button1"_s,
          u"cbb_Pipe"_s, u"edt_Pre"_s, u"cbb_PipeType"_s, u"edt_HW"_s, u"StringGrid1"_s}},
        {[this] { QTest::mouseClick(Main<QToolButton>(u"buttonAdd"_s), Qt::LeftButton); },
         {u"EditProvince"_s, u"EditCity"_s, u"ComboBoxType_DanWei"_s, u"ComboBoxType_YangShi"_s,
          u"ComboBoxType_DuiShu"_s, u"Edit_a1_1"_s, u"Edit_c_1"_s, u"Edit_b_1"_s, u"Edit_n_1"_s,
          u"CheckBoxShare"_s, u"ButtonOK"_s, u"ButtonCancle"_s}},
    };
    for (const auto& w : windows) {
        // The base class is enough here, as the cast in WhileOpen accepts a window of any derived
        // type.
        WhileOpen<QDialog>(w.open, [&](QDialog* dialog) {
            dialog->activateWindow();
            // Activation may take a few turns of the event loop, and focusWidget is null until the
            // window is active.
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            Find<QWidget>(dialog, w.walk.first())->setFocus();
            QStringList walked = {FocusName()};
            // The longest walk has 12 stops. The limit ends a chain that never returns to its
            // first control, and the comparison then fails with the names it went through.
            for (int step = 0; step < 40; ++step) {
                // The focused control is asked for anew each time, since every Tab moves it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Back at the start: the first name is not added twice, so the list holds exactly
                // one round.
                if (FocusName() == walked.first())
                    break;
                walked << FocusName();
                // The grid is already in the list at this point, so it is the last name of its
                // walk.
                if (qobject_cast<QAbstractItemView*>(QApplication::focusWidget()))
                    break;
            }
            // Joined into one string, a failure prints both walks in full.
            QCOMPARE(walked.join(u' '), w.walk.join(u' '));

            // Every input is named for assistive technology as its caption names it, and a
            // caption that is a label hands the keyboard to its input.
            for (QWidget* input : dialog->findChildren<QWidget*>()) {
                if (!qobject_cast<QLineEdit*>(input) && !qobject_cast<QComboBox*>(input) &&
                    !qobject_cast<QAbstractItemView*>(input))
                    continue;
                if (input->objectName().isEmpty()) // a list's own edit
                    continue;
                // The colon belongs to the caption on screen and is left out of the spoken name.
                // Hidden and disabled inputs are checked too, though Tab passes over them.
                QVERIFY2(!input->accessibleName().isEmpty() &&
                             !input->accessibleName().endsWith(u"："_s),
                         qPrintable(input->objectName()));
            }
            // A closing colon marks a label as the caption of an input; other labels, such as
            // result lines, need no buddy.
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->text().endsWith(u"："_s))
                    QVERIFY2(label->buddy(), qPrintable(label->objectName()));
        });
    }
}

QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_test.moc"
