#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class KeyboardAndHelpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabFollowsTheLayoutInEveryMode();
    void menusHaveMnemonicsAndTheUsualShortcuts();
    void f1OpensTheManualWhereItSpeaksOfTheInput();
    void helpWithoutAManualSaysWhereItLooked();
    void anAddressNoBrowserOpensIsShownToCopy();
    void pictureEntrySaysWhenTheCityHasNone();
    void qtOwnTextsAreChinese();

private:
    TFormStormCalc* Start();
    template <typename T> T* Find(const QString& name) {
        T* w = window_->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // The name of the control that has the keyboard (an editable list's own edit counts as the
    // list).
    static QString FocusName() {
        QWidget* w = QApplication::focusWidget();
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
    QAction* Action(const QString& name) { return Find<QAction>(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFormStormCalc> window_;
    RecordedPrompts prompts_;
};

void KeyboardAndHelpTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseTestFolders(*dir_);
    prompts_ = RecordedPrompts();
}

void KeyboardAndHelpTest::cleanup() {
    window_.reset();
    dir_.reset();
}

TFormStormCalc* KeyboardAndHelpTest::Start() {
    window_ = StartMainWindow(TestFileLocations(*dir_), prompts_);
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get()))
        qFatal("the window did not become active");
    return window_.get();
}

void KeyboardAndHelpTest::tabFollowsTheLayoutInEveryMode() {
    Start();
    // What Tab visits after the place and formula rows and the modes: the inputs row by row,
    // left to right, then the answer. Controls the mode hides or disables are passed over.
    const QStringList head = {u"cbb_Province"_s, u"cbb_City"_s, u"buttonAdd"_s};
    const struct {
        int mode;
        QStringList inputs;
        QStringList answer;
    } modes[] = {
        {1,
         {u"EditRepeatYear"_s, u"EditStormTime"_s, u"EditFlowArea"_s, u"EditRunoffCoefficient"_s,
          u"EditHengGuanPoDu"_s, u"EditPipeNum"_s, u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
          u"EditFlowK"_s},
         {u"Memo_Result"_s}},
        {2,
         {u"EditRepeatYear"_s, u"EditStormTime"_s, u"EditFlowArea"_s, u"EditRunoffCoefficient"_s,
          u"EditHengGuanPoDu"_s, u"EditPipeNum"_s, u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
          u"EditFlowK"_s, u"EditXuanDiaoGuanPoDu"_s},
         {u"Memo_Result"_s}},
        {3,
         {u"EditRepeatYear"_s, u"EditStormTime"_s, u"EditFlowArea"_s, u"EditRunoffCoefficient"_s,
          u"EditHengGuanPoDu"_s, u"EditPipeNum"_s, u"cbb_Pipe"_s, u"chk_CalcByInner"_s},
         {u"Memo_Result"_s}},
        {4,
         {u"EditRepeatYear"_s, u"EditStormTime"_s, u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
          u"EditHengGuanPoDu"_s},
         {u"btn_XiangSuan1"_s, u"btn_XiangSuan2"_s, u"btn_XiangSuan3"_s, u"btn_XiangSuan4"_s,
          u"btn_XiangSuan6"_s, u"btn_XiangSuan5"_s, u"SG_DetailCalc"_s, u"edt_TotalPipeLength"_s,
          u"edt_TotalAreaNum"_s}},
    };
    for (const auto& m : modes) {
        Find<QRadioButton>(u"RadioButton%1"_s.arg(m.mode))->click();
        Find<QComboBox>(u"cbb_Province"_s)->setFocus();
        QStringList walked = {FocusName()};
        for (int step = 0; step < 60; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (FocusName() == walked.first())
                break;
            walked << FocusName();
        }
        // No caption is a stop of its own.
        for (const QString& name : std::as_const(walked))
            QVERIFY2(!name.startsWith(u"btn_"_s) || name.startsWith(u"btn_XiangSuan"_s),
                     qPrintable(name));
        QStringList expected = head;
        if (Find<QComboBox>(u"ComboBoxFormulaInCity"_s)->isEnabled())
            expected << u"ComboBoxFormulaInCity"_s;
        expected << u"chk_ShowMainFOnly"_s;
        // The modes are one group: Tab enters it once, at the chosen mode.
        expected << u"RadioButton%1"_s.arg(m.mode) << m.inputs << m.answer;
        QCOMPARE(walked.join(u' '), expected.join(u' '));

        // Each input is named for assistive technology as its caption names it.
        for (const QString& name : m.inputs) {
            auto* input = Find<QWidget>(name);
            if (qobject_cast<QLineEdit*>(input) || qobject_cast<QComboBox*>(input))
                QVERIFY2(!input->accessibleName().isEmpty() &&
                             !input->accessibleName().endsWith(u"："_s),
                         qPrintable(name));
        }
    }
    QCOMPARE(Find<QLineEdit>(u"EditRepeatYear"_s)->accessibleName(), u"重现期P(年)"_s);
    QCOMPARE(Find<QComboBox>(u"cbb_Province"_s)->accessibleName(), u"省/直辖市"_s);
}

void KeyboardAndHelpTest::menusHaveMnemonicsAndTheUsualShortcuts() {
    Start();
    for (QAction* top : window_->menuBar()->actions())
        for (QAction* entry : top->menu()->actions())
            if (!entry->isSeparator())
                QVERIFY2(entry->text().contains(u"(&"_s), qPrintable(entry->text()));
    const struct {
        const char16_t* action;
        QKeySequence key;
    } shortcuts[] = {
        {u"Menu_Help", QKeySequence(Qt::Key_F1)},
        {u"Menu_OpenData", QKeySequence(u"Ctrl+O"_s)},
        {u"Menu_SaveData", QKeySequence(u"Ctrl+S"_s)},
        {u"Menu_SaveDataAs", QKeySequence(u"Ctrl+Shift+S"_s)},
        {u"Menu_ExportCalcBook", QKeySequence(u"Ctrl+Shift+E"_s)},
        {u"Menu_AddNew", QKeySequence(u"Ctrl+N"_s)},
        {u"Menu_IntensityCurves", QKeySequence(u"Ctrl+T"_s)},
        {u"Menu_Exit", QKeySequence(u"Ctrl+Q"_s)},
    };
    for (const auto& s : shortcuts)
        QCOMPARE(Action(QString::fromUtf16(s.action))->shortcut(), s.key);
    // The key reaches its action whatever the desktop binds: a bare X server binds nothing to
    // QKeySequence::SaveAs (the data file's actions work in 室外详算).
    QSignalSpy saveAs(Action(u"Menu_SaveDataAs"_s), &QAction::triggered);
    Find<QLineEdit>(u"EditRepeatYear"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::AltModifier);
    QTRY_VERIFY(Find<QRadioButton>(u"RadioButton4"_s)->isChecked());
    QVERIFY(Action(u"Menu_SaveDataAs"_s)->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saveAs.count(), 1);

    // Alt+3 chooses the third mode; Escape closes the curves window.
    Find<QLineEdit>(u"EditRepeatYear"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::AltModifier);
    QTRY_VERIFY(Find<QRadioButton>(u"RadioButton3"_s)->isChecked()); // a button clicks animated
    Action(u"Menu_IntensityCurves"_s)->trigger();
    QWidget* curves = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"TFormIntensityCurves"_s && w->isVisible())
            curves = w;
    QVERIFY(curves);
    QApplication::setActiveWindow(curves);
    QTRY_COMPARE(QApplication::activeWindow(), curves);
    QTest::keyClick(curves, Qt::Key_Escape);
    QVERIFY(!curves->isVisible());
}

void KeyboardAndHelpTest::f1OpensTheManualWhereItSpeaksOfTheInput() {
    if (!QFile::exists(QStringLiteral(RAINDESK_MANUAL_HTML)))
        QSKIP("the manual is not built (no pandoc)");
    Start();
    const QString folder = window_->Model().Locations().ManualFolder;
    QDir().mkpath(folder);
    QVERIFY(QFile::copy(QStringLiteral(RAINDESK_MANUAL_HTML),
                        QDir(folder).filePath(u"软件说明书.html"_s)));

    auto* area = Find<QLineEdit>(u"EditFlowArea"_s);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_F1);
    HelpWindow* help = window_->Help();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->SelectedText(), u"汇水面积 F"_s);
    QVERIFY(help->Contents()->currentItem()->text(0).startsWith(u"2.2 "_s));
    QVERIFY(help->Contents()->topLevelItemCount() >= 10);

    // Every input's place is in the manual as it is written now.
    for (const QString& input :
         {u"EditRepeatYear"_s, u"EditStormTime"_s, u"EditRunoffCoefficient"_s, u"EditFlowK"_s,
          u"EditPipeNum"_s, u"EditHengGuanPoDu"_s, u"EditXuanDiaoGuanPoDu"_s, u"cbb_Pipe"_s,
          u"chk_CalcByInner"_s, u"EditGouKuan"_s, u"EditGouCuCaoXiShu"_s, u"EditBianPoXiShu"_s,
          u"cbb_City"_s, u"SG_DetailCalc"_s, u"RadioButton1"_s})
        QVERIFY2(help->Show(HelpTopicFor(input)), qPrintable(input));

    // The search marks every place and goes from one to the next.
    QVERIFY(help->Find(u"曼宁"_s) >= 2);
    const int first = help->Browser()->textCursor().position();
    help->Find(u"曼宁"_s);
    QVERIFY(help->Browser()->textCursor().position() != first);
    QCOMPARE(help->Find(u"没有这样的词语"_s), 0);
}

void KeyboardAndHelpTest::helpWithoutAManualSaysWhereItLooked() {
    Start();
    Action(u"Menu_Help"_s)->trigger();
    QVERIFY(!window_->Help());
    QCOMPARE(prompts_.messages.size(), 1);
    QVERIFY2(prompts_.messages.first().text.startsWith(u"找不到帮助文档"_s),
             qPrintable(prompts_.messages.first().text));
}

void KeyboardAndHelpTest::anAddressNoBrowserOpensIsShownToCopy() {
    Start();
    QStringList asked;
    window_->SetUrlOpener([&asked](const QUrl& url) {
        asked << url.toString();
        return false;
    });
    window_->OpenWebAddress(u"https://example.org/cities"_s);
    QCOMPARE(asked, QStringList{u"https://example.org/cities"_s});
    QCOMPARE(prompts_.messages.size(), 1);
    QVERIFY(prompts_.messages.first().text.endsWith(u"\n\nhttps://example.org/cities"_s));
}

void KeyboardAndHelpTest::pictureEntrySaysWhenTheCityHasNone() {
    Start();
    QAction* entry = Action(u"menu_ShowAreaDefine"_s);
    QVERIFY(!entry->isEnabled());
    QVERIFY(entry->text().contains(u"没有图示"_s));

    // A picture for the province, found for each of its cities at the next start.
    const QString province = Find<QComboBox>(u"cbb_Province"_s)->currentText();
    const QString pictures = window_->Model().Locations().PictureFolder;
    window_.reset();
    QDir().mkpath(pictures);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(QDir(pictures).filePath(province + u".png"_s)));
    Start();
    entry = Action(u"menu_ShowAreaDefine"_s);
    QVERIFY(entry->isEnabled());
    QVERIFY(!entry->text().contains(u"没有图示"_s));
}

void KeyboardAndHelpTest::qtOwnTextsAreChinese() {
    const bool installed =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_s);
    if (!installed)
        QSKIP("Qt's Chinese translations are not installed");
    QVERIFY(LoadQtChineseTranslations(*qApp));
    // The edit menu of every input, the buttons of message boxes and file dialogs.
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), u"撤消(&U)"_s);
    QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != u"Cancel"_s);
    QVERIFY(QCoreApplication::translate("QFileDialog", "File &name:") != u"File &name:"_s);
}

QTEST_MAIN(KeyboardAndHelpTest)
#include "keyboard_and_help_test.moc"
