#include "common/build_config.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "support/main_window_start.h"
#include "support/recorded_prompts.h"
#include "ui/balloon_hint.h"
#include "ui/hint_window.h"
#include "ui/main_window.h"
#include "ui/number_input_filter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartWithoutSettings();
    void modeSwitchRearrangesTheInputs();
    void theReturnPeriodHintFollowsTheMode();
    void typingOrPastingAReturnPeriodRecalculates();
    void pastedTextMustBeANumberAsAWhole_data();
    void pastedTextMustBeANumberAsAWhole();
    void refusedInputShowsTheBalloonAndNoReport();
    void settingsSurviveARestart();

private:
    // Creates the window on this test's own folders and waits for the end of its start-up.
    TFormStormCalc* Start();
    template <typename T> T* Find(const QString& name) {
        T* w = window_->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QString Memo() { return Find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText(); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFormStormCalc> window_;
    RecordedPrompts prompts_;
};

void MainWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseTestFolders(*dir_);
    prompts_ = RecordedPrompts();
}

void MainWindowTest::cleanup() {
    window_.reset();
    dir_.reset();
}

TFormStormCalc* MainWindowTest::Start() {
    window_ = StartMainWindow(TestFileLocations(*dir_), prompts_);
    return window_.get();
}

void MainWindowTest::firstStartWithoutSettings() {
    Start();
    QCOMPARE(window_->windowTitle(),
             u"澜衡雨强通Ver"_s + QLatin1String(BuildConfig::kProgramVersion));
    QVERIFY(Find<QRadioButton>(u"RadioButton1"_s)->isChecked());
    QVERIFY(Find<QCheckBox>(u"chk_CalcByInner"_s)->isChecked());
    QVERIFY(!Find<QCheckBox>(u"chk_ShowMainFOnly"_s)->isChecked());
    QCOMPARE(Find<QLineEdit>(u"EditRunoffCoefficient"_s)->text(), u"1.00"_s);
    QCOMPARE(Find<QLineEdit>(u"EditGouKuan"_s)->text(), u"0.40"_s);
    QCOMPARE(Find<QComboBox>(u"cbb_Pipe"_s)->currentIndex(), 3);
    QCOMPARE(Find<QComboBox>(u"cbb_Province"_s)->currentIndex(), 0);
    QCOMPARE(Find<QComboBox>(u"cbb_City"_s)->currentIndex(), 0);
    QCOMPARE(Find<QComboBox>(u"ComboBoxFormulaInCity"_s)->currentIndex(), 0);
    QVERIFY(Find<QComboBox>(u"cbb_Province"_s)->isEnabled());
    QVERIFY(Memo().startsWith(u"计算过程：\n"_s));
    QVERIFY(prompts_.messages.isEmpty());
}

void MainWindowTest::modeSwitchRearrangesTheInputs() {
    Start();
    struct Step {
        const char16_t* button;
        const char16_t* repeatYear;
        bool flowKShown, memoShown;
    };
    const Step steps[] = {{u"RadioButton3", u"3", false, true},
                          {u"RadioButton2", u"5", true, true},
                          {u"RadioButton4", u"3", false, false}};
    for (const Step& step : steps) {
        QTest::mouseClick(Find<QRadioButton>(QString::fromUtf16(step.button)), Qt::LeftButton);
        QCOMPARE(Find<QLineEdit>(u"EditRepeatYear"_s)->text(), QString::fromUtf16(step.repeatYear));
        QCOMPARE(Find<QLineEdit>(u"EditFlowK"_s)->isVisible(), step.flowKShown);
        QCOMPARE(Find<QPlainTextEdit>(u"Memo_Result"_s)->isVisible(), step.memoShown);
        QCOMPARE(Find<QWidget>(u"Panel_CalcDetail"_s)->isVisible(), !step.memoShown);
    }
    QVERIFY(Find<QLineEdit>(u"EditXuanDiaoGuanPoDu"_s)->isHidden());
}

// A roof takes GB 50015's return periods, an outdoor sewer GB 50014's table by city size; the
// hint of 重现期 showed the roof's table in the outdoor modes too.
void MainWindowTest::theReturnPeriodHintFollowsTheMode() {
    Start();
    struct Row {
        int mode;
        HintPlace place;
        QStringList shown, absent;
    };
    const QStringList roof{u"表5.2.4"_s, u"一般性建筑物屋面"_s, u"GB50015-2019"_s};
    const QStringList outdoor{u"表4.1.3 雨水管渠设计重现期（年）"_s,
                              u"<td>超大城市和特大城市</td><td align='center'>3～5</td>"
                              u"<td align='center'>2～3</td><td align='center'>5～10</td>"
                              u"<td align='center'>30～50</td>"_s,
                              u"<td>大城市</td><td align='center'>2～5</td>"
                              u"<td align='center'>2～3</td><td align='center'>5～10</td>"
                              u"<td align='center'>20～30</td>"_s,
                              u"<td>中等城市和小城市</td><td align='center'>2～3</td>"
                              u"<td align='center'>2～3</td><td align='center'>3～5</td>"
                              u"<td align='center'>10～20</td>"_s,
                              u"高架道路雨水管渠设计重现期不应小于5年"_s,
                              u"GB 50014-2021"_s};
    const Row rows[] = {{1, HintPlace::Roof, roof, outdoor},
                        {2, HintPlace::Roof, roof, outdoor},
                        {3, HintPlace::Outdoor, outdoor, roof},
                        {4, HintPlace::Outdoor, outdoor, roof},
                        {1, HintPlace::Roof, roof, outdoor}};
    for (const Row& row : rows) {
        QTest::mouseClick(Find<QRadioButton>(u"RadioButton%1"_s.arg(row.mode)), Qt::LeftButton);
        std::optional<HintPlace> place;
        int tag = 0;
        QTimer::singleShot(0, this, [&] {
            if (auto* hint = qobject_cast<TFormMyHint*>(QApplication::activeModalWidget())) {
                place = hint->Place();
                tag = hint->Tag();
                hint->accept();
            }
        });
        Find<QToolButton>(u"btn_RepeatYear"_s)->click();
        QVERIFY2(place.has_value(), "no hint came up");
        QCOMPARE(tag, 1);
        QCOMPARE(*place, row.place);
        const QString html = HintPictureHtml(tag, *place);
        for (const QString& text : row.shown)
            QVERIFY2(html.contains(text), qPrintable(u"mode %1: %2"_s.arg(row.mode).arg(text)));
        for (const QString& text : row.absent)
            QVERIFY2(!html.contains(text), qPrintable(u"mode %1: %2"_s.arg(row.mode).arg(text)));
    }
}

void MainWindowTest::typingOrPastingAReturnPeriodRecalculates() {
    Start();
    auto* edit = Find<QLineEdit>(u"EditRepeatYear"_s);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, u"1x0"_s); // the letter never reaches the edit
    QCOMPARE(edit->text(), u"10"_s);
    QVERIFY2(Memo().contains(u"重现期 P = 10年"_s), qPrintable(Memo()));

    // A pasted number loses the blanks around it and its thousands separators.
    const struct {
        const char16_t* edit;
        const char16_t* pasted;
        const char16_t* text;
        const char16_t* report;
    } pastes[] = {{u"EditRepeatYear", u" 20\n", u"20", u"重现期 P = 20年"},
                  {u"EditFlowArea", u"1,234.5", u"1234.5", u"汇水面积 F = 1234.5m2"}};
    for (const auto& p : pastes) {
        auto* target = Find<QLineEdit>(QString::fromUtf16(p.edit));
        QGuiApplication::clipboard()->setText(QString::fromUtf16(p.pasted));
        target->selectAll();
        target->paste();
        QCOMPARE(target->text(), QString::fromUtf16(p.text));
        QVERIFY2(Memo().contains(QString::fromUtf16(p.report)), qPrintable(Memo()));
    }

    // Anything else would change the number behind the user's back: nothing changes, the
    // balloon says why.
    auto* area = Find<QLineEdit>(u"EditFlowArea"_s);
    const QString report = Memo();
    for (const QString& pasted : {u"30000m2"_s, u"1,5"_s, u"-5"_s, u"2a0"_s}) {
        QGuiApplication::clipboard()->setText(pasted);
        area->selectAll();
        area->paste();
        QCOMPARE(area->text(), u"1234.5"_s);
        QTRY_COMPARE(prompts_.balloons.value(prompts_.balloons.size() - 1),
                     NumberInputFilter::RefusalMessage(pasted));
        QCOMPARE(prompts_.balloonTargets.last(), u"EditFlowArea"_s);
        QCOMPARE(Memo(), report);
    }
    QCOMPARE(prompts_.balloonTargets.size(), 4);

    // One character the edit does not take, typed or pasted over the selection, leaves the text
    // as it was instead of emptying it.
    for (const QString& one : {u"x"_s, u"٣"_s}) {
        QGuiApplication::clipboard()->setText(one);
        area->selectAll();
        area->paste();
        QCOMPARE(area->text(), u"1234.5"_s);
    }
    area->selectAll();
    QTest::keyClicks(area, u"x"_s);
    QCOMPARE(area->text(), u"1234.5"_s);
    QCOMPARE(NumberInputFilter::RefusalMessage(u"30000m2"_s),
             u"出错：粘贴的“30000m2”不是一个数值（不能带单位、正负号或其他文字），没有粘贴"_s);
}

void MainWindowTest::pastedTextMustBeANumberAsAWhole_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("number"); // empty: refused
    const std::pair<const char*, const char*> cases[] = {
        {"30000", "30000"},
        {"30,000", "30000"},
        {"1,234,567.25", "1234567.25"},
        {" 12.5\t\n", "12.5"},
        {".5", ".5"},
        {"5.", "5."},
        {"1,5", ""},
        {"12,34", ""},
        {"1,2345", ""},
        {",123", ""},
        {"-5", ""},
        {"+5", ""},
        {"1e3", ""},
        {"3 000", ""},
        {"1.2.3", ""},
        {"30000m2", ""},
        {"", ""},
        {"\xef\xbc\x91\xef\xbc\x92", ""}, // １２
    };
    for (const auto& [pasted, number] : cases)
        QTest::newRow(pasted) << QString::fromUtf8(pasted) << QString::fromUtf8(number);
}

void MainWindowTest::pastedTextMustBeANumberAsAWhole() {
    QFETCH(QString, pasted);
    QFETCH(QString, number);
    QCOMPARE(NumberInputFilter::PastedNumber(pasted).value_or(QString()), number);
}

void MainWindowTest::refusedInputShowsTheBalloonAndNoReport() {
    Start();
    auto* edit = Find<QLineEdit>(u"EditRepeatYear"_s);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, u"0"_s);
    auto* balloon = Find<BalloonHint>(u"BalloonHint1"_s);
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(), u"出错：[重现期P]数值有误，请检查！"_s);
    QCOMPARE(prompts_.balloonTargets.value(0), u"EditRepeatYear"_s);
    QVERIFY(Memo().isEmpty());

    QTest::keyClicks(edit, u"5"_s); // 05: accepted again, the balloon goes
    QVERIFY(!balloon->isVisible());
    QVERIFY(!Memo().isEmpty());
}

void MainWindowTest::settingsSurviveARestart() {
    Start();
    auto* area = Find<QLineEdit>(u"EditFlowArea"_s);
    QTest::mouseClick(Find<QRadioButton>(u"RadioButton2"_s), Qt::LeftButton);
    area->setFocus();
    area->selectAll();
    QTest::keyClicks(area, u"1200"_s);
    auto* provinces = Find<QComboBox>(u"cbb_Province"_s);
    auto* cities = Find<QComboBox>(u"cbb_City"_s);
    // The second city of the first province that has two.
    for (int i = 0; i < provinces->count() && cities->count() < 2; ++i) {
        provinces->setCurrentIndex(i);
        Q_EMIT provinces->activated(i);
    }
    QVERIFY(cities->count() > 1);
    const QString province = provinces->currentText();
    const QString city = cities->itemText(1);
    cities->setCurrentIndex(1);
    Q_EMIT cities->activated(1);
    QCOMPARE(cities->currentText(), city);
    window_->close();
    window_.reset();

    Start();
    QVERIFY(Find<QRadioButton>(u"RadioButton2"_s)->isChecked());
    QCOMPARE(Find<QLineEdit>(u"EditFlowArea"_s)->text(), u"1200"_s);
    QCOMPARE(Find<QComboBox>(u"cbb_Province"_s)->currentText(), province);
    QCOMPARE(Find<QComboBox>(u"cbb_City"_s)->currentText(), city);
    QVERIFY(Memo().contains(u"汇水面积 F = 1200m2"_s));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
