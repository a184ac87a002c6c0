#pragma once

#include "common/result.h"

#include "engine/design/all_data.h"
#include "engine/detail/detailed_calculation.h"
#include "engine/detail/segment_table.h"
#include "engine/formula/formula_object.h"
#include "storage/files/detail_data_file.h"
#include "storage/files/pipe_catalogue.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FileFolders;
class UserPrompts;

// What the results of a run depend on besides the segments, as the main window holds it: a
// change of any of them leaves every result in the grid belonging to other inputs.
struct DetailResultInputs {
    // The place, the default P, t1, the default material, 按内径计算 and the default slope.
    DetailFileSettings settings;
    std::vector<TFormulaObject> formulas; // the city's formulas as the segments evaluate them
    QString pickedItem;                   // the formula list's selected item
    std::optional<TFormulaObject> picked; // and its formula, if it has one
    bool mainFormulaFirst = false;        // 总公式优先
    // The materials' definitions: the catalogue hands out a new snapshot whenever they change.
    std::shared_ptr<const PipeSeriesSource> pipes;
};

// The inputs that differ between two, named as the window labels them ("地区", "暴雨强度公式",
// "地面集水时间t1"), in the order of the window; none when they are the same. P, t1 and the
// slope are the same when they read as the same number ("10" and "10.00").
QStringList ChangedResultInputs(const DetailResultInputs& before, const DetailResultInputs& now);

// What the segment window copies from the main window when it opens.
struct SegmentWindowDefaults {
    QStringList materials; // the items of the main window's material list
    int selectedMaterial = -1;
    QString slopeText;      // EditHengGuanPoDu: the default slope of the selected material's kind
    QString repeatYearText; // EditRepeatYear
    QString ditchWidthText; // EditGouKuan
    QString roughnessText;  // EditGouCuCaoXiShu
    // The default slope of the other kind (a pipe where the main window shows a ditch, and the
    // other way round): the detailed mode's own default.
    QString otherKindSlopeText;
};

// The main window as the detailed calculation sees it: the inputs that travel with a data file,
// the inputs of a run, the per-segment calculation and what the calculation book prints.
class DetailHost {
public:
    virtual ~DetailHost() = default;
    virtual DetailFileSettings CurrentSettings() const = 0;
    // A loaded file's settings: a province, city or material not in its list leaves the current.
    virtual void ApplySettings(const DetailFileSettings& settings) = 0;
    virtual DetailRunSettings RunSettings() const = 0;
    virtual SegmentDriver Driver() = 0;
    virtual const PipeCatalogue& Pipes() const = 0;
    // The display text of the formula that the last segment worked used.
    virtual QString FormulaText() const = 0;
    virtual SegmentWindowDefaults SegmentDefaults() const = 0;
    // What the results depend on now: by default the settings and the pipe materials.
    virtual DetailResultInputs ResultInputs() const;
    // Where the file dialogs start.
    virtual FileFolders& Folders() = 0;
    // The calculated chain as a SWMM input file with the default design storm at the first
    // segment's P; refused where the host cannot make one.
    virtual Result<QString> ChainSwmmText(const SegmentList& segments, bool allowExtrapolation) {
        (void)segments;
        (void)allowExtrapolation;
        return Error::Message(QStringLiteral("这里不能写出 SWMM 文件"));
    }
};

// The segment table of the main window without the window: the segments, the grid texts, the
// selected row, the totals, and the six buttons and the grid's context menu as operations that
// ask their questions and show their messages through the prompts.
class DetailCalcModel {
public:
    DetailCalcModel(DetailHost& host, UserPrompts& prompts,
                    std::function<QDate()> today = &QDate::currentDate);

    const SegmentList& Segments() const { return segments_; }
    // The grid rows (20 texts each) as last refreshed; an empty table has none.
    const QList<QStringList>& Rows() const { return rows_; }
    int RowCount() const { return int(rows_.size()); }
    // The selected row (0 is the first segment), -1 for none.
    int SelectedRow() const { return selected_; }
    void SelectRow(int row);
    QString TotalPipeLength() const { return totalLength_; } // edt_TotalPipeLength, m
    QString TotalArea() const { return totalArea_; }         // edt_TotalAreaNum, ha
    const TAllData& Record() const { return record_; }
    // True from a run that worked every segment until the table changes again.
    bool Calculated() const { return calculated_; }
    // Whether a row shows results of a run before the table changed at it or above it (an edit,
    // a move, an insertion or a deletion there), which no longer hold; the next run renews them.
    // Every row with results is out of date once an input they were worked from (ResultInputs)
    // has changed, as FollowInputs last saw it.
    bool RowOutOfDate(int row) const;
    bool HasOutOfDateResults() const;
    // What made the results out of date, as the notice under the grid and the refusal of a book
    // name it: "管段表" for an edit, the inputs that changed since the run; empty when none did.
    QString OutOfDateCauses() const;
    // Compares the host's inputs with those of the last run; the window calls it after every
    // event, and changed follows when the answer is new.
    void FollowInputs();
    // Whether the table holds segments that the data file last saved or loaded does not.
    bool HasUnsavedChanges() const { return !segments_.empty() && segments_ != saved_; }
    // Before the table would be lost: with unsaved changes, asks whether to save them first
    // (保存 / 不保存 / 取消). False: the table stays and whatever would lose it does not happen.
    bool SaveChangesFirst(const QString& question);

    // The segment window's confirm, by its mode. Insert places the segment before the selected
    // row (at the end without a selection); modify changes the selected row. False when there
    // is no row to modify.
    void AddSegment(const SegmentInput& input);
    void InsertSegment(const SegmentInput& input);
    bool ModifySegment(const SegmentInput& input);
    // Whether the insert menu opens the window in insert mode rather than add mode.
    bool InsertsBeforeSelection() const { return selected_ >= 0 && !segments_.empty(); }
    // The selected segment, for the segment window in modify mode; null without a selection.
    const TDetailCalcData* SelectedSegment() const;

    void DeleteSegment(); // asks first
    void MoveSegmentUp();
    void MoveSegmentDown();
    void ClearAllData(); // asks first

    // 初算 (repeat false) and 复算 (repeat true).
    void RunDetailedCalculation(bool repeat);
    // 保存: into the data file last loaded or saved without asking; a table that has none yet
    // asks for a name as 另存为 does. True when the file was written.
    bool SaveDetailedData();
    // 另存为: asks for the name, beside the current file; it becomes the current file.
    bool SaveDetailedDataAs();
    void LoadDetailedData();
    // The data file last loaded or saved; empty for a table never saved. Cleared with the table.
    const QString& DataFilePath() const { return path_; }
    void ExportCalcBook();
    // The calculated chain as a SWMM input file, asking for its name; a storm beyond its
    // formula's range only after the user agrees to the extrapolation.
    void ExportSwmm();

    // The name offered when saving: 室外详算数据YYYYMMDD.txt.
    static QString DataFileName(const QDate& day);
    static QStringList DataFileFilters();
    static QStringList BookFilters();

    // Called after every change of the rows, the selection or the totals.
    std::function<void()> changed;
    // Called when a loaded file's settings are in the host's inputs, before any message of the
    // load: the window shows the file's place and inputs behind those messages.
    std::function<void()> settingsApplied;
    // Called when the check box 按内径计算 changes: column 15 shows the other diameter.
    void RefreshRows();

private:
    void Changed();
    // The table changed from row `from` on: the results there and below no longer hold.
    void Edited(int from);
    // Whether the rows hold results of the inputs as they are; if not, says so.
    bool ResultsFollowInputs();
    // Where rows are greyed, says what made them out of date (DetailResultsOutOfDate) and
    // answers true; false when no row is.
    bool RefuseOutOfDate();
    void ShowOutOfDate(const QString& causes);

    DetailHost& host_;
    UserPrompts& prompts_;
    std::function<QDate()> today_;
    SegmentList segments_;
    QList<QStringList> rows_;
    TAllData record_;
    int selected_ = -1;
    QString totalLength_;
    QString totalArea_;
    bool calculated_ = false;
    int currentRows_ = 0; // the leading rows whose results hold for the table as it is
    std::optional<DetailResultInputs> runInputs_; // as the run that worked the rows found them
    QStringList changedInputs_;                   // since that run, as FollowInputs found them
    SegmentList saved_;                           // as the data file last saved or loaded holds it
    QString path_;                                // that file
};
