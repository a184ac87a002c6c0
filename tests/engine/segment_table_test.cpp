/*
 * Checks how pipe and ditch segments are edited in a list, shown as rows of text and read back
 * from cell text. Small builders make calculation records and input records. Row tests pass a
 * finished record straight to RefreshSegmentRow, while list tests send input through SegmentList
 * and then look at the stored records or the refreshed rows. No hydraulic calculation runs here:
 * computed values are fixed numbers, so a failure points to formatting, editing or parsing.
 */
#include "engine/detail/segment_table.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TDetailCalcData Pipe() {
    TDetailCalcData d;
    d.D_管段长度_m = 50;
    d.D_本段汇水面积_ha = 0.1;
    d.D_重现期_y = 3;
    d.D_径流系数 = 0.65;
    d.D_管道材质 = u"HDPE双壁波纹管"_s;
    d.D_坡度千分之 = 3;
    return d;
}

// The values sit close to rounding limits. 1.005 must show as 1.01 although its nearest double
// lies slightly below the tie, and 73.855 as 73.86, while 1.0449 must stay 1.04 and not be rounded
// twice by way of 1.045. Changing a number here means changing the cells of PipeByInner.
TDetailCalcData Calculated(TDetailCalcData d) {
    d.D_转输汇水面积_ha = 0.25;
    d.D_汇流时间_min = 10.83333;
    d.D_管内时间_min = 0.8125;
    d.D_暴雨强度_lsha = 301.23449;
    d.D_平均径流系数 = 0.7125;
    d.D_单位流量lsha = 214.629;
    d.D_附加流量_ls = 1.005;
    d.D_设计流量_ls = 76.4251;
    d.D_流速_ms = 1.0449;
    d.D_排水能力_ls = 73.855;
    d.D_管道坡降_m = 0.15;
    return d;
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The index counts from zero: 2 gives the manhole pair 3-4.
struct RowCase {
    const char* name;
    TDetailCalcData record;
    int index;
    // Selects the diameter for the cell at index 15: the case of nominal 300 and inner 290 shows
    // 290 when true, and the one of 88.9 and 80.9 shows 88.9 when false.
    bool byInner;
    QStringList cells;
};

TDetailCalcData WithSize(TDetailCalcData d, const QString& prefix, double nominal, double inner) {
    d.D_管径前缀 = prefix;
    d.D_管径mm = nominal;
    d.D_内径mm = inner;
    return d;
}

// A ditch takes its roughness into the material cell, and its side slope too when trapezoidal:
// 0.013 and 2 give "n=0.013 m=2.00". The fixed width 0.4 with depth 0.25 gives 0.40×0.25.
TDetailCalcData Ditch(const QString& kind, double depth, double sideSlope) {
    TDetailCalcData d = Pipe();
    d.D_管道材质 = kind;
    d.D_粗糙系数 = 0.013;
    d.D_沟底宽_m = 0.4;
    d.D_沟深度_m = depth;
    d.D_沟边坡系数 = sideSlope;
    return d;
}

class SegmentRowTest : public ::testing::TestWithParam<RowCase> {};

// Whole lists are compared, so a missing or shifted column fails as well as a wrong text.
TEST_P(SegmentRowTest, CellTexts) {
    const RowCase& c = GetParam();
    EXPECT_EQ(RefreshSegmentRow(c.record, c.index, c.byInner), c.cells);
}

// The last four columns before a calculation: the slope is an input and already shows, while
// velocity, capacity and fall have no result yet. With the 16 cells before it a row reaches 20.
const QStringList kFreshTail = {u"3.00"_s, u""_s, u""_s, u""_s};

INSTANTIATE_TEST_SUITE_P(
    Rows, SegmentRowTest,
    ::testing::Values(
        // Before the first calculation the computed columns are blank, except the first row's
        // transfer area.
        RowCase{"FirstRowUncalculated", Pipe(), 0, false,
                QStringList{u"1-2"_s, u"50.00"_s, u"0.1000"_s, u"0.0000"_s, u"3.0"_s, u""_s, u""_s,
                            u""_s, u"0.650"_s, u""_s, u""_s, u"0.00"_s, u""_s, u"HDPE双壁波纹管"_s,
                            u""_s, u""_s} +
                    kFreshTail},
        RowCase{"LaterRowUncalculated", Pipe(), 2, true,
                QStringList{u"3-4"_s, u"50.00"_s, u"0.1000"_s, u""_s, u"3.0"_s, u""_s, u""_s, u""_s,
                            u"0.650"_s, u""_s, u""_s, u"0.00"_s, u""_s, u"HDPE双壁波纹管"_s, u""_s,
                            u""_s} +
                    kFreshTail},
        RowCase{"PipeByInner",
                WithSize(Calculated(Pipe()), u"DN"_s, 300, 290),
                1,
                true,
                {u"2-3"_s,     u"50.00"_s, u"0.1000"_s,  u"0.2500"_s,         u"3.0"_s,
                 u"10.83"_s,   u"0.81"_s,  u"301.234"_s, u"0.650"_s,          u"0.713"_s,
                 u"214.629"_s, u"1.01"_s,  u"76.43"_s,   u"HDPE双壁波纹管"_s, u"DN300"_s,
                 u"290"_s,     u"3.00"_s,  u"1.04"_s,    u"73.86"_s,          u"0.15"_s}},
        RowCase{"PipeByNominalDecimalSize", WithSize(Pipe(), u"D"_s, 88.9, 80.9), 0, false,
                QStringList{u"1-2"_s, u"50.00"_s, u"0.1000"_s, u"0.0000"_s, u"3.0"_s, u""_s, u""_s,
                            u""_s, u"0.650"_s, u""_s, u""_s, u"0.00"_s, u""_s, u"HDPE双壁波纹管"_s,
                            u"D88.9"_s, u"88.9"_s} +
                    kFreshTail},
        RowCase{"RectangularDitchWithoutDepth", Ditch(u"矩形明沟"_s, 0, 0), 0, true,
                QStringList{u"1-2"_s, u"50.00"_s, u"0.1000"_s, u"0.0000"_s, u"3.0"_s, u""_s, u""_s,
                            u""_s, u"0.650"_s, u""_s, u""_s, u"0.00"_s, u""_s,
                            u"矩形明沟 n=0.013"_s, u"0.40"_s, u""_s} +
                    kFreshTail},
        RowCase{"TrapezoidalDitchWithDepth", Ditch(u"梯形暗沟"_s, 0.25, 2), 0, false,
                QStringList{u"1-2"_s, u"50.00"_s, u"0.1000"_s, u"0.0000"_s, u"3.0"_s, u""_s, u""_s,
                            u""_s, u"0.650"_s, u""_s, u""_s, u"0.00"_s, u""_s,
                            u"梯形暗沟 n=0.013 m=2.00"_s, u"0.40"_s, u"0.40×0.25"_s} +
                    kFreshTail}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentTable, HeadersNameTwentyColumns) {
    const QStringList headers = SegmentColumnHeaders();
    // Stops the test on a wrong count, before the indexes 14 and 15 below are read.
    ASSERT_EQ(headers.size(), 20);
    EXPECT_EQ(headers[14], u"管径|沟底宽(m)"_s);
    EXPECT_EQ(headers[15], u"内径mm|沟W×H(m)"_s);
}

// Depth and side slope are filled in whatever the material, so a zero in the stored record shows
// that the list dropped them.
SegmentInput Input(double length, const QString& material = u"HDPE双壁波纹管"_s) {
    SegmentInput in;
    in.length_m = length;
    in.area_ha = 0.1;
    in.returnPeriod_y = 3;
    in.runoff = 0.65;
    in.material = material;
    in.roughness = 0.013;
    in.width_m = 0.4;
    in.sideSlope = 2;
    in.depth_m = 0.3;
    return in;
}

// Joins the number and length cells of each row, as in "1-2:10.00", so that one comparison covers
// both the order and the renumbering.
QStringList Lengths(const SegmentList& list) {
    QStringList out;
    for (const QStringList& row : RefreshSegmentRows(list, true))
        out << row[0] + u":"_s + row[1];
    return out;
}

TEST(SegmentTable, EditingKeepsFlowOrderAndNumbers) {
    SegmentList list;
    EXPECT_TRUE(RefreshSegmentRows(list, true).isEmpty());
    for (double length : {10.0, 20.0, 30.0})
        list.AddSegment(Input(length));
    EXPECT_EQ(Lengths(list), (QStringList{u"1-2:10.00"_s, u"2-3:20.00"_s, u"3-4:30.00"_s}));

    EXPECT_EQ(list.InsertSegment(1, Input(15)), 1);
    EXPECT_EQ(Lengths(list),
              (QStringList{u"1-2:10.00"_s, u"2-3:15.00"_s, u"3-4:20.00"_s, u"4-5:30.00"_s}));
    // From 10, 15, 20, 30 the first move gives 15, 10, 20, 30 and the second swaps the last two.
    EXPECT_TRUE(list.MoveSegmentDown(0));
    EXPECT_TRUE(list.MoveSegmentUp(3));
    EXPECT_EQ(Lengths(list),
              (QStringList{u"1-2:15.00"_s, u"2-3:10.00"_s, u"3-4:30.00"_s, u"4-5:20.00"_s}));
    // The ends and indexes outside the list change nothing.
    EXPECT_FALSE(list.MoveSegmentUp(0));
    EXPECT_FALSE(list.MoveSegmentDown(3));
    EXPECT_FALSE(list.DeleteSegment(4));
    EXPECT_EQ(list.ModifySegment(-1, Input(1)), -1);
    EXPECT_EQ(list.InsertSegment(5, Input(1)), -1);
    EXPECT_TRUE(list.DeleteSegment(1));
    EXPECT_EQ(Lengths(list), (QStringList{u"1-2:15.00"_s, u"2-3:30.00"_s, u"3-4:20.00"_s}));
    list.Clear();
    EXPECT_TRUE(RefreshSegmentRows(list, true).isEmpty());
    // Numbering starts again at 1-2 after clearing.
    list.AddSegment(Input(5));
    EXPECT_EQ(Lengths(list), QStringList{u"1-2:5.00"_s});
}

TEST(SegmentTable, ModifyKeepsComputedValuesAndSetsTheChosenSize) {
    SegmentList list;
    list.AddSegment(Input(50));
    // Stands in for a calculation by writing results and an old size straight into the stored
    // record.
    list[0] = WithSize(Calculated(list[0]), u"D"_s, 114.3, 106.3);
    // A copy, because ModifySegment changes the record in place and the old results are needed for
    // comparison.
    const TDetailCalcData before = list[0];

    SegmentInput in = Input(60, u"钢管"_s);
    in.size = SegmentInput::PipeSize{88.9, 80.9};
    list.ModifySegment(0, in);
    EXPECT_EQ(list[0].D_管段长度_m, 60);
    EXPECT_EQ(list[0].D_管径mm, 88.9);
    EXPECT_EQ(list[0].D_内径mm, 80.9);
    EXPECT_EQ(list[0].D_流速_ms, before.D_流速_ms);
    EXPECT_EQ(list[0].D_设计流量_ls, before.D_设计流量_ls);

    // Without a chosen size the stored one stays; adding always starts without one.
    in.size.reset();
    list.ModifySegment(0, in);
    EXPECT_EQ(list[0].D_管径mm, 88.9);
    list.AddSegment(in);
    EXPECT_EQ(list[1].D_管径mm, 0);
    EXPECT_EQ(list[1].D_内径mm, 0);
}

TEST(SegmentTable, DitchDepthComesOnlyFromModify) {
    SegmentList list;
    // The input carries depth 0.3 and side slope 2, so the zeros below are the work of AddSegment.
    list.AddSegment(Input(50, u"矩形明沟"_s));
    EXPECT_EQ(list[0].D_沟深度_m, 0);
    EXPECT_EQ(list[0].D_沟边坡系数, 0); // a rectangular ditch has no side slope
    list.ModifySegment(0, Input(50, u"梯形明沟"_s));
    EXPECT_EQ(list[0].D_沟深度_m, 0.3);
    EXPECT_EQ(list[0].D_沟边坡系数, 2);
    EXPECT_EQ(list[0].D_沟底宽_m, 0.4);
}

TEST(SegmentTable, ExtractBetween) {
    const QString cell = u"梯形明沟 n=0.013 m=2.00"_s;
    EXPECT_EQ(ExtractBetween(cell, u"n="_s, u" "_s), u"0.013"_s);
    // No space follows 2.00, so a missing end marker means the text runs to its end.
    EXPECT_EQ(ExtractBetween(cell, u"m="_s, u" "_s), u"2.00"_s);
    // A null start marker means from the beginning of the text.
    EXPECT_EQ(ExtractBetween(cell, QString(), u" n="_s), u"梯形明沟"_s);
    EXPECT_EQ(ExtractBetween(u"0.40×0.25"_s, u"×"_s, u" "_s), u"0.25"_s);
    // A start marker that is not found gives an empty result, not the whole text.
    EXPECT_EQ(ExtractBetween(u"abc"_s, u"x"_s, QString()), QString());
}

// Spaces are dropped inside the text as well as around it, the prefix keeps its letter case, and a
// bare number has no prefix.
TEST(SegmentTable, PipeSizeTextKeepsTheDecimalPoint) {
    struct Case {
        QString text;
        QString prefix;
        double nominal;
    } cases[] = {{u"D88.9"_s, u"D"_s, 88.9},
                 {u"dn110"_s, u"dn"_s, 110},
                 {u" DN 300 "_s, u"DN"_s, 300},
                 {u"400"_s, QString(), 400},
                 {u""_s, QString(), 0}};
    for (const Case& c : cases) {
        const std::optional<PipeSizeText> parsed = ParsePipeSizeText(c.text);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(parsed) << c.text.toStdString();
        EXPECT_EQ(parsed->prefix, c.prefix);
        EXPECT_EQ(parsed->nominal_mm, c.nominal);
    }
    // A prefix without a number and a number with two points are both refused, not read in part.
    EXPECT_FALSE(ParsePipeSizeText(u"D"_s));
    EXPECT_FALSE(ParsePipeSizeText(u"D1.2.3"_s));
}

} // namespace
