#include "models/detail_calc_model.h"

#include "storage/files/swmm_file.h"

#include "common/error.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "models/file_folders.h"
#include "storage/books/calc_book.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString kInitialTotal = u"0.00"_s;
const QString kTableEdited = u"管段表"_s;

// A number field as the calculation reads it: "10" and "10.00" are the same t1. Text that is no
// number is compared as typed, blanks aside, as the calculation would refuse either.
bool SameNumber(const QString& a, const QString& b) {
    const std::optional<double> x = ParseNumber(a);
    const std::optional<double> y = ParseNumber(b);
    if (x || y)
        return x && y && *x == *y;
    return a.trimmed() == b.trimmed();
}
} // namespace

QStringList ChangedResultInputs(const DetailResultInputs& before, const DetailResultInputs& now) {
    const DetailFileSettings& a = before.settings;
    const DetailFileSettings& b = now.settings;
    // Another place has other formulas: the place names the change.
    const bool place = a.province != b.province || a.city != b.city;
    const struct {
        bool changed;
        QString name;
    } inputs[] = {
        {place, u"地区"_s},
        {!place && (before.formulas != now.formulas || before.pickedItem != now.pickedItem ||
                    before.picked != now.picked),
         u"暴雨强度公式"_s},
        {before.mainFormulaFirst != now.mainFormulaFirst, u"总公式优先"_s},
        {!SameNumber(a.repeatYearText, b.repeatYearText), u"重现期P"_s},
        {!SameNumber(a.t1Text, b.t1Text), u"地面集水时间t1"_s},
        {a.defaultMaterial != b.defaultMaterial, u"默认管材"_s},
        {!SameNumber(a.defaultSlopeText, b.defaultSlopeText), u"默认坡度"_s},
        {a.byInner != b.byInner, u"按内径计算"_s},
        {before.pipes != now.pipes, u"管材参数"_s},
    };
    QStringList names;
    for (const auto& input : inputs)
        if (input.changed)
            names << input.name;
    return names;
}

DetailResultInputs DetailHost::ResultInputs() const {
    DetailResultInputs inputs;
    inputs.settings = CurrentSettings();
    try {
        inputs.pipes = Pipes().Current();
    } catch (const RainError&) {
        // A database that cannot answer now leaves no materials to compare: out of date.
    }
    return inputs;
}

DetailCalcModel::DetailCalcModel(DetailHost& host, UserPrompts& prompts,
                                 std::function<QDate()> today)
    : host_(host), prompts_(prompts), today_(std::move(today)), totalLength_(kInitialTotal),
      totalArea_(kInitialTotal) {}

void DetailCalcModel::Changed() {
    if (changed)
        changed();
}

void DetailCalcModel::RefreshRows() {
    rows_ = RefreshSegmentRows(segments_, host_.RunSettings().byInner);
    // Deleting the last row leaves the selection one past the end, so it moves to the new last
    // row. For an emptied table RowCount() - 1 is -1, which is the value for no selection.
    if (selected_ >= RowCount())
        selected_ = RowCount() - 1;
    Changed();
}

// Any edit of the table makes the results shown beside it stale until the next full run; the
// rows above the edit keep theirs, which depend only on what flows into them.
void DetailCalcModel::Edited(int from) {
    calculated_ = false;
    // The mark only goes down here: with 6 current rows, an edit at row 2 gives 2, and a later
    // edit at row 4 keeps 2, because rows 2 and 3 are still stale. A negative row counts as 0.
    currentRows_ = qMin(currentRows_, qMax(from, 0));
    RefreshRows();
}

bool DetailCalcModel::RowOutOfDate(int row) const {
    // A row that never had results has nothing to mark.
    return (row >= currentRows_ || !changedInputs_.isEmpty()) && row >= 0 && row < RowCount() &&
           !rows_[row].value(5).trimmed().isEmpty();
}

bool DetailCalcModel::HasOutOfDateResults() const {
    for (int row = 0; row < RowCount(); ++row)
        if (RowOutOfDate(row))
            return true;
    return false;
}

QString DetailCalcModel::OutOfDateCauses() const {
    QStringList causes;
    for (int row = currentRows_; row < RowCount(); ++row)
        if (!rows_[row].value(5).trimmed().isEmpty()) {
            causes << kTableEdited;
            break;
        }
    if (HasOutOfDateResults())
        causes << changedInputs_;
    return causes.join(u"、"_s);
}

void DetailCalcModel::FollowInputs() {
    const QStringList now =
        runInputs_ ? ChangedResultInputs(*runInputs_, host_.ResultInputs()) : QStringList();
    if (now == changedInputs_)
        return;
    changedInputs_ = now;
    Changed();
}

bool DetailCalcModel::SaveChangesFirst(const QString& question) {
    if (!HasUnsavedChanges())
        return true;
    switch (prompts_.AskToSave(question, u"确认"_s)) {
    case SaveChoice::Save:
        // A cancelled file dialog or a failed write returns false as well, so the table is not
        // lost when saving did not happen.
        return SaveDetailedData();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        return false;
    }
    return false;
}

void DetailCalcModel::SelectRow(int row) {
    const int wanted = row >= 0 && row < RowCount() ? row : -1;
    // Selecting the row already selected does not call the callback, so a view that answers the
    // callback by setting the selection again does not loop.
    if (wanted == selected_)
        return;
    selected_ = wanted;
    Changed();
}

const TDetailCalcData* DetailCalcModel::SelectedSegment() const {
    // The pointer leads into the table itself, so fetch it again after an edit instead of keeping
    // it.
    return selected_ >= 0 && selected_ < segments_.size() ? &segments_[selected_] : nullptr;
}

void DetailCalcModel::AddSegment(const SegmentInput& input) {
    selected_ = segments_.AddSegment(input);
    Edited(selected_);
}

void DetailCalcModel::InsertSegment(const SegmentInput& input) {
    if (!InsertsBeforeSelection()) {
        AddSegment(input);
        return;
    }
    // The selection index stays, so it now names the inserted segment. With row 2 selected, the
    // new segment becomes row 2, the old one row 3, and rows 0 and 1 keep their results.
    segments_.InsertSegment(selected_, input);
    Edited(selected_);
}

bool DetailCalcModel::ModifySegment(const SegmentInput& input) {
    // A negative return means that nothing was modified, so the results stay valid and the caller
    // learns that there was no row.
    if (segments_.ModifySegment(selected_, input) < 0)
        return false;
    Edited(selected_);
    return true;
}

void DetailCalcModel::DeleteSegment() {
    if (!SelectedSegment())
        return;
    const QString question = u"确定要删除管段“"_s + SegmentNumber(selected_) + u"”吗？"_s;
    if (!prompts_.ConfirmDiscard(question, u"删除"_s, MessageIcon::Warning))
        return;
    // The index stays and so selects the segment that moves up into the gap; RefreshRows corrects
    // it when the last row was deleted.
    segments_.DeleteSegment(selected_);
    Edited(selected_);
}

void DetailCalcModel::MoveSegmentUp() {
    if (!SelectedSegment() || !segments_.MoveSegmentUp(selected_))
        return;
    --selected_;
    Edited(selected_);
}

void DetailCalcModel::MoveSegmentDown() {
    if (!SelectedSegment() || !segments_.MoveSegmentDown(selected_))
        return;
    ++selected_;
    // Staleness starts at the upper of the two exchanged rows: moving row 2 down selects row 3,
    // but the results from row 2 on no longer hold.
    Edited(selected_ - 1);
}

void DetailCalcModel::ClearAllData() {
    // Unsaved changes get the question whether to save them, which also asks for the clearing.
    if (HasUnsavedChanges()) {
        if (!SaveChangesFirst(u"管段表有未保存的修改，清空之前要保存吗？"_s))
            return;
    } else if (!prompts_.ConfirmDiscard(u"确定要清空所有的数据吗？"_s, u"确认"_s,
                                        MessageIcon::Warning)) {
        return;
    }
    segments_.Clear();
    saved_.Clear();
    path_.clear();
    selected_ = -1;
    totalLength_ = u"0.00"_s;
    totalArea_ = u"0.0000"_s;
    Edited(0);
}

void DetailCalcModel::RunDetailedCalculation(bool repeat) {
    // The segments' checks keep the calculation within what it can do; should it still throw,
    // the message names the calculation that stopped, and the grid stays as it was.
    try {
        if (segments_.empty())
            return;
        record_.A_是复算 = repeat;
        DetailResultInputs inputs = host_.ResultInputs();
        const DetailRunResult result = ::RunDetailedCalculation(
            segments_, record_, host_.RunSettings(), host_.Driver(), *host_.Pipes().Current());
        if (!result.totalLength_m.isEmpty()) {
            totalLength_ = result.totalLength_m;
            totalArea_ = result.totalArea_ha;
        }
        calculated_ = result.status == DetailRunResult::Status::Done;
        // The rows this run worked hold the results of the inputs as they are now; an error outside
        // the segment checks leaves the rows, and what they were worked from, as they were.
        if (result.status != DetailRunResult::Status::Error) {
            runInputs_ = std::move(inputs);
            changedInputs_.clear();
        }
        if (calculated_)
            currentRows_ = segments_.size();
        else if (result.status == DetailRunResult::Status::SegmentStopped)
            // The stopping segment shows what this run worked out for it; only the rows below it
            // can hold results of an earlier table.
            currentRows_ = qMax(result.stoppedAt + 1, 0);
        // An error outside the segment checks leaves the grid as it was; a stop shows what was
        // worked up to the stopping segment.
        if (result.status != DetailRunResult::Status::Error)
            RefreshRows();
        else
            Changed();
        if (result.status == DetailRunResult::Status::SegmentStopped ||
            result.status == DetailRunResult::Status::Error)
            prompts_.ShowMessage(result.message, u"错误"_s, MessageIcon::Error);
    } catch (const RainError& e) {
        calculated_ = false;
        Changed();
        prompts_.ShowMessage(
            Error::Of(ErrorCode::DetailCalculationFault, QString(), {e.message()}).Text(),
            u"错误"_s, MessageIcon::Error);
    }
}

bool DetailCalcModel::ResultsFollowInputs() {
    FollowInputs(); // as the inputs are now, whatever the window last showed
    if (changedInputs_.isEmpty())
        return true;
    ShowOutOfDate(changedInputs_.join(u"、"_s));
    return false;
}

bool DetailCalcModel::RefuseOutOfDate() {
    FollowInputs();
    // Greyed rows were worked before an edit or a change of the inputs: the refusal says which,
    // as the notice under the grid does, rather than asking for a first calculation.
    if (!HasOutOfDateResults())
        return false;
    ShowOutOfDate(OutOfDateCauses());
    return true;
}

void DetailCalcModel::ShowOutOfDate(const QString& causes) {
    prompts_.ShowMessage(Error::Of(ErrorCode::DetailResultsOutOfDate, QString(), {causes}).Text(),
                         u"提示"_s, MessageIcon::Information);
}

QString DetailCalcModel::DataFileName(const QDate& day) {
    return u"室外详算数据"_s + day.toString(u"yyyyMMdd"_s) + u".txt"_s;
}

QStringList DetailCalcModel::DataFileFilters() {
    return {u"文本文件（*.txt）(*.txt)"_s, u"所有文件（*.*）(*)"_s};
}

QStringList DetailCalcModel::BookFilters() {
    return {u"EXCEL表格文件（*.xlsx）(*.xlsx)"_s, u"所有文件（*.*）(*)"_s};
}

bool DetailCalcModel::SaveDetailedData() {
    if (path_.isEmpty())
        return SaveDetailedDataAs();
    if (segments_.empty()) {
        prompts_.ShowMessage(u"没有数据可以保存！"_s, u"提示"_s, MessageIcon::Information);
        return false;
    }
    if (const auto error = ::SaveDetailedData(path_, {host_.CurrentSettings(), segments_})) {
        prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
        return false;
    }
    saved_ = segments_;
    Changed();
    return true;
}

bool DetailCalcModel::SaveDetailedDataAs() {
    if (segments_.empty()) {
        prompts_.ShowMessage(u"没有数据可以保存！"_s, u"提示"_s, MessageIcon::Information);
        return false;
    }
    // The current file's own name beside it; a table never saved gets the day's name.
    const QString name = path_.isEmpty() ? DataFileName(today_()) : QFileInfo(path_).fileName();
    FileFolders& folders = host_.Folders();
    const QString chosen =
        prompts_.ChooseSaveFile(u"保存数据"_s, folders.ProposedPath(path_, name), DataFileFilters())
            .trimmed();
    if (chosen.isEmpty())
        return false;
    folders.Remember(chosen);
    const QString path = WithExtension(chosen, u".txt"_s);
    if (const auto error = ::SaveDetailedData(path, {host_.CurrentSettings(), segments_})) {
        prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
        return false;
    }
    saved_ = segments_;
    path_ = path;
    Changed();
    return true;
}

void DetailCalcModel::LoadDetailedData() {
    if (!SaveChangesFirst(u"管段表有未保存的修改，载入数据之前要保存吗？"_s))
        return;
    FileFolders& folders = host_.Folders();
    const QString path =
        prompts_.ChooseOpenFile(u"载入数据"_s, DataFileFilters(), folders.StartFolder(path_))
            .trimmed();
    if (path.isEmpty())
        return;
    folders.Remember(path);
    if (!QFileInfo(path).isFile())
        return;
    DetailFile file;
    if (const auto error = ::LoadDetailedData(path, file)) {
        prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
        return;
    }
    host_.ApplySettings(file.settings);
    // The window shows the file's place and inputs before any message of the run below.
    if (settingsApplied)
        settingsApplied();
    segments_ = std::move(file.segments);
    selected_ = segments_.empty() ? -1 : 0;
    calculated_ = false;
    currentRows_ = 0;
    path_ = path;
    RefreshRows();
    RunDetailedCalculation(true);
    // What the file holds, with the results its repeat run gives: nothing to save yet.
    saved_ = segments_;
    Changed();
    prompts_.ShowMessage(u"计算数据载入成功！"_s, u"提示"_s, MessageIcon::Information);
}

void DetailCalcModel::ExportSwmm() {
    if (rows_.isEmpty() || !calculated_ || rows_.last().value(5).trimmed().isEmpty()) {
        if (!RefuseOutOfDate())
            prompts_.ShowMessage(u"请先计算，然后再写出 SWMM 文件！"_s, u"提示"_s,
                                 MessageIcon::Information);
        return;
    }
    if (!ResultsFollowInputs())
        return;
    Result<QString> text = host_.ChainSwmmText(segments_, false);
    if (!text && text.error().code == ErrorCode::StormOutsideFormulaRange) {
        if (!prompts_.Confirm(text.error().Text() + u"\n\n仍按外推生成设计降雨并写出文件吗？"_s,
                              u"SWMM 模型"_s))
            return;
        text = host_.ChainSwmmText(segments_, true);
    }
    if (!text) {
        prompts_.ShowMessage(text.error().Text(), u"错误"_s, MessageIcon::Error);
        return;
    }
    const DetailFileSettings settings = host_.CurrentSettings();
    FileFolders& folders = host_.Folders();
    const QString chosen =
        prompts_
            .ChooseSaveFile(u"保存 SWMM 输入文件"_s,
                            folders.ProposedPath(path_, settings.province + u'-' + settings.city +
                                                            u" 管段链.inp"_s),
                            {u"SWMM 输入文件 (*.inp)"_s})
            .trimmed();
    if (chosen.isEmpty())
        return;
    folders.Remember(chosen);
    if (const Status written = WriteSwmmFile(WithExtension(chosen, u".inp"_s), *text); !written)
        prompts_.ShowMessage(written.error().Text(), u"错误"_s, MessageIcon::Error);
}

void DetailCalcModel::ExportCalcBook() {
    if (rows_.isEmpty()) {
        prompts_.ShowMessage(u"没有计算结果可以输出！"_s, u"提示"_s, MessageIcon::Information);
        return;
    }
    // A book must show the results of the inputs it lists: after an edit or a stopped run
    // some rows would carry the results of other inputs.
    if (!calculated_ || rows_.last().value(5).trimmed().isEmpty()) {
        if (!RefuseOutOfDate())
            prompts_.ShowMessage(u"请先计算，然后再输出结果！"_s, u"提示"_s,
                                 MessageIcon::Information);
        return;
    }
    // Nor the results of other inputs than the window shows: the book would print the place
    // and formula of now over the numbers of another.
    if (!ResultsFollowInputs())
        return;
    const DetailFileSettings settings = host_.CurrentSettings();
    FileFolders& folders = host_.Folders();
    const QString chosen =
        prompts_
            .ChooseSaveFile(
                u"导出计算书"_s,
                folders.ProposedPath(path_, CalcBookFileName(settings.province, settings.city)),
                BookFilters())
            .trimmed();
    if (chosen.isEmpty())
        return;
    folders.Remember(chosen);
    const QString target = WithExtension(chosen, u".xlsx"_s);
    CalcBookInputs book;
    book.rows = rows_;
    book.segments = segments_;
    book.returnPeriod_y = record_.A_重现期;
    book.formulaText = host_.FormulaText();
    book.province = settings.province;
    book.city = settings.city;
    book.defaultMaterial = settings.defaultMaterial;
    if (const auto error = ::ExportCalcBook(book, target)) {
        prompts_.ShowMessage(*error, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (!prompts_.OpenWithDefaultProgram(target))
        prompts_.ShowMessage(u"计算书已保存到 "_s + target + u"，但没有找到打开它的程序。"_s,
                             u"信息"_s, MessageIcon::Information);
}
