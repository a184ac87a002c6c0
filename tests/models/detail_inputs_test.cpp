#include "models/add_modify_formula_model.h"
#include "models/detail_calc_model.h"
#include "models/main_window_detail_host.h"
#include "models/main_window_model.h"

#include "common/text_codec.h"
#include "common/text_metric.h"
#include "support/qstring_print.h"
#include "support/recorded_prompts.h"
#include "support/test_formula_db.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// 南京 as its two formula areas: 江南 with two formulas of its own, 江北 with one that gives
// more; and 北京 beside them.
void FillDatabase(TestFormulaDb& t) {
    t.AddStorm(101, u"江苏"_s, u"南京[江南]"_s, 4369, u"2989.3"_s, u"0.671"_s, u""_s, u"13.3"_s,
               u"0.8"_s, u"一"_s, u""_s, 1);
    t.AddStorm(102, u"江苏"_s, u"南京[江南]"_s, 4369, u"2500"_s, u"0.7"_s, u""_s, u"10"_s,
               u"0.75"_s, u"二"_s, u""_s, 2);
    t.AddStorm(103, u"江苏"_s, u"南京[江北]"_s, 4369, u"3200"_s, u"0.69"_s, u""_s, u"13"_s,
               u"0.8"_s, u"三"_s, u""_s, 1);
    t.AddStorm(201, u"北京"_s, u"北京"_s, 4369, u"2001"_s, u"0.811"_s, u""_s, u"8"_s, u"0.711"_s,
               u"四"_s, u""_s, 1);
    for (const QString& name : {u"HDPE双壁波纹管"_s, u"钢筋混凝土管"_s})
        t.AddPipe(name, u"塑料管"_s, u"300|400|500|600|800|1000"_s, u"290|390|490|590|790|990"_s,
                  u"DN"_s, 0.011);
}

// The main window's inputs of the detailed mode against its segment table: whatever a run read
// besides the segments leaves the rows out of date when it changes, and a book or a SWMM file
// is not written from them until the table is calculated again.
class DetailInputsTest : public ::testing::Test {
protected:
    DetailInputsTest() {
        FillDatabase(db);
        db.Open();
        QDir().mkpath(dir.filePath(u"bin"_s));
        locations = ResolveFileLocations(dir.filePath(u"bin"_s), dir.filePath(u"config"_s),
                                         dir.filePath(u"data"_s));
    }

    void Start() {
        // Each start as the first: no custom pipes, no user formulas of an earlier case.
        QFile::remove(locations.CustomPipeFile);
        QFile::remove(locations.UserFormulaFile);
        FormulaDbSource source;
        source.passPhrase = TestFormulaDb::kPassPhrase;
        source.writeToFile = [this](QString*) {
            const QString copy = dir.filePath(u"storm-copy-%1.db"_s.arg(++copies));
            QFile::copy(db.path(), copy);
            return copy;
        };
        main = std::make_unique<MainWindowModel>(locations, source, prompts, metric);
        main->FormCreate();
        ASSERT_TRUE(main->CompleteStartUp(false));
        main->ModeButtonClick(4);
        Choose(u"江苏"_s, u"南京[江南]"_s);
        host = std::make_unique<MainWindowDetailHost>(*main, prompts);
        table = std::make_unique<DetailCalcModel>(*host, prompts);
        for (double length : {40.0, 60.0}) {
            SegmentInput in;
            in.length_m = length;
            in.area_ha = 1.5;
            in.returnPeriod_y = 3;
            in.runoff = 0.6;
            in.material = u"HDPE双壁波纹管"_s;
            table->AddSegment(in);
        }
    }

    MainWindowControls& c() { return main->Controls(); }

    void Choose(const QString& province, const QString& city) {
        c().cbb_Province.Select(int(c().cbb_Province.items.indexOf(province)));
        main->Choice().cbb_ProvinceChange();
        c().cbb_City.Select(int(c().cbb_City.items.indexOf(city)));
        main->Choice().cbb_CityChange();
    }

    // The intensity column of the rows, L/(s·ha).
    QStringList Intensities() const {
        QStringList q;
        for (const QStringList& row : table->Rows())
            q << row[7];
        return q;
    }

    QList<bool> Marks() const {
        QList<bool> marks;
        for (int row = 0; row < table->RowCount(); ++row)
            marks << table->RowOutOfDate(row);
        return marks;
    }

    // 输出结果 to book.xlsx: whether it was written, and what was said.
    bool ExportBook(QString* said) {
        const QString path = dir.filePath(u"book.xlsx"_s);
        QFile::remove(path);
        prompts.fileAnswers = {path};
        const qsizetype before = prompts.messages.size();
        table->ExportCalcBook();
        prompts.fileAnswers.clear();
        *said = prompts.messages.size() > before ? prompts.messages.last().text : QString();
        return QFile::exists(path);
    }

    QTemporaryDir dir;
    TestFormulaDb db;
    FileLocations locations;
    RecordedPrompts prompts;
    TerminalTextMetric metric;
    int copies = 0;
    std::unique_ptr<MainWindowModel> main;
    std::unique_ptr<MainWindowDetailHost> host;
    std::unique_ptr<DetailCalcModel> table;
};

TEST_F(DetailInputsTest, EveryInputOfTheRowsMarksThemOutOfDateAndStopsTheBook) {
    struct Case {
        const char* what;
        std::function<void()> change; // as the window's event would make it
        QString causes;               // as the notice and the refusal name them; empty: none
    };
    const Case cases[] = {
        {"the other area of the city", [&] { Choose(u"江苏"_s, u"南京[江北]"_s); }, u"地区"_s},
        {"another province", [&] { Choose(u"北京"_s, u"北京"_s); }, u"地区"_s},
        {"another formula of the city",
         [&] {
             c().ComboBoxFormulaInCity.Select(1);
             main->Choice().ComboBoxFormulaInCityChange();
         },
         u"暴雨强度公式"_s},
        {"总公式优先",
         [&] {
             c().chk_ShowMainFOnly.checked = true;
             main->Choice().chk_ShowMainFOnlyClick();
         },
         u"总公式优先"_s},
        {"the default P",
         [&] {
             c().EditRepeatYear.text = u"5"_s;
             main->Calculation().MyCalcFuncMain();
         },
         u"重现期P"_s},
        {"t1",
         [&] {
             c().EditStormTime.text = u"12"_s;
             main->Calculation().MyCalcFuncMain();
         },
         u"地面集水时间t1"_s},
        {"the default material",
         [&] {
             const QString other = c().cbb_Pipe.SelectedText() == u"钢筋混凝土管"_s
                                       ? u"HDPE双壁波纹管"_s
                                       : u"钢筋混凝土管"_s;
             c().cbb_Pipe.Select(int(c().cbb_Pipe.items.indexOf(other)));
             main->Calculation().cbb_PipeChange();
         },
         u"默认管材"_s},
        {"the default slope",
         [&] {
             c().EditHengGuanPoDu.text = u"4"_s;
             main->Calculation().MyCalcFuncMain();
         },
         u"默认坡度"_s},
        {"按内径计算",
         [&] {
             c().chk_CalcByInner.checked = !c().chk_CalcByInner.checked;
             main->Calculation().cbb_PipeChange();
         },
         u"按内径计算"_s},
        {"the definition of a material",
         [&] {
             QFile file(locations.CustomPipeFile);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Inner diameters as large as the nominal ones.
             file.write(ToGbk(u"[HDPE双壁波纹管]\r\nDiamter=300|400|500|600|800|1000\r\n"
                              u"InnerDiamter=300|400|500|600|800|1000\r\nPrefix=DN\r\n"
                              u"PipeType=塑料管\r\nCrudeRadio=0.011\r\n"_s));
             file.close();
             main->ReloadPipeMaterials();
         },
         u"管材参数"_s},
        // 添加到自定义公式 from the fit: saving it chooses its city.
        {"a fitted formula added for the other area",
         [&] {
             AddModifyFormulaModel editor(c(), main->Choice(), main->UserFormulas(), prompts);
             ASSERT_TRUE(editor.AddFilledIn(0, u"3100"_s, u"0.7"_s, u"12"_s, u"0.79"_s, u"拟合"_s));
             editor.EditProvince.text = u"江苏"_s;
             editor.EditCity.text = u"南京[江北]"_s;
             ASSERT_TRUE(editor.ButtonOKClick());
             ASSERT_EQ(c().cbb_City.SelectedText(), u"南京[江北]"_s);
         },
         u"地区"_s},
        // Choosing what was chosen builds the same formulas again: nothing to recalculate.
        {"the same city chosen again", [&] { Choose(u"江苏"_s, u"南京[江南]"_s); }, QString()},
        {"a calculation of the main window", [&] { main->Calculation().MyCalcFuncMain(); },
         QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        prompts = RecordedPrompts();
        Start();
        table->RunDetailedCalculation(false);
        ASSERT_TRUE(table->Calculated());
        ASSERT_TRUE(prompts.messages.isEmpty()) << prompts.messages.value(0).text.toStdString();
        table->FollowInputs();
        ASSERT_FALSE(table->HasOutOfDateResults());
        const QStringList before = Intensities();

        int changes = 0;
        table->changed = [&] { ++changes; };
        k.change();
        table->FollowInputs(); // as the window does after every event
        const bool stale = !k.causes.isEmpty();
        EXPECT_EQ(Marks(), QList<bool>(2, stale));
        EXPECT_EQ(table->HasOutOfDateResults(), stale);
        EXPECT_EQ(table->OutOfDateCauses(), k.causes);
        EXPECT_EQ(changes, stale ? 1 : 0); // the grid is told once, to grey its rows
        table->changed = nullptr;

        QString said;
        if (stale) {
            EXPECT_FALSE(ExportBook(&said));
            EXPECT_EQ(said,
                      u"管段表中的结果是修改%1以前算的，与现在的输入不符，请重新初算或复算！"_s.arg(
                          k.causes));
            // Nor a SWMM file of the old sizes under the storm of the new place.
            prompts.fileAnswers = {dir.filePath(u"chain.inp"_s)};
            table->ExportSwmm();
            prompts.fileAnswers.clear();
            ASSERT_FALSE(prompts.messages.isEmpty());
            EXPECT_EQ(prompts.messages.last().text, said);
            EXPECT_FALSE(QFile::exists(dir.filePath(u"chain.inp"_s)));
        }
        // Calculated again, the rows are the inputs' own and the book is written.
        table->RunDetailedCalculation(false);
        EXPECT_FALSE(table->HasOutOfDateResults());
        EXPECT_TRUE(ExportBook(&said)) << said.toStdString();
        if (std::string_view(k.what) == "the other area of the city") {
            EXPECT_NE(Intensities(), before); // 江北's formula gives more
            EXPECT_GT(Intensities()[0].toDouble(), before[0].toDouble());
        }
    }
}

// The number inputs are compared as the calculation reads them: typing "10" where the run read
// "10.00" is the same t1, and the rows are the inputs' own again.
TEST_F(DetailInputsTest, NumberInputsCompareByTheirValueNotTheirText) {
    const struct {
        const char* what;
        std::function<QString&()> field;
        QString run;      // as the run read it
        QString other;    // another value: out of date
        QStringList same; // the run's value written otherwise: current again
        QString cause;
    } cases[] = {
        {"t1",
         [&]() -> QString& { return c().EditStormTime.text; },
         u"10.00"_s,
         u"15"_s,
         {u"10"_s, u" 10.0 "_s, u"1e1"_s},
         u"地面集水时间t1"_s},
        {"P",
         [&]() -> QString& { return c().EditRepeatYear.text; },
         u"3.00"_s,
         u"5"_s,
         {u"3"_s, u"3."_s},
         u"重现期P"_s},
        {"the default slope",
         [&]() -> QString& { return c().EditHengGuanPoDu.text; },
         u"3.000"_s,
         u"4"_s,
         {u"3"_s, u"3.0"_s},
         u"默认坡度"_s},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        prompts = RecordedPrompts();
        Start();
        k.field() = k.run;
        table->RunDetailedCalculation(false);
        ASSERT_TRUE(table->Calculated());
        ASSERT_TRUE(prompts.messages.isEmpty()) << prompts.messages.value(0).text.toStdString();

        k.field() = k.other;
        table->FollowInputs();
        EXPECT_EQ(Marks(), QList<bool>(2, true));
        EXPECT_EQ(table->OutOfDateCauses(), k.cause);
        for (const QString& same : k.same) {
            SCOPED_TRACE(same.toStdString());
            k.field() = same;
            table->FollowInputs();
            EXPECT_EQ(Marks(), QList<bool>(2, false));
            EXPECT_TRUE(table->OutOfDateCauses().isEmpty());
            QString said;
            EXPECT_TRUE(ExportBook(&said)) << said.toStdString();
        }
        // Text that is no number is no value of the run's.
        k.field() = u"abc"_s;
        table->FollowInputs();
        EXPECT_EQ(table->OutOfDateCauses(), k.cause);
    }
}

// The manual's example opened in 室外详算: its sizes are repeated with no error box, and the
// only message is the load's.
TEST_F(DetailInputsTest, TheManualsExampleLoadsWithoutAnError) {
    Start();
    prompts.messages.clear();
    prompts.saveAnswers = {SaveChoice::Discard}; // the two segments of Start
    prompts.fileAnswers = {QString::fromUtf8(RAINDESK_DETAIL_EXAMPLE)};
    table->LoadDetailedData();
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_EQ(prompts.messages.last().text, u"计算数据载入成功！"_s);
    for (const auto& message : prompts.messages)
        EXPECT_NE(message.icon, MessageIcon::Error) << message.text.toStdString();
    EXPECT_TRUE(table->Calculated());
    ASSERT_EQ(table->RowCount(), 3);
    EXPECT_EQ(table->Rows()[0][14], u"DN400"_s);
    EXPECT_EQ(table->Rows()[2][14], u"DN500"_s);
    EXPECT_EQ(c().EditStormTime.text, u"10.00"_s);
}

// An edit and a changed input together are both named; an edit alone keeps its notice.
TEST_F(DetailInputsTest, TheNoticeNamesAnEditAndAChangedInputTogether) {
    Start();
    table->RunDetailedCalculation(false);
    table->SelectRow(1);
    SegmentInput in;
    in.length_m = 70;
    in.area_ha = 1.5;
    in.returnPeriod_y = 3;
    in.runoff = 0.6;
    in.material = u"HDPE双壁波纹管"_s;
    ASSERT_TRUE(table->ModifySegment(in));
    EXPECT_EQ(Marks(), (QList<bool>{false, true}));
    EXPECT_EQ(table->OutOfDateCauses(), u"管段表"_s);
    const QString t1 = c().EditStormTime.text;
    c().EditStormTime.text = u"15"_s;
    table->FollowInputs();
    EXPECT_EQ(Marks(), (QList<bool>{true, true}));
    EXPECT_EQ(table->OutOfDateCauses(), u"管段表、地面集水时间t1"_s);
    // The window's t1 back as it was: only the edit is left.
    c().EditStormTime.text = t1;
    table->FollowInputs();
    EXPECT_EQ(table->OutOfDateCauses(), u"管段表"_s);
}

} // namespace
