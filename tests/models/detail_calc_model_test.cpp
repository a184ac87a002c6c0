#include "detail_fixture.h"

#include "models/detail_calc_model.h"
#include "models/file_folders.h"
#include "models/segment_window_model.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The main window as a few fields, and a driver that gives every segment q = 100 L/(s·ha):
// on the pipe series 试验管 the first size, 300 mm at 3 ‰, carries these flows at 1 m/s.
class FakeHost : public DetailHost {
public:
    explicit FakeHost(const PipeCatalogue& pipes) : pipes_(pipes) {}

    DetailFileSettings settings{u"北京"_s,   u"北京"_s, u"3.00"_s, u"10.00"_s,
                                u"试验管"_s, false,     u"3.000"_s};
    DetailFileSettings applied;
    bool failSegments = false;
    FileFolders folders; // kept for the test only, unless a test gives it a settings file

    DetailFileSettings CurrentSettings() const override { return settings; }
    void ApplySettings(const DetailFileSettings& s) override { applied = s; }
    DetailRunSettings RunSettings() const override {
        return {10, settings.defaultSlopeText, settings.byInner};
    }
    SegmentDriver Driver() override {
        return [this](TAllData& r) {
            if (failSegments)
                return SegmentRunOutcome{false, u"没有找到适用的暴雨强度公式"_s};
            r.A_暴雨强度_LSha = 100;
            r.A_总雨水流量_ls = r.A_综合径流系数 * 100 * r.A_汇水面积 / 10000;
            r.A_总雨水流量_m3s = r.A_总雨水流量_ls / 1000;
            return SegmentRunOutcome{};
        };
    }
    const PipeCatalogue& Pipes() const override { return pipes_; }
    FileFolders& Folders() override { return folders; }
    QString FormulaText() const override { return u"q=2001(1+0.811lgP)/(t+8)^0.711"_s; }
    SegmentWindowDefaults SegmentDefaults() const override {
        return {{u"HDPE双壁波纹管"_s, u"钢管"_s, u"试验管"_s, u"矩形明沟"_s, u"梯形明沟"_s,
                 u"矩形暗沟"_s, u"梯形暗沟"_s},
                2,
                u"3"_s,
                u"3"_s,
                u"0.40"_s,
                u"0.013"_s,
                u"3.0"_s};
    }

private:
    const PipeCatalogue& pipes_;
};

class DetailCalcModelTest : public DetailTest {
protected:
    QStringList Numbers() const {
        QStringList numbers;
        for (const QStringList& row : table.Rows())
            numbers << row[0];
        return numbers;
    }
    QList<double> Lengths() const {
        QList<double> lengths;
        for (const TDetailCalcData& d : table.Segments())
            lengths << d.D_管段长度_m;
        return lengths;
    }
    void AddThree() {
        for (double length : {10.0, 20.0, 30.0})
            table.AddSegment(PipeInput(length, 0.5, 0.6, u"试验管"_s));
    }
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    FakeHost host{model->Pipes()};
    DetailCalcModel table{host, prompts, [] { return QDate(2024, 3, 5); }};
    QTemporaryDir dir;
};

TEST_F(DetailCalcModelTest, EditingKeepsNumbersAndSelectionInStep) {
    int changes = 0;
    table.changed = [&] { ++changes; };
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_FALSE(table.InsertsBeforeSelection()); // the insert menu adds to an empty table
    AddThree();
    EXPECT_EQ(Numbers(), (QStringList{u"1-2"_s, u"2-3"_s, u"3-4"_s}));
    EXPECT_EQ(table.SelectedRow(), 2); // the segment just added
    EXPECT_GE(changes, 3);

    table.SelectRow(1);
    table.InsertSegment(PipeInput(15, 0.5, 0.6));
    EXPECT_EQ(Lengths(), (QList<double>{10, 15, 20, 30}));
    EXPECT_EQ(Numbers().last(), u"4-5"_s);

    table.MoveSegmentDown();
    EXPECT_EQ(Lengths(), (QList<double>{10, 20, 15, 30}));
    EXPECT_EQ(table.SelectedRow(), 2);
    table.SelectRow(0);
    table.MoveSegmentUp(); // the first row stays
    table.SelectRow(3);
    table.MoveSegmentDown(); // so does the last
    EXPECT_EQ(Lengths(), (QList<double>{10, 20, 15, 30}));
    table.MoveSegmentUp();
    EXPECT_EQ(Lengths(), (QList<double>{10, 20, 30, 15}));

    SegmentInput changed = PipeInput(99, 0.5, 0.6);
    ASSERT_TRUE(table.ModifySegment(changed));
    EXPECT_EQ(table.Rows()[2][1], u"99.00"_s);
    table.SelectRow(-1);
    EXPECT_FALSE(table.ModifySegment(changed));
    table.SelectRow(7); // beyond the table: no selection
    EXPECT_EQ(table.SelectedRow(), -1);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(DetailCalcModelTest, DeleteAndClearAskFirstWithCancelKeepingTheData) {
    AddThree();
    table.RunDetailedCalculation(false);
    table.SelectRow(1);
    prompts.confirmAnswers = {false, true, false, true};

    table.DeleteSegment();
    EXPECT_EQ(table.RowCount(), 3);
    table.DeleteSegment();
    EXPECT_EQ(Lengths(), (QList<double>{10, 30}));
    EXPECT_EQ(Numbers(), (QStringList{u"1-2"_s, u"2-3"_s}));
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(prompts.messages[0].text, u"确定要删除管段“2-3”吗？"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"删除"_s);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);

    // Saved, the table is only asked about; unsaved changes get the question whether to save.
    prompts.fileAnswers = {Path(u"saved.txt"_s)};
    ASSERT_TRUE(table.SaveDetailedData());
    table.ClearAllData();
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.TotalPipeLength(), u"60.00"_s);
    table.ClearAllData();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.SelectedRow(), -1);
    EXPECT_EQ(table.TotalPipeLength(), u"0.00"_s);
    EXPECT_EQ(table.TotalArea(), u"0.0000"_s);
    EXPECT_EQ(prompts.messages.last().text, u"确定要清空所有的数据吗？"_s);
    EXPECT_EQ(prompts.messages.last().caption, u"确认"_s);

    // With nothing selected or nothing in the table there is nothing to ask about.
    const qsizetype asked = prompts.messages.size();
    table.DeleteSegment();
    EXPECT_EQ(prompts.messages.size(), asked);
}

TEST_F(DetailCalcModelTest, ExportNeedsTheResultsOfTheInputsShown) {
    table.ExportCalcBook();
    EXPECT_EQ(prompts.messages.last().text, u"没有计算结果可以输出！"_s);
    AddThree();
    table.ExportCalcBook();
    EXPECT_EQ(prompts.messages.last().text, u"请先计算，然后再输出结果！"_s);

    table.RunDetailedCalculation(false);
    EXPECT_TRUE(table.Calculated());
    EXPECT_EQ(table.TotalPipeLength(), u"60.00"_s);
    EXPECT_EQ(table.TotalArea(), u"1.5000"_s);
    EXPECT_EQ(table.Rows()[0][14], u"dn300"_s);
    table.ExportCalcBook(); // the dialog cancelled: nothing written, nothing said
    EXPECT_EQ(prompts.proposedNames,
              QStringList{QDir(QDir::homePath()).filePath(u"北京-北京 室外详算结果.xlsx"_s)});
    EXPECT_TRUE(prompts.opened.isEmpty());

    prompts.fileAnswers = {Path(u"book.xls"_s)};
    const qsizetype said = prompts.messages.size();
    table.ExportCalcBook();
    EXPECT_EQ(prompts.messages.size(), said);
    EXPECT_EQ(prompts.opened, QStringList{Path(u"book.xlsx"_s)});
    EXPECT_TRUE(QFile::exists(Path(u"book.xlsx"_s)));

    // A modified row keeps its old results until the next run: no book of mixed numbers, and
    // the refusal says the results were worked before the edit.
    table.SelectRow(0);
    table.ModifySegment(PipeInput(500, 0.5, 0.6, u"试验管"_s));
    table.ExportCalcBook();
    EXPECT_EQ(prompts.messages.last().text,
              u"管段表中的结果是修改管段表以前算的，与现在的输入不符，请重新初算或复算！"_s);
}

TEST_F(DetailCalcModelTest, StoppedAndEmptyRuns) {
    table.RunDetailedCalculation(true); // an empty table: nothing shown
    EXPECT_TRUE(prompts.messages.isEmpty());

    AddThree();
    host.failSegments = true;
    table.RunDetailedCalculation(false);
    EXPECT_FALSE(table.Calculated());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"管段\"1-2\"：没有找到适用的暴雨强度公式"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(table.TotalPipeLength(), u"60.00"_s); // the preparation was done
    // What the run worked out at the stopping segment belongs to this run: nothing is marked as
    // calculated before an edit.
    EXPECT_FALSE(table.HasOutOfDateResults());
}

TEST_F(DetailCalcModelTest, SaveAndLoadThroughTheDialogs) {
    table.SaveDetailedData();
    EXPECT_EQ(prompts.messages.last().text, u"没有数据可以保存！"_s);
    EXPECT_EQ(prompts.messages.last().caption, u"提示"_s);

    AddThree();
    table.RunDetailedCalculation(false);
    prompts.fileAnswers = {Path(u"abc.dat"_s)};
    table.SaveDetailedData();
    // The day's name, in the home folder while no folder was used yet.
    EXPECT_EQ(prompts.proposedNames,
              QStringList{QDir(QDir::homePath()).filePath(u"室外详算数据20240305.txt"_s)});
    ASSERT_TRUE(QFile::exists(Path(u"abc.txt"_s)));

    // Loading over unsaved segments asks whether to save them; Cancel keeps them and opens no
    // dialog, 不保存 goes on.
    DetailCalcModel other(host, prompts);
    other.AddSegment(PipeInput(7, 0.5, 0.6));
    prompts.messages.clear();
    prompts.saveAnswers = {SaveChoice::Cancel};
    prompts.fileAnswers = {Path(u"abc.txt"_s)};
    other.LoadDetailedData();
    EXPECT_EQ(other.RowCount(), 1);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"管段表有未保存的修改，载入数据之前要保存吗？"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"确认"_s);

    prompts.saveAnswers = {SaveChoice::Discard};
    other.LoadDetailedData();
    EXPECT_FALSE(other.HasUnsavedChanges()); // as the file holds it
    EXPECT_EQ(other.Rows(), table.Rows());   // the repeat run reproduces the grid
    EXPECT_TRUE(other.Calculated());
    EXPECT_EQ(host.applied.city, u"北京"_s);
    EXPECT_EQ(prompts.messages.last().text, u"计算数据载入成功！"_s);

    // A file of another kind is refused and the table stays as it was.
    QFile junk(Path(u"junk.txt"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("hello\r\n");
    junk.close();
    prompts.fileAnswers = {junk.fileName()};
    other.LoadDetailedData();
    EXPECT_EQ(prompts.messages.last().text, u"该文件不是室外详细计算数据文件！！"_s);
    EXPECT_EQ(other.Rows(), table.Rows());
}

// Loading repeats the calculation: a file with sizes is recalculated as it loads; one saved before
// any calculation has no sizes to keep, so its repeat stops where the first segment cannot be
// sized and says so before the load's own message. Either way the window is told of the file's
// place before any message.
TEST_F(DetailCalcModelTest, LoadingRepeatsTheCalculationAndShowsThePlaceFirst) {
    AddThree();
    table.SaveDetailedDataAs(); // no answer: cancelled
    prompts.fileAnswers = {Path(u"unsized.txt"_s)};
    ASSERT_TRUE(table.SaveDetailedDataAs());
    table.RunDetailedCalculation(false);
    prompts.fileAnswers = {Path(u"sized.txt"_s)};
    ASSERT_TRUE(table.SaveDetailedDataAs());
    const QList<QStringList> calculated = table.Rows();

    const struct {
        const char* file;
        bool calculated;
        qsizetype messages; // the repeat's refusal, then the load's own
    } cases[] = {
        {"unsized.txt", false, 2},
        {"sized.txt", true, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        DetailCalcModel other(host, prompts);
        qsizetype saidBefore = -1;
        other.settingsApplied = [&] { saidBefore = prompts.messages.size(); };
        prompts.messages.clear();
        prompts.fileAnswers = {Path(QString::fromLatin1(k.file))};
        other.LoadDetailedData();
        EXPECT_EQ(saidBefore, 0);
        ASSERT_EQ(prompts.messages.size(), k.messages);
        EXPECT_EQ(prompts.messages.last().text, u"计算数据载入成功！"_s);
        EXPECT_EQ(prompts.messages.last().icon, MessageIcon::Information);
        EXPECT_EQ(other.Calculated(), k.calculated);
        EXPECT_EQ(other.RowCount(), 3);
        EXPECT_FALSE(other.HasUnsavedChanges());
        if (k.calculated) {
            EXPECT_EQ(other.Rows(), calculated);
        } else {
            EXPECT_TRUE(other.Rows()[0][14].isEmpty()); // no size yet
            other.RunDetailedCalculation(false);        // 初算 sizes it
            EXPECT_EQ(other.Rows(), calculated);
        }
    }
}

// 保存 writes the file the table was loaded from or last saved to, without asking; 另存为 asks,
// beside it. Every dialog starts beside that file, else in the folder last used, which the
// settings file keeps for the next run.
TEST_F(DetailCalcModelTest, SavesToItsOwnFileAndStartsTheDialogsBesideIt) {
    const QString settings = Path(u"options.ini"_s);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"last"_s) && QDir(dir.path()).mkpath(u"project"_s));
    {
        FileFolders earlier(settings);
        earlier.Remember(Path(u"last/old.txt"_s));
    }
    host.folders = FileFolders(settings);
    AddThree();
    table.RunDetailedCalculation(false);

    // Never saved: 保存 asks, in the folder of the earlier run.
    prompts.fileAnswers = {Path(u"project/chain"_s)};
    ASSERT_TRUE(table.SaveDetailedData());
    EXPECT_EQ(prompts.proposedNames.last(), Path(u"last/室外详算数据20240305.txt"_s));
    const QString file = Path(u"project/chain.txt"_s);
    EXPECT_EQ(table.DataFilePath(), file);
    EXPECT_EQ(FileFolders(settings).LastFolder(), Path(u"project"_s));

    // An edit, and 保存 writes it there without a dialog.
    table.AddSegment(PipeInput(40, 0.5, 0.6, u"试验管"_s));
    EXPECT_TRUE(table.HasUnsavedChanges());
    const qsizetype asked = prompts.proposedNames.size();
    ASSERT_TRUE(table.SaveDetailedData());
    EXPECT_EQ(prompts.proposedNames.size(), asked);
    EXPECT_FALSE(table.HasUnsavedChanges());
    DetailCalcModel reader(host, prompts);
    prompts.fileAnswers = {file};
    reader.LoadDetailedData();
    EXPECT_EQ(reader.Segments().size(), 4);
    EXPECT_EQ(reader.DataFilePath(), file);

    // The dialogs of a table with a file start beside it.
    table.RunDetailedCalculation(false);
    struct Case {
        const char* what;
        std::function<void()> run;
        QString proposed; // a save dialog's proposal; empty for the open dialog
    };
    const Case cases[] = {
        {"另存为", [&] { table.SaveDetailedDataAs(); }, file},
        {"计算书", [&] { table.ExportCalcBook(); }, Path(u"project/北京-北京 室外详算结果.xlsx"_s)},
        {"载入", [&] { table.LoadDetailedData(); }, QString()},
    };
    for (const Case& c : cases) {
        prompts.fileAnswers.clear(); // cancelled
        prompts.proposedNames.clear();
        prompts.startFolders.clear();
        c.run();
        if (c.proposed.isEmpty())
            EXPECT_EQ(prompts.startFolders, QStringList{Path(u"project"_s)}) << c.what;
        else
            EXPECT_EQ(prompts.proposedNames, QStringList{c.proposed}) << c.what;
    }
    EXPECT_EQ(table.DataFilePath(), file);

    // 另存为 moves the table to the new file; 保存 then writes that one.
    prompts.fileAnswers = {Path(u"last/copy.txt"_s)};
    ASSERT_TRUE(table.SaveDetailedDataAs());
    EXPECT_EQ(table.DataFilePath(), Path(u"last/copy.txt"_s));

    // A cleared table is a new one: 保存 asks again, in the folder last used.
    prompts.confirmAnswers = {true};
    table.ClearAllData();
    EXPECT_TRUE(table.DataFilePath().isEmpty());
    table.AddSegment(PipeInput(10, 0.5, 0.6, u"试验管"_s));
    prompts.proposedNames.clear();
    EXPECT_FALSE(table.SaveDetailedData());
    EXPECT_EQ(prompts.proposedNames, QStringList{Path(u"last/室外详算数据20240305.txt"_s)});
}

// The folder a dialog starts in, for a window's file and the folder last used.
TEST(FileFoldersTest, StartsBesideTheFileElseInTheLastFolderElseAtHome) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(u"a"_s) && root.mkpath(u"b"_s));
    const QString settings = root.filePath(u"options.ini"_s);
    struct Case {
        const char* what;
        QString remembered; // a file chosen earlier; empty: none
        QString current;    // the window's file
        QString start;
    };
    const Case cases[] = {
        {"nothing yet", {}, {}, QDir::homePath()},
        {"the last folder", root.filePath(u"b/x.json"_s), {}, root.filePath(u"b"_s)},
        {"the file's folder first", root.filePath(u"b/x.json"_s), root.filePath(u"a/y.txt"_s),
         root.filePath(u"a"_s)},
        {"a file whose folder is gone", root.filePath(u"b/x.json"_s),
         root.filePath(u"gone/y.txt"_s), root.filePath(u"b"_s)},
        {"a last folder that is gone", root.filePath(u"gone/x.json"_s), {}, QDir::homePath()},
    };
    for (const Case& c : cases) {
        QFile::remove(settings);
        {
            FileFolders earlier(settings);
            earlier.Remember(c.remembered);
        }
        const FileFolders folders(settings); // as the next run reads it
        EXPECT_EQ(folders.StartFolder(c.current), c.start) << c.what;
        EXPECT_EQ(folders.ProposedPath(c.current, u"n.txt"_s), QDir(c.start).filePath(u"n.txt"_s))
            << c.what;
    }
    // An absolute name keeps its own folder.
    const FileFolders folders(settings);
    EXPECT_EQ(folders.ProposedPath({}, root.filePath(u"a/book.xlsx"_s)),
              root.filePath(u"a/book.xlsx"_s));
}

TEST_F(DetailCalcModelTest, UnsavedChangesAreOfferedForSavingBeforeTheyAreLost) {
    const QString question = u"管段表有未保存的修改，退出之前要保存吗？"_s;
    EXPECT_TRUE(table.SaveChangesFirst(question)); // an empty table: nothing to ask
    AddThree();
    EXPECT_TRUE(table.HasUnsavedChanges());

    prompts.saveAnswers = {SaveChoice::Cancel, SaveChoice::Discard};
    EXPECT_FALSE(table.SaveChangesFirst(question));
    EXPECT_TRUE(table.SaveChangesFirst(question));
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(prompts.messages[0].text, question);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Question);

    // 保存 whose dialog is cancelled keeps the table; saved, there is nothing more to ask.
    prompts.saveAnswers = {SaveChoice::Save, SaveChoice::Save};
    EXPECT_FALSE(table.SaveChangesFirst(question));
    prompts.fileAnswers = {Path(u"kept"_s)};
    EXPECT_TRUE(table.SaveChangesFirst(question));
    EXPECT_TRUE(QFile::exists(Path(u"kept.txt"_s)));
    EXPECT_FALSE(table.HasUnsavedChanges());
    const qsizetype asked = prompts.messages.size();
    EXPECT_TRUE(table.SaveChangesFirst(question));
    EXPECT_EQ(prompts.messages.size(), asked);

    // The sizes the initial calculation chooses are a change the file does not hold yet.
    table.RunDetailedCalculation(false);
    EXPECT_TRUE(table.HasUnsavedChanges());
    prompts.saveAnswers = {SaveChoice::Cancel};
    table.ClearAllData();
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(prompts.messages.last().text, u"管段表有未保存的修改，清空之前要保存吗？"_s);
    table.ClearAllData(); // 不保存: cleared without a second question
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(prompts.messages.size(), asked + 2);
    EXPECT_FALSE(table.HasUnsavedChanges());
}

TEST_F(DetailCalcModelTest, AnEditMarksTheResultsFromItsRowDown) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        QList<bool> outOfDate; // per row afterwards
    };
    // Greyed rows refuse the book and the SWMM file naming the edit; a new row without results
    // below current ones only wants a calculation.
    const QString stale =
        u"管段表中的结果是修改管段表以前算的，与现在的输入不符，请重新初算或复算！"_s;
    const Case cases[] = {
        {"modify",
         [&] {
             table.SelectRow(1);
             table.ModifySegment(PipeInput(9, 0.5, 0.6));
         },
         {false, true, true, true}},
        {"move up",
         [&] {
             table.SelectRow(2);
             table.MoveSegmentUp();
         },
         {false, true, true, true}},
        {"move down",
         [&] {
             table.SelectRow(1);
             table.MoveSegmentDown();
         },
         {false, true, true, true}},
        {"delete",
         [&] {
             table.SelectRow(2);
             table.DeleteSegment();
         },
         {false, false, true}},
        // The new row has no results to mark.
        {"insert",
         [&] {
             table.SelectRow(2);
             table.InsertSegment(PipeInput(9, 0.5, 0.6));
         },
         {false, false, false, true, true}},
        {"add",
         [&] { table.AddSegment(PipeInput(9, 0.5, 0.6)); },
         {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.ClearAllData();
        AddThree();
        table.AddSegment(PipeInput(40, 0.5, 0.6, u"试验管"_s));
        table.RunDetailedCalculation(false);
        ASSERT_FALSE(table.HasOutOfDateResults());
        c.edit();
        QList<bool> marks;
        for (int row = 0; row < table.RowCount(); ++row)
            marks << table.RowOutOfDate(row);
        EXPECT_EQ(marks, c.outOfDate);
        EXPECT_EQ(table.HasOutOfDateResults(), c.outOfDate.contains(true));
        const bool greyed = c.outOfDate.contains(true);
        table.ExportCalcBook();
        EXPECT_EQ(prompts.messages.last().text, greyed ? stale : u"请先计算，然后再输出结果！"_s);
        table.ExportSwmm();
        EXPECT_EQ(prompts.messages.last().text,
                  greyed ? stale : u"请先计算，然后再写出 SWMM 文件！"_s);
        table.RunDetailedCalculation(false);
        EXPECT_FALSE(table.HasOutOfDateResults());
    }
}

struct RowsCase {
    const char* name;
    QString material;
    SegmentWindowMode mode;
    QList<SegmentWindowRow> rows;
    QString slopeLabel;
};

class SegmentWindowRowsTest : public DetailTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(SegmentWindowRowsTest, RowsFollowMaterialAndMode) {
    const RowsCase& c = GetParam();
    FakeHost host(model->Pipes());
    SegmentWindowDefaults defaults = host.SegmentDefaults();
    defaults.selectedMaterial = int(defaults.materials.indexOf(c.material));
    SegmentWindowModel window(prompts);
    if (c.mode == SegmentWindowMode::Modify) {
        TDetailCalcData d;
        d.D_管道材质 = c.material;
        window.OpenForModify(d, defaults, model->Pipes());
    } else {
        window.Open(c.mode, defaults, model->Pipes());
    }
    EXPECT_EQ(window.VisibleRows(), c.rows);
    EXPECT_EQ(window.slopeLabel, c.slopeLabel);
    EXPECT_EQ(window.cbb_Pipe.SelectedText(), c.material);
}

using R = SegmentWindowRow;
INSTANTIATE_TEST_SUITE_P(Rows, SegmentWindowRowsTest,
                         ::testing::Values(RowsCase{"PipeAdd",
                                                    u"试验管"_s,
                                                    SegmentWindowMode::Add,
                                                    {R::Slope, R::AddedFlow},
                                                    u"管道坡度:"_s},
                                           RowsCase{"PipeModify",
                                                    u"钢管"_s,
                                                    SegmentWindowMode::Modify,
                                                    {R::Diameter, R::Slope, R::AddedFlow},
                                                    u"管道坡度:"_s},
                                           RowsCase{
                                               "RectangularInsert",
                                               u"矩形明沟"_s,
                                               SegmentWindowMode::Insert,
                                               {R::Width, R::Roughness, R::Slope, R::AddedFlow},
                                               u"明沟坡度"_s},
                                           RowsCase{"TrapezoidModify",
                                                    u"梯形暗沟"_s,
                                                    SegmentWindowMode::Modify,
                                                    {R::Depth, R::Width, R::SideSlope, R::Roughness,
                                                     R::Slope, R::AddedFlow},
                                                    u"明沟坡度"_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailTest, SegmentWindowReadsUnitsAndRefusesBadFields) {
    FakeHost host(model->Pipes());
    SegmentWindowModel window(prompts);
    window.Open(SegmentWindowMode::Add, host.SegmentDefaults(), model->Pipes());
    EXPECT_EQ(window.caption, u"添加数据"_s);
    EXPECT_EQ(window.buttonCaption, u"添加"_s);
    EXPECT_EQ(window.cbb_Diameter.items, (QStringList{u"dn300"_s, u"dn600"_s, u"dn1000"_s}));

    window.edt_PipeLength.text = u"0.5"_s;
    window.cbb_PipeLengthUnit.Select(1); // km
    window.edt_JingLiuXiShu.text = u"0.650"_s;
    std::optional<SegmentInput> in = window.btn_AddClick();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->length_m, 500);
    EXPECT_DOUBLE_EQ(in->area_ha, 0.1); // 1000 m²
    EXPECT_EQ(in->slope_permille, 3);
    EXPECT_FALSE(in->size); // a new pipe gets its size from the initial calculation
    EXPECT_EQ(window.edt_JingLiuXiShu.text, u"0.65"_s);

    const struct {
        EditState SegmentWindowModel::*edit;
        QString control;
        QString message;
    } refusals[] = {
        {&SegmentWindowModel::edt_WaterArea, u"edt_WaterArea"_s,
         u"出错：[汇水面积]数值有误，请检查！"_s},
        {&SegmentWindowModel::edt_ZhuanFlow, u"edt_ZhuanFlow"_s,
         u"出错：[附加流量]数值有误，请检查！"_s},
        {&SegmentWindowModel::edt_RepeatYear, u"edt_RepeatYear"_s,
         u"出错：[重现期]数值有误，请检查！"_s},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.control.toStdString());
        const QString kept = (window.*r.edit).text;
        (window.*r.edit).text = u"."_s;
        EXPECT_FALSE(window.btn_AddClick());
        EXPECT_EQ(prompts.balloonTargets.last(), r.control);
        EXPECT_EQ(prompts.balloons.last(), r.message);
        (window.*r.edit).text = kept;
    }
}

// A number outside the range the data file and the network take for its quantity gets the
// field's balloon with the range, in the units the file holds; 1e308 once reached the grid.
TEST_F(DetailTest, SegmentWindowRefusesNumbersOutsideTheirRanges) {
    FakeHost host(model->Pipes());
    SegmentWindowModel window(prompts);
    const struct {
        QString material;
        EditState SegmentWindowModel::*edit;
        QString text;
        QString control;
        QString message;
    } cases[] = {
        {u"试验管"_s, &SegmentWindowModel::edt_PipeLength, u"1e308"_s, u"edt_PipeLength"_s,
         u"出错：[管段长度]数值有误，应在 0.01～100000 m 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_PipeLength, u"-50"_s, u"edt_PipeLength"_s,
         u"出错：[管段长度]数值有误，应在 0.01～100000 m 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_WaterArea, u"1e308"_s, u"edt_WaterArea"_s,
         u"出错：[汇水面积]数值有误，应在 0～100000 ha 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_JingLiuXiShu, u"1.5"_s, u"edt_JingLiuXiShu"_s,
         u"出错：[径流系数]数值有误，应在 0.01～1 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_ZhuanFlow, u"-200"_s, u"edt_ZhuanFlow"_s,
         u"出错：[附加流量]数值有误，应在 0～1000000 L/s 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_ZhuanFlow, u"-1e308"_s, u"edt_ZhuanFlow"_s,
         u"出错：[附加流量]数值有误，应在 0～1000000 L/s 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_HengGuanPoDu, u"-3"_s, u"edt_HengGuanPoDu"_s,
         u"出错：[管段坡度]数值有误，应在 0.01～1000 ‰ 之间，请检查！"_s},
        {u"试验管"_s, &SegmentWindowModel::edt_RepeatYear, u"1e308"_s, u"edt_RepeatYear"_s,
         u"出错：[重现期]数值有误，应在 0.1～1000 年之间，请检查！"_s},
        {u"梯形明沟"_s, &SegmentWindowModel::EditGouKuan, u"1e308"_s, u"EditGouKuan"_s,
         u"出错：[明沟底宽]数值有误，应在 0.01～100 m 之间，请检查！"_s},
        {u"梯形明沟"_s, &SegmentWindowModel::EditBianPoXiShu, u"-1"_s, u"EditBianPoXiShu"_s,
         u"出错：[边坡系数]数值有误，应在 0～100 之间，请检查！"_s},
        {u"梯形明沟"_s, &SegmentWindowModel::EditGouCuCaoXiShu, u"5"_s, u"EditGouCuCaoXiShu"_s,
         u"出错：[粗糙系数]数值有误，应在 0.001～1 之间，请检查！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        window.Open(SegmentWindowMode::Add, host.SegmentDefaults(), model->Pipes());
        window.cbb_Pipe.Select(int(window.cbb_Pipe.items.indexOf(c.material)));
        window.cbb_PipeChange();
        window.edt_PipeLength.text = u"50"_s;
        window.edt_JingLiuXiShu.text = u"0.65"_s;
        window.EditBianPoXiShu.text = u"1"_s;
        ASSERT_TRUE(window.btn_AddClick());
        (window.*c.edit).text = c.text;
        EXPECT_FALSE(window.btn_AddClick());
        EXPECT_EQ(prompts.balloonTargets.last(), c.control);
        EXPECT_EQ(prompts.balloons.last(), c.message);
    }
    // 100 km in kilometres is within the range, 100.001 km beyond it.
    window.Open(SegmentWindowMode::Add, host.SegmentDefaults(), model->Pipes());
    window.edt_PipeLength.text = u"100"_s;
    window.cbb_PipeLengthUnit.Select(1);
    window.edt_JingLiuXiShu.text = u"0.65"_s;
    EXPECT_TRUE(window.btn_AddClick());
    window.edt_PipeLength.text = u"100.001"_s;
    EXPECT_FALSE(window.btn_AddClick());
    EXPECT_EQ(prompts.balloonTargets.last(), u"edt_PipeLength"_s);
}

TEST_F(DetailTest, ANewSegmentStartsFromTheSlopeOfItsOwnKind) {
    FakeHost host(model->Pipes());
    SegmentWindowDefaults defaults = host.SegmentDefaults();
    defaults.slopeText = u"5"_s; // the main window's default slope, for its pipe
    SegmentWindowModel window(prompts);
    const auto choose = [&](const QString& material) {
        window.cbb_Pipe.Select(int(window.cbb_Pipe.items.indexOf(material)));
        window.cbb_PipeChange();
    };
    window.Open(SegmentWindowMode::Add, defaults, model->Pipes());
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"5"_s);
    choose(u"矩形明沟"_s);
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"3.0"_s);
    window.edt_HengGuanPoDu.text = u"2"_s;
    ASSERT_TRUE(window.btn_AddClick());
    choose(u"梯形明沟"_s); // another ditch keeps the slope typed for ditches
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"2"_s);
    choose(u"试验管"_s); // the window stays open after adding: the pipe after the ditch
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"5"_s);
    const std::optional<SegmentInput> pipe = window.btn_AddClick();
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->slope_permille, 5);

    // A main window whose default material is a ditch gives the ditches its slope.
    defaults.selectedMaterial = int(defaults.materials.indexOf(u"梯形暗沟"_s));
    window.Open(SegmentWindowMode::Insert, defaults, model->Pipes());
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"5"_s);
    choose(u"钢管"_s);
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"3.0"_s);

    // A segment being modified keeps its own slope when its material changes kind.
    SegmentList list;
    list.AddSegment(DitchInput(40, 0.3, u"矩形明沟"_s, 0.6)); // at 2 ‰
    window.OpenForModify(list[0], defaults, model->Pipes());
    choose(u"试验管"_s);
    EXPECT_EQ(window.edt_HengGuanPoDu.text, u"2"_s);
}

TEST_F(DetailTest, ModifyingStoresUntouchedValuesUnchanged) {
    FakeHost host(model->Pipes());
    SegmentList list;
    SegmentInput steel = PipeInput(123.456789, 0.123456789, 0.61, u"钢管"_s, 2.5);
    steel.size = SegmentInput::PipeSize{88.9, 80.9};
    list.AddSegment(DitchInput(50, 0.3, u"梯形明沟"_s, 0.45, 1.5));
    list.AddSegment(steel);
    list.ModifySegment(1, steel);
    list[0].D_沟深度_m = 0.3333;

    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        SegmentWindowModel window(prompts);
        window.OpenForModify(list[i], host.SegmentDefaults(), model->Pipes());
        EXPECT_EQ(window.caption, u"修改数据"_s);
        const std::optional<SegmentInput> in = window.btn_AddClick();
        ASSERT_TRUE(in);
        SegmentList copy = list;
        copy.ModifySegment(i, *in);
        EXPECT_EQ(copy[i].D_管段长度_m, list[i].D_管段长度_m);
        EXPECT_NEAR(copy[i].D_本段汇水面积_ha, list[i].D_本段汇水面积_ha, 1e-15);
        EXPECT_EQ(copy[i].D_管道材质, list[i].D_管道材质);
        EXPECT_EQ(copy[i].D_管径mm, list[i].D_管径mm); // D88.9 keeps its point
        EXPECT_EQ(copy[i].D_内径mm, list[i].D_内径mm);
        EXPECT_EQ(copy[i].D_沟深度_m, list[i].D_沟深度_m);
        EXPECT_EQ(copy[i].D_沟边坡系数, list[i].D_沟边坡系数);
        EXPECT_EQ(copy[i].D_坡度千分之, list[i].D_坡度千分之);
    }
}

} // namespace
