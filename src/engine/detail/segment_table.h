#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

// One segment of the outdoor detailed calculation. Fields marked "computed" are written by the
// calculation and keep their old values until the next one.
struct TDetailCalcData {
    double D_管段长度_m = 0;      // m, length L
    double D_本段汇水面积_ha = 0; // ha, area draining into this segment
    double D_转输汇水面积_ha = 0; // ha, area carried in from upstream (computed)
    double D_重现期_y = 0;        // years, return period P
    double D_汇流时间_min = 0;    // min, t = t1 + Σt2 at the head of the segment (computed)
    double D_管内时间_min = 0;    // min, t2 = L/V (computed)
    double D_暴雨强度_lsha = 0;   // L/(s·ha), q (computed)
    double D_径流系数 = 0;        // ψ of this segment's own area
    double D_平均径流系数 = 0;    // area-weighted ψ of all area drained so far (computed)
    double D_单位流量lsha = 0;    // L/(s·ha), q × mean ψ (computed)
    double D_附加流量_ls = 0;     // L/s entering from outside the table
    double D_设计流量_ls = 0;     // L/s (computed)
    QString D_管道材质;           // a pipe material or a ditch kind name
    double D_粗糙系数 = 0;        // Manning's n of a ditch
    double D_沟底宽_m = 0;        // m, ditch bottom width
    double D_沟深度_m = 0;        // m, effective water depth of a ditch
    double D_沟边坡系数 = 0;      // m = B/H, 0 for a rectangular ditch
    QString D_管径前缀;           // size prefix of the pipe series, empty for ditches
    double D_管径mm = 0;          // mm, nominal diameter
    double D_内径mm = 0;          // mm, diameter used in the hydraulics
    double D_坡度千分之 = 0;      // ‰, 0 takes the default slope
    double D_流速_ms = 0;         // m/s (computed)
    double D_排水能力_ls = 0;     // L/s, full pipe or ditch at its depth (computed)
    double D_管道坡降_m = 0;      // m, slope × L / 1000 (computed)

    bool operator==(const TDetailCalcData&) const = default;
};

// Every real 0, both texts empty.
void ClearSegment(TDetailCalcData& record);

// What the segment window hands over when a segment is added, inserted or modified.
struct SegmentInput {
    double length_m = 0;
    double area_ha = 0;
    double returnPeriod_y = 0;
    double runoff = 0;
    double slope_permille = 0;
    double addedFlow_ls = 0;
    QString material;
    // Ditches only.
    double roughness = 0;
    double width_m = 0;
    double sideSlope = 0;
    double depth_m = 0; // modify mode: the depth the repeat calculation keeps
    // Pipes in modify mode: the chosen catalogue size, taken as numbers so that a decimal size
    // such as D88.9 keeps its point.
    struct PipeSize {
        double nominal_mm = 0;
        double inner_mm = 0;
    };
    std::optional<PipeSize> size;
};

// The segments in flow order: entry 0 is the most upstream one.
class SegmentList {
public:
    int size() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    TDetailCalcData& operator[](int i) { return items_[size_t(i)]; }
    const TDetailCalcData& operator[](int i) const { return items_[size_t(i)]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void Append(const TDetailCalcData& record) { items_.push_back(record); }
    bool operator==(const SegmentList&) const = default;
    void Reserve(int count) { items_.reserve(size_t(std::max(count, 0))); }

    // Each returns the index of the entry it wrote, or -1 when the index names no entry.
    int AddSegment(const SegmentInput& input);
    int InsertSegment(int index, const SegmentInput& input); // before entry index
    int ModifySegment(int index, const SegmentInput& input);
    bool DeleteSegment(int index);
    bool MoveSegmentUp(int index);   // exchanges with the entry above
    bool MoveSegmentDown(int index); // exchanges with the entry below
    void Clear() { items_.clear(); }

private:
    std::vector<TDetailCalcData> items_;
    void Store(TDetailCalcData& record, const SegmentInput& input, bool modify);
};

// The label of the segment at list index i: "1-2" for the first.
QString SegmentNumber(int index);

// The part of text after the first occurrence of start (from the beginning when start is empty),
// up to the next occurrence of end (to the end of text when end is empty or absent).
QString ExtractBetween(const QString& text, const QString& start, const QString& end);

// The header texts of the 20 grid columns.
QStringList SegmentColumnHeaders();

// The 20 cell texts of the grid row of list entry index; byInner is the 按内径计算 check box.
QStringList RefreshSegmentRow(const TDetailCalcData& record, int index, bool byInner);
// Whether grid column `column` of a segment's row shows a result of the calculation rather than
// what was typed: the transfer area, the times, the intensity, the mean runoff coefficient, the
// unit and design flows, a pipe's size, the diameter or the ditch's section, the velocity, the
// capacity and the fall.
bool IsResultColumn(const TDetailCalcData& record, int column);
// Every row of the list; an empty list gives an empty table.
QList<QStringList> RefreshSegmentRows(const SegmentList& segments, bool byInner);

// A size text of the grid or an old data file ("dn110", "D88.9", "DN 300") split into its
// prefix (everything before the first digit or point, trimmed) and its number. A blank text
// gives an empty prefix and 0; a number part that does not read gives nullopt.
struct PipeSizeText {
    QString prefix;
    double nominal_mm = 0;
};
std::optional<PipeSizeText> ParsePipeSizeText(const QString& text);
