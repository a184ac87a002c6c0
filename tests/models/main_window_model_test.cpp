/*
 * Takes MainWindowModel through whole program runs on a temporary folder: FormCreate,
 * CompleteStartUp, user actions on the controls and FormDestroy. Settings and user formulas pass
 * from one run to the next through GBK files in that folder, while the formula database is
 * supplied by a callback returning a path. The tests check which saved choices come back, what
 * happens to those that no longer fit, and what the user is told when a start fails. A derived
 * fixture swaps in a database with automatic cities, where the order of restoring matters.
 */
#include "models/main_window_model.h"

#include "common/build_config.h"
#include "common/ini_file.h"
#include "common/text_metric.h"
#include "support/qstring_print.h"
#include "support/recorded_prompts.h"
#include "support/test_formula_db.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

void FillDatabase(TestFormulaDb& t) {
    t.AddStorm(101, u"北京"_s, u"北京"_s, 4369, u"2001"_s, u"0.811"_s, u""_s, u"8"_s, u"0.711"_s,
               u"一"_s, u""_s, 1);
    // The second formula of 北京 gives the restart tests an index 1 to save and restore; 合肥 has a
    // single formula, so index 1 does not exist there.
    t.AddStorm(102, u"北京"_s, u"北京"_s, 4369, u"591"_s, u"0.893"_s, u""_s, u"1.859"_s, u"0.436"_s,
               u"二"_s, u""_s, 2);
    t.AddStorm(103, u"北京"_s, u"密云"_s, 4369, u"1602"_s, u"1.037"_s, u""_s, u"11.593"_s,
               u"0.681"_s, u"三"_s, u""_s, 1);
    t.AddStorm(201, u"安徽"_s, u"合肥"_s, 4369, u"3600"_s, u"0.76"_s, u""_s, u"14"_s, u"0.84"_s,
               u"四"_s, u""_s, 1);
    // The order counts: PVC-U排水管 is fourth, at index 3, where the tests expect the default
    // material of a first run.
    const QStringList names = {u"管一"_s, u"管二"_s, u"管三"_s, u"PVC-U排水管"_s, u"管五"_s};
    for (const QString& name : names)
        t.AddPipe(name, u"塑料管"_s, u"75|110|160|200"_s, u"70|103|152|190"_s, u"dn"_s, 0.01);
    t.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
    t.AddVerticalPipe(u"塑料管"_s, u"160"_s, u"dn"_s, 35.5);
}

// The folder lives as long as one test, so several calls of Run see each other's files just as
// successive program runs would, while separate tests share nothing.
class MainWindowModelTest : public ::testing::Test {
protected:
    MainWindowModelTest() {
        FillDatabase(db);
        // Opened after the rows are in, because Run copies the file found at its path.
        db.Open();
        QDir().mkpath(dir.filePath(u"bin"_s));
        locations = ResolveFileLocations(dir.filePath(u"bin"_s), dir.filePath(u"config"_s),
                                         dir.filePath(u"data"_s));
    }

    // One run of the program: creation, start-up, and (when stop) destruction.
    std::unique_ptr<MainWindowModel> Run(bool stop = false) {
        FormulaDbSource source;
        source.passPhrase = TestFormulaDb::kPassPhrase;
        // Each run gets its own numbered copy because the model deletes its database file on
        // FormDestroy, and QFile::copy refuses to overwrite an existing one. The path is read
        // through the pointer at call time, so a test can switch databases before Run.
        source.writeToFile = [this](QString*) {
            const QString copy = dir.filePath(u"storm-copy-%1.db"_s.arg(++copies));
            QFile::copy(database->path(), copy);
            return copy;
        };
        auto model = std::make_unique<MainWindowModel>(locations, source, prompts, metric);
        model->FormCreate();
        // Taken between the two calls, since the boxes are to stay disabled until start-up has
        // filled them.
        boxesEnabledBeforeStart =
            model->Controls().cbb_Province.enabled || model->Controls().cbb_City.enabled;
        started = model->CompleteStartUp();
        if (stop)
            model->FormDestroy();
        return model;
    }

    // Opening with WriteOnly truncates, so each call replaces the earlier settings completely. The
    // file is closed when f leaves scope, which puts the text on disk before a following Run reads
    // it.
    void WriteOptions(const QString& lines) {
        QFile f(locations.OptionsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToGbk(lines));
    }

    // Declared first and so destroyed last, after the other members of the fixture.
    QTemporaryDir dir;
    TestFormulaDb db;
    TestFormulaDb* database = &db; // the database the runs start with
    FileLocations locations;
    RecordedPrompts prompts;
    TerminalTextMetric metric;
    int copies = 0;
    bool started = false;
    // Starts as true so that a check for disabled boxes fails unless Run has really recorded the
    // state.
    bool boxesEnabledBeforeStart = true;
};

TEST_F(MainWindowModelTest, FirstRunShowsTheDefaults) {
    auto model = Run();
    ASSERT_TRUE(started);
    const MainWindowControls& c = model->Controls();
    EXPECT_EQ(model->Caption(), u"澜衡雨强通Ver"_s + QLatin1String(BuildConfig::kProgramVersion));
    EXPECT_FALSE(boxesEnabledBeforeStart);
    EXPECT_TRUE(model->Controls().cbb_Province.enabled);
    EXPECT_TRUE(model->Controls().cbb_City.enabled);
    EXPECT_EQ(c.CalcMode(), 1);
    EXPECT_TRUE(c.menu_ShowAreaDefineChecked);
    EXPECT_FALSE(c.chk_ShowMainFOnly.checked);
    EXPECT_TRUE(c.chk_CalcByInner.checked);
    EXPECT_EQ(c.EditGouKuan.text, u"0.40"_s);
    EXPECT_EQ(c.EditGouCuCaoXiShu.text, u"0.013"_s);
    EXPECT_EQ(c.cbb_Pipe.SelectedText(), u"PVC-U排水管"_s); // the roof modes take the fourth
    // Mode 1 is applied at start-up, so its defaults stand, not the texts of the window design.
    EXPECT_EQ(c.EditRunoffCoefficient.text, u"1.00"_s);
    EXPECT_EQ(c.EditFlowK.text, u"1.0"_s);
    EXPECT_EQ(c.EditHengGuanPoDu.text, u"10.0"_s);
    EXPECT_EQ(c.cbb_Province.SelectedText(), u"安徽"_s);
    EXPECT_EQ(c.cbb_City.SelectedText(), u"合肥"_s);
    EXPECT_EQ(c.ComboBoxFormulaInCity.itemIndex, 0);
    // Start-up ends with a calculation for the restored or default choice, so the memo is already
    // filled without any action by the user.
    EXPECT_TRUE(c.Memo_Result.startsWith(u"计算过程：\r\n"_s));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(MainWindowModelTest, LastInputsSurviveARestart) {
    {
        auto model = Run();
        MainWindowControls& c = model->Controls();
        c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(u"北京"_s)));
        // Province and city need their handlers, as each rebuilds the list below it: the cities of
        // 北京 are not in the box before this call.
        model->Choice().cbb_ProvinceChange();
        c.cbb_City.Select(int(c.cbb_City.items.indexOf(u"北京"_s)));
        model->Choice().cbb_CityChange();
        // From here on the controls are set without calling any handler, so saving has to read the
        // controls themselves at FormDestroy.
        c.ComboBoxFormulaInCity.Select(1);
        c.EditRepeatYear.text = u"3"_s;
        c.EditFlowArea.text = u"1200"_s;
        c.chk_CalcByInner.checked = false;
        c.cbb_Pipe.Select(2);
        c.menu_ShowAreaDefineChecked = false;
        model->FormDestroy();
        // The model removes the database copy it was given when it closes.
        EXPECT_FALSE(QFileInfo::exists(model->FormulaDbFile()));
    }
    auto model = Run();
    const MainWindowControls& c = model->Controls();
    EXPECT_EQ(c.cbb_Province.SelectedText(), u"北京"_s);
    EXPECT_EQ(c.cbb_City.SelectedText(), u"北京"_s);
    EXPECT_EQ(c.ComboBoxFormulaInCity.itemIndex, 1);
    EXPECT_EQ(c.EditRepeatYear.text, u"3"_s);
    EXPECT_EQ(c.EditFlowArea.text, u"1200"_s);
    EXPECT_FALSE(c.chk_CalcByInner.checked);
    EXPECT_EQ(c.cbb_Pipe.itemIndex, 2);
    EXPECT_FALSE(c.menu_ShowAreaDefineChecked);
    // The restored period must also reach the calculation; a value put back in the edit box alone
    // would leave the memo at the default.
    EXPECT_TRUE(c.Memo_Result.contains(u"重现期 P = 3年"_s));
}

TEST_F(MainWindowModelTest, SelectionsThatNoLongerExistFallBack) {
    struct Case {
        const char* name;
        QString options;
        QString province, city;
        int formulaIndex;
        int pipeIndex;
    };
    // A lost province or city falls back to the first in its list, and the saved formula index is
    // then dropped: 北京 has an index 1, yet 0 is expected when 延庆 is gone. An index too large for a
    // place that still exists gives -1 instead, no selection, for formulas and materials alike.
    // Index 3 is the default material.
    const Case cases[] = {
        {"province gone", u"[LASTDATA]\r\n省=西藏\r\n市=北京\r\n公式编号=1\r\n"_s, u"安徽"_s,
         u"合肥"_s, 0, 3},
        {"city gone", u"[LASTDATA]\r\n省=北京\r\n市=延庆\r\n公式编号=1\r\n"_s, u"北京"_s, u"北京"_s,
         0, 3},
        {"formula beyond the list", u"[LASTDATA]\r\n省=北京\r\n市=北京\r\n公式编号=5\r\n"_s,
         u"北京"_s, u"北京"_s, -1, 3},
        {"material beyond the list", u"[LASTDATA]\r\n管材序号=7\r\n"_s, u"安徽"_s, u"合肥"_s, 0,
         -1},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so no case starts with the settings of the one before.
        WriteOptions(c.options);
        auto model = Run();
        const MainWindowControls& controls = model->Controls();
        EXPECT_EQ(controls.cbb_Province.SelectedText(), c.province) << c.name;
        EXPECT_EQ(controls.cbb_City.SelectedText(), c.city) << c.name;
        EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, c.formulaIndex) << c.name;
        EXPECT_EQ(controls.cbb_Pipe.itemIndex, c.pipeIndex) << c.name;
        if (c.formulaIndex < 0) { // nothing to evaluate: the memo stays empty
            EXPECT_TRUE(controls.Memo_Result.isEmpty()) << c.name;
        }
    }
}

TEST_F(MainWindowModelTest, TypedProvinceSearchSavesAnEmptyProvince) {
    auto model = Run();
    MainWindowControls& c = model->Controls();
    // Text without a chosen item, as after typing in the box: the search text bj must not be saved
    // as a province name.
    c.cbb_Province.itemIndex = -1;
    c.cbb_Province.text = u"bj"_s;
    model->Choice().cbb_ProvinceChange();
    model->FormDestroy();
    const IniFile ini = IniFile::Load(locations.OptionsFile);
    // An empty value and a missing key read alike with an empty default; this check and the
    // default x below tell them apart.
    EXPECT_TRUE(ini.HasKey(u"LASTDATA"_s, u"省"_s));
    EXPECT_EQ(ini.ReadString(u"LASTDATA"_s, u"省"_s, u"x"_s), u""_s);
}

// The formula in use goes with the city's formulas, also when no calculation follows to set a
// new one (a refused input, a city typed but not chosen): 修改 and 删除 must never reach it.
TEST_F(MainWindowModelTest, TheFormulaInUseGoesWithTheCitysFormulas) {
    const std::function<void(MainWindowModel&)> cityChanges[] = {
        [](MainWindowModel& m) { // the next calculation is refused
            MainWindowControls& c = m.Controls();
            // A return period of 0 is refused, so the change to 北京 loads new formulas without a
            // calculation that could replace the pointer.
            c.EditRepeatYear.text = u"0"_s;
            c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(u"北京"_s)));
            m.Choice().cbb_ProvinceChange();
        },
        [](MainWindowModel& m) { // the city's set ends empty: every formula hidden
            // 201 is the sole formula of 合肥, the city chosen at start-up; running the city handler
            // again then builds an empty set.
            m.Choice().UserFormulaLines() = {u"0|201"_s};
            m.Choice().cbb_CityChange();
        },
    };
    for (const auto& change : cityChanges) {
        auto model = Run();
        // Start-up must have set a formula first, or the null check after the change would prove
        // nothing.
        ASSERT_NE(model->Calculation().CurrentFormula, nullptr);
        change(*model);
        EXPECT_EQ(model->Calculation().CurrentFormula, nullptr);
    }
}

TEST_F(MainWindowModelTest, AUsersFormulaOfAnAutomaticCityIsUsedWithTheMainFormulaOption) {
    TestFormulaDb automatic;
    // The same rows as in the fixture's database, which its constructor has already opened, plus
    // the automatic city 上海 added before this one is opened.
    FillDatabase(automatic);
    automatic.AddStorm(301, u"上海"_s, u"上海"_s, 4369, u"1600"_s, u"0.85"_s, u""_s, u"7"_s,
                       u"0.7"_s, u"总公式"_s, u""_s, 1);
    automatic.AddAutoCity(1, u"上海"_s, u"上海"_s, 2);
    automatic.Open();
    // Run copies whatever this points to, so it has to be set before the run starts.
    database = &automatic;
    QFile file(locations.UserFormulaFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToGbk(u"50001|上海|上海|4369|2417|0.79||7|0.7655\r\n"_s));
    // Closed explicitly because the file object is still alive during Run and its buffered text
    // must be on disk by then.
    file.close();

    auto model = Run();
    MainWindowControls& c = model->Controls();
    c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(u"上海"_s)));
    model->Choice().cbb_ProvinceChange();
    c.chk_ShowMainFOnly.checked = true;
    model->Choice().chk_ShowMainFOnlyClick();
    // Found by title: with the option on, 总公式 is first and the user's formula keeps its number
    // 公式二.
    const int mine = int(c.ComboBoxFormulaInCity.items.indexOf(u"公式二 自定义"_s));
    ASSERT_GE(mine, 0) << c.ComboBoxFormulaInCity.items.join(u'/').toStdString();
    c.ComboBoxFormulaInCity.Select(mine);
    model->Choice().ComboBoxFormulaInCityChange();
    // The two formulas differ in their first coefficient, 2417 against 1600, so the memo shows
    // which one was calculated and not merely which one was selected.
    EXPECT_TRUE(c.Memo_Result.contains(u"2417"_s)) << c.Memo_Result.toStdString();
    EXPECT_FALSE(c.Memo_Result.contains(u"1600"_s));
    ASSERT_NE(model->Calculation().CurrentFormula, nullptr);
    EXPECT_EQ(model->Calculation().CurrentFormula->id, u"50001"_s);
}

TEST_F(MainWindowModelTest, UnusableDatabaseEndsTheStart) {
    // An empty path with no reason given leads to the general message about damaged program files.
    // The model is built directly here because Run supplies a source that works.
    FormulaDbSource missing{[](QString*) { return QString(); }, TestFormulaDb::kPassPhrase};
    MainWindowModel model(locations, missing, prompts, metric);
    model.FormCreate();
    EXPECT_FALSE(model.CompleteStartUp());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"程序文件损坏，请重新下载新程序文件！"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"信息"_s);

    // The path is valid but the pass phrase is not, so the failure comes from opening the database
    // and is reported with the caption 错误.
    FormulaDbSource wrongKey{[this](QString*) { return db.path(); }, u"wrong"_s};
    MainWindowModel locked(locations, wrongKey, prompts, metric);
    locked.FormCreate();
    EXPECT_FALSE(locked.CompleteStartUp());
    // Both models report to the same prompts, so the second message follows the first at index 1.
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(prompts.messages[1].text, u"出错：数据库文件已加密或不是数据库文件（file is encrypted or is not a database）"_s);
    EXPECT_EQ(prompts.messages[1].caption, u"错误"_s);
}

// A start that cannot even write its database copy says why, instead of blaming the program's
// files; a user formula file that cannot be read is named and the database's lists still load.
TEST_F(MainWindowModelTest, StartUpFailuresSayWhatFailed) {
    FormulaDbSource full{
        [](QString* error) {
            *error = u"无法在临时文件夹 /tmp 中写出公式数据库：No space left on device"_s;
            return QString();
        },
        TestFormulaDb::kPassPhrase};
    MainWindowModel model(locations, full, prompts, metric);
    model.FormCreate();
    EXPECT_FALSE(model.CompleteStartUp());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text,
              u"出错：无法在临时文件夹 /tmp 中写出公式数据库：No space left on device"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);

    // A fresh recorder, so that index 0 below is the first message of the next start.
    prompts = RecordedPrompts();
    ASSERT_TRUE(QDir().mkpath(locations.UserFormulaFile)); // a folder where the file belongs
    auto started = Run();
    // The local variable started holds the model and hides the member of that name, which tells
    // whether start-up succeeded.
    EXPECT_TRUE(this->started);
    EXPECT_FALSE(started->Controls().cbb_Province.items.isEmpty());
    EXPECT_FALSE(started->Controls().cbb_City.items.isEmpty());
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.messages[0].text.startsWith(u"无法读取自定义公式文件 "_s))
        << prompts.messages[0].text.toStdString();
}

TEST_F(MainWindowModelTest, MalformedUserLinesAreNamedOnceAndTheRestLoads) {
    {
        QFile f(locations.UserFormulaFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToGbk(u"// mine\r\n50001|湖北|黄石|4369|2417|0.79||7|0.7655\r\n"
                      u"50002|湖北|武汉|4369\r\nabc|湖北|武汉|4369|1|0||1|1\r\n"_s));
    }
    auto model = Run();
    // Both bad lines are gathered in one message instead of one prompt each.
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].text.contains(u"第3行"_s));
    EXPECT_TRUE(prompts.messages[0].text.contains(u"第4行"_s));
    EXPECT_TRUE(model->Choice().ProvinceCatalogue().Contains(u"湖北"_s));
}

// A start-up that never finished its restore must not write half-built lists over the settings.
TEST_F(MainWindowModelTest, AnUnfinishedStartUpLeavesTheSettingsAlone) {
    // Differs from what a fresh start would show, 安徽, 合肥 and the fourth material, so writing the
    // lists as they stand would change the file.
    const QString saved = u"[LASTDATA]\r\n省=北京\r\n市=密云\r\n管材序号=2\r\n"_s;
    struct Case {
        const char* name;
        FormulaDbSource source;
        bool restore;
    };
    // The first two starts fail at the database. The third has a usable copy but is told not to
    // restore, so success in opening the database is not enough to allow saving.
    const Case cases[] = {
        {"database missing",
         {[](QString*) { return QString(); }, TestFormulaDb::kPassPhrase},
         true},
        {"wrong pass phrase", {[this](QString*) { return db.path(); }, u"wrong"_s}, true},
        {"started without restoring",
         {[this](QString*) {
              const QString copy = dir.filePath(u"plain-copy.db"_s);
              QFile::copy(db.path(), copy);
              return copy;
          },
          TestFormulaDb::kPassPhrase},
         false},
    };
    for (const Case& c : cases) {
        WriteOptions(saved);
        MainWindowModel model(locations, c.source, prompts, metric);
        model.FormCreate();
        model.CompleteStartUp(c.restore);
        // This is where a completed run saves its settings; here it must leave the file as it was.
        model.FormDestroy();
        QFile f(locations.OptionsFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        // Compared byte for byte, so even rewriting the same values in another order or layout
        // would fail.
        EXPECT_EQ(f.readAll(), ToGbk(saved)) << c.name;
    }
}

// Cities whose formula is chosen by P and t: 合肥 (the first city) has no general formula,
// 苏州 has one formula per return period.
class RestoreOrderTest : public MainWindowModelTest {
protected:
    RestoreOrderTest() {
        // The title 甲 contains no 总公式, so the main formula option cannot hold for this city, which
        // is also the one a start shows before anything is restored.
        auto_.AddStorm(401, u"安徽"_s, u"合肥"_s, 4369, u"3600"_s, u"0.76"_s, u""_s, u"14"_s,
                       u"0.84"_s, u"甲"_s, u"P>=1"_s, 1);
        auto_.AddAutoCity(1, u"安徽"_s, u"合肥"_s, 1);
        const char16_t* periods[] = {u"2", u"5", u"10"};
        for (int i = 0; i < 3; ++i)
            auto_.AddStorm(500 + i, u"江苏"_s, u"苏州"_s, 4369, u"2887"_s, u"0.79"_s, u""_s,
                           u"18"_s, u"0.7"_s, u"P="_s + QString::fromUtf16(periods[i]),
                           u"P="_s + QString::fromUtf16(periods[i]), i);
        auto_.AddAutoCity(2, u"江苏"_s, u"苏州"_s, 4);
        auto_.AddStorm(601, u"北京"_s, u"北京"_s, 4369, u"2001"_s, u"0.811"_s, u""_s, u"8"_s,
                       u"0.711"_s, u"一"_s, u""_s, 1);
        auto_.AddStorm(602, u"北京"_s, u"北京"_s, 4369, u"591"_s, u"0.893"_s, u""_s, u"1.859"_s,
                       u"0.436"_s, u"二"_s, u""_s, 2);
        // Eight materials put 管八 at index 7, a position the shorter list of the base fixture's
        // database does not offer in mode 1.
        const QStringList names = {u"管一"_s, u"管二"_s, u"管三"_s, u"管四"_s,
                                   u"管五"_s, u"管六"_s, u"管七"_s, u"管八"_s};
        for (const QString& name : names)
            auto_.AddPipe(name, u"塑料管"_s, u"75|110|160|200|300|400|500"_s,
                          u"70|103|152|190|290|390|490"_s, u"dn"_s, 0.01);
        auto_.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
        auto_.Open();
        // Redirects Run in the derived tests; the base constructor had set up its own database
        // before this body ran.
        database = &auto_;
    }

    // Looks just for the warning about a missing general formula; other messages do not count.
    bool WarnedAboutMainFormula() const {
        for (const RecordedPrompts::Message& m : prompts.messages)
            if (m.text.contains(u"总公式"_s))
                return true;
        return false;
    }

    TestFormulaDb auto_;
};

TEST_F(RestoreOrderTest, EverySavedValueComesBackWithoutAWarning) {
    struct Case {
        const char* name;
        QString options;
        std::function<void(const MainWindowControls&)> check;
    };
    // Each case breaks if values are restored in an unsuitable order. Applying the saved tick
    // while 合肥 is still shown, for instance, would untick it and warn, although the saved city 北京
    // can keep it.
    const Case cases[] = {
        {"main formula first, first city without one",
         u"[LASTDATA]\r\n只显示总公式=1\r\n省=北京\r\n市=北京\r\n公式编号=1\r\n"_s,
         [](const MainWindowControls& c) {
             EXPECT_TRUE(c.chk_ShowMainFOnly.checked);
             EXPECT_EQ(c.cbb_City.SelectedText(), u"北京"_s);
             EXPECT_EQ(c.ComboBoxFormulaInCity.itemIndex, 1);
         }},
        {"return period of a per-period city",
         u"[LASTDATA]\r\n省=江苏\r\n市=苏州\r\n重现期=10\r\n计算类型序号=3\r\n"_s,
         [](const MainWindowControls& c) {
             EXPECT_EQ(c.CalcMode(), 3);
             // The edit box and the list must both show 10: choosing 苏州 starts at its first
             // period, and switching the mode brings a default of its own, so the saved period has
             // to win over both.
             EXPECT_EQ(c.EditRepeatYear.text, u"10"_s);
             EXPECT_EQ(c.ComboBoxRepeatYear.SelectedText(), u"10"_s);
         }},
        {"material by name after the list grew",
         u"[LASTDATA]\r\n管材序号=0\r\n管材名称=矩形明沟\r\n计算类型序号=3\r\n"_s,
         [](const MainWindowControls& c) {
             // Position 0 is 管一, but the name says 矩形明沟: when both are saved, the name decides.
             EXPECT_EQ(c.cbb_Pipe.SelectedText(), u"矩形明沟"_s);
             EXPECT_TRUE(c.EditGouKuan.visible);
         }},
        {"material by position from an older file", u"[LASTDATA]\r\n管材序号=2\r\n"_s,
         [](const MainWindowControls& c) { EXPECT_EQ(c.cbb_Pipe.SelectedText(), u"管三"_s); }},
        {"a tick the saved city cannot keep is dropped quietly",
         u"[LASTDATA]\r\n只显示总公式=1\r\n省=安徽\r\n市=合肥\r\n"_s,
         [](const MainWindowControls& c) { EXPECT_FALSE(c.chk_ShowMainFOnly.checked); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all rounds, so a warning from one case would otherwise be
        // blamed on the next.
        prompts.messages.clear();
        WriteOptions(c.options);
        auto model = Run();
        c.check(model->Controls());
        EXPECT_FALSE(WarnedAboutMainFormula());
    }
}

TEST_F(RestoreOrderTest, TheMaterialIsSavedByName) {
    WriteOptions(u"[LASTDATA]\r\n计算类型序号=3\r\n"_s);
    // Run with stop set has already called FormDestroy, so the settings file is complete when it
    // is loaded below.
    auto model = Run(true);
    const IniFile ini = IniFile::Load(locations.OptionsFile);
    EXPECT_EQ(ini.ReadString(u"LASTDATA"_s, u"管材名称"_s, QString()), u"管八"_s);
    // The position is still written beside the name, counted from 0: 管八 is the eighth entry.
    EXPECT_EQ(ini.ReadInteger(u"LASTDATA"_s, u"管材序号"_s, -1), 7);
}

TEST_F(RestoreOrderTest, AModeSwitchKeepsTheReturnPeriodListInStep) {
    auto model = Run();
    MainWindowControls& c = model->Controls();
    c.cbb_Province.Select(int(c.cbb_Province.items.indexOf(u"江苏"_s)));
    model->Choice().cbb_ProvinceChange();
    ASSERT_TRUE(c.ComboBoxRepeatYear.visible);
    c.ComboBoxRepeatYear.Select(2); // 10
    // Set by hand because Select runs no handler here, and both boxes have to agree before the
    // first switch.
    c.EditRepeatYear.text = u"10"_s;
    // Mode 3's default 3 is not offered, mode 1's 5 is.
    const std::pair<int, QString> switches[] = {{3, u"10"_s}, {1, u"5"_s}, {4, u"5"_s}};
    // Starting from 10, mode 3 would set 3, which 苏州 does not offer, so 10 stays. Mode 1 sets 5 in
    // both boxes, and mode 4 leaves that 5 alone.
    for (const auto& [mode, expected] : switches) {
        model->ModeButtonClick(mode);
        EXPECT_EQ(c.EditRepeatYear.text, expected) << mode;
        EXPECT_EQ(c.ComboBoxRepeatYear.SelectedText(), expected) << mode;
    }
    model->ModeButtonClick(1);
    // The calculation has to use the same period as the two boxes show.
    EXPECT_TRUE(c.Memo_Result.contains(u"重现期 P = 5年"_s));
}

} // namespace
