#include "detail_fixture.h"

#include "support/qstring_print.h"

#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The preparation worked by hand: own areas 0.5, 0.3 and 0.2 ha with ψ 0.6, 0.9 and 0.5 give
// transfer areas 0, 0.5 and 0.8 ha, mean ψ 0.6, 0.7125 (0.9·0.3/0.8 + 0.6·0.5/0.8) and 0.67
// (0.5·0.2/1 + 0.7125·0.8/1) and driver areas 5000, 8000 and 10000 m². The first segment of 50 m
// at 1 m/s takes 50/1/60 = 0.8333 min, so the second starts at t1 + 0.8333 = 10.8333 min; 3 ‰ over
// 50 m falls 0.15 m.
TEST_F(DetailTest, WorkedExampleOfThePreparation) {
    SegmentList segments;
    segments.AddSegment(PipeInput(50, 0.5, 0.6, u"试验管"_s));
    segments.AddSegment(PipeInput(40, 0.3, 0.9, u"试验管"_s));
    segments.AddSegment(PipeInput(30, 0.2, 0.5, u"试验管"_s));

    QList<double> areas, psis, durations;
    const SegmentDriver fake = [&](TAllData& r) {
        areas << r.A_汇水面积;
        psis << r.A_综合径流系数;
        durations << r.A_降雨历时;
        r.A_暴雨强度_LSha = 100;
        r.A_总雨水流量_ls = r.A_综合径流系数 * 100 * r.A_汇水面积 / 10000;
        r.A_总雨水流量_m3s = r.A_总雨水流量_ls / 1000;
        return SegmentRunOutcome{};
    };
    TAllData record;
    DetailRunSettings settings{10, u"3"_s, false};
    const DetailRunResult result =
        RunDetailedCalculation(segments, record, settings, fake, *model->Pipes().Current());

    ASSERT_EQ(result.status, DetailRunResult::Status::Done) << result.message.toStdString();
    EXPECT_EQ(result.totalLength_m, u"120.00"_s);
    EXPECT_EQ(result.totalArea_ha, u"1.0000"_s);
    const double transfer[] = {0, 0.5, 0.8}, mean[] = {0.6, 0.7125, 0.67},
                 area[] = {5000, 8000, 10000};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(segments[i].D_转输汇水面积_ha, transfer[i], 1e-12);
        EXPECT_NEAR(segments[i].D_平均径流系数, mean[i], 1e-12);
        EXPECT_NEAR(areas[i], area[i], 1e-9);
        EXPECT_EQ(psis[i], segments[i].D_平均径流系数);
        EXPECT_EQ(durations[i], segments[i].D_汇流时间_min);
        EXPECT_EQ(segments[i].D_坡度千分之, 3); // the default slope
        EXPECT_EQ(segments[i].D_暴雨强度_lsha, 100);
        EXPECT_NEAR(segments[i].D_单位流量lsha, 100 * mean[i], 1e-9);
        EXPECT_EQ(segments[i].D_管径mm, 300);
    }
    EXPECT_EQ(segments[0].D_汇流时间_min, 10);
    EXPECT_NEAR(segments[0].D_流速_ms, 1, 1e-12);
    EXPECT_NEAR(segments[0].D_管内时间_min, 0.8333, 1e-4);
    EXPECT_NEAR(segments[1].D_汇流时间_min, 10.8333, 1e-4);
    EXPECT_EQ(segments[1].D_汇流时间_min, segments[0].D_汇流时间_min + segments[0].D_管内时间_min);
    EXPECT_EQ(segments[2].D_汇流时间_min, segments[1].D_汇流时间_min + segments[1].D_管内时间_min);
    EXPECT_NEAR(segments[0].D_管道坡降_m, 0.15, 1e-15);
    EXPECT_EQ(RefreshSegmentRow(segments[1], 1, false)[5], u"10.83"_s);
}

TEST_F(DetailTest, RepeatAfterInitialReproducesPipesAndDitches) {
    controls.chk_CalcByInner.checked = true;
    SegmentList segments;
    segments.AddSegment(PipeInput(60, 0.4, 0.6));
    segments.AddSegment(DitchInput(80, 0.5, u"矩形明沟"_s, 0.6));
    segments.AddSegment(DitchInput(70, 0.3, u"梯形暗沟"_s, 0.5, 1.5));
    SegmentInput added = PipeInput(50, 0.2, 0.9, u"HDPE双壁波纹管"_s, 5);
    added.addedFlow_ls = 30;
    segments.AddSegment(added);

    ASSERT_EQ(Run(segments, false).status, DetailRunResult::Status::Done);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.balloons.isEmpty());
    const SegmentList initial = segments;
    // The intensity is the city's formula at the segment's P and t.
    for (int i = 0; i < 4; ++i) {
        const double t = segments[i].D_汇流时间_min;
        EXPECT_NEAR(segments[i].D_暴雨强度_lsha,
                    2001 * (1 + 0.811 * std::log10(3.0)) / std::pow(t + 8, 0.711), 1e-9);
        EXPECT_GE(segments[i].D_排水能力_ls, segments[i].D_设计流量_ls);
    }
    EXPECT_GT(segments[1].D_沟深度_m, 0);
    EXPECT_TRUE(segments[1].D_管径前缀.isEmpty());
    EXPECT_EQ(segments[0].D_管径前缀, u"DN"_s);
    EXPECT_EQ(segments[0].D_内径mm + 10, segments[0].D_管径mm); // by the inner diameter
    EXPECT_NEAR(segments[3].D_设计流量_ls - 30,
                segments[3].D_单位流量lsha * (0.4 + 0.5 + 0.3 + 0.2), 1e-9);
    EXPECT_EQ(segments[3].D_坡度千分之, 5); // its own slope, not the default

    ASSERT_EQ(Run(segments, true).status, DetailRunResult::Status::Done);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RefreshSegmentRow(segments[i], i, true), RefreshSegmentRow(initial[i], i, true));
        EXPECT_NEAR(segments[i].D_流速_ms, initial[i].D_流速_ms, 1e-12);
        EXPECT_NEAR(segments[i].D_汇流时间_min, initial[i].D_汇流时间_min, 1e-9);
    }
}

SegmentInput WithAddedFlow(SegmentInput in, double flow_ls) {
    in.addedFlow_ls = flow_ls;
    return in;
}

struct StopCase {
    const char* name;
    bool repeat;
    QString t1;
    SegmentInput second;
    int stoppedAt;
    QString message;
};

class DetailStopTest : public DetailTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DetailStopTest, StopsAtTheSegmentWithItsMessage) {
    const StopCase& c = GetParam();
    controls.EditStormTime.text = c.t1;
    SegmentList segments;
    segments.AddSegment(PipeInput(50, 0.5, 0.6));
    segments.AddSegment(c.second);
    segments.AddSegment(PipeInput(50, 0.5, 0.6));
    segments[0].D_管径mm = 600; // as fixed in the segment window, for the repeat run
    const TDetailCalcData untouched = segments[2];

    const DetailRunResult result = Run(segments, c.repeat);
    EXPECT_EQ(result.status, DetailRunResult::Status::SegmentStopped);
    EXPECT_EQ(result.stoppedAt, c.stoppedAt);
    EXPECT_EQ(result.message, c.message);
    if (c.stoppedAt > 0) {
        EXPECT_GT(segments[0].D_流速_ms, 0); // the segments above keep their new values
    }
    EXPECT_EQ(segments[2].D_暴雨强度_lsha, untouched.D_暴雨强度_lsha);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, DetailStopTest,
    ::testing::Values(
        // A ditch added and not yet worked by the initial calculation has no depth.
        StopCase{"DitchWithoutDepth", true, u"10"_s, DitchInput(50, 0.3, u"矩形明沟"_s, 0.4), 1,
                 u"在管段\"2-3\"发现错误有效水深，请检查或先初算"_s},
        // One millimetre wide, no depth the search tries carries a huge additional flow.
        StopCase{"DitchDepthBeyondTheSearch", false, u"10"_s,
                 WithAddedFlow(DitchInput(50, 0.3, u"矩形明沟"_s, 0.001), 1e9), 1,
                 u"管段\"2-3\"在有效水深1000m以内不能排除设计流量，\r\n请增加沟宽或者更换管材！"_s},
        StopCase{"PipeTooSmall", false, u"10"_s, WithAddedFlow(PipeInput(50, 0.5, 0.6), 1e5), 1,
                 u"管段\"2-3\"流量超出了所选管材的管径上限，\r\n请增加坡度或者更换管材！"_s},
        // The driver refuses t1 = 0; the run must not go on with an earlier intensity.
        StopCase{"GroundTimeZero", false, u"0"_s, PipeInput(50, 0.5, 0.6), 0,
                 u"管段\"1-2\"：出错：[地面集水t1(分钟)]数值有误，请检查！"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A material defined nowhere (a slip in the data file, an empty cell) once read as a flow
// beyond the material's largest size; it is named, with the materials there are, in both runs.
TEST_F(DetailTest, AnUnknownMaterialIsNamedWithTheMaterialsThereAre) {
    for (const QString& material : {u"XYZ"_s, QString(), u"HDPE"_s}) {
        for (const bool repeat : {false, true}) {
            SegmentList segments;
            segments.AddSegment(PipeInput(50, 0.5, 0.6));
            segments.AddSegment(PipeInput(50, 0.5, 0.6, material));
            segments[0].D_管径mm = 600;
            segments[1].D_管径mm = 600;
            const DetailRunResult result = Run(segments, repeat);
            EXPECT_EQ(result.status, DetailRunResult::Status::SegmentStopped)
                << result.message.toStdString();
            EXPECT_EQ(result.stoppedAt, 1);
            const QString start = u"管段\"2-3\"：没有这种管材：“"_s + material + u"”（可选："_s;
            EXPECT_TRUE(result.message.startsWith(start) && result.message.endsWith(u"）"_s) &&
                        result.message.mid(start.size()).contains(u"HDPE双壁波纹管"_s))
                << result.message.toStdString();
        }
    }
}

TEST_F(DetailTest, RefusedGroundTimePointsAtItsField) {
    controls.EditStormTime.text = u"0"_s;
    SegmentList segments;
    segments.AddSegment(PipeInput(50, 0.5, 0.6));
    Run(segments, false);
    EXPECT_EQ(prompts.balloonTargets, QStringList{u"EditStormTime"_s});
    EXPECT_TRUE(prompts.messages.isEmpty()); // the table shows one message, not the driver
    EXPECT_EQ(segments[0].D_暴雨强度_lsha, 0);
}

TEST_F(DetailTest, ErrorsOutsideTheSegmentChecks) {
    SegmentList segments;
    EXPECT_EQ(Run(segments, false).status, DetailRunResult::Status::Empty);

    segments.AddSegment(PipeInput(50, 0.5, 0.6));
    DetailRunResult result = Run(segments, false, u"abc"_s);
    EXPECT_EQ(result.status, DetailRunResult::Status::Error);
    EXPECT_EQ(result.message, u"出错：[默认坡度(‰)]数值有误，请检查！"_s);

    segments[0].D_本段汇水面积_ha = 0;
    segments.AddSegment(PipeInput(50, 0, 0.6));
    result = Run(segments, false);
    EXPECT_EQ(result.status, DetailRunResult::Status::Error);
    EXPECT_EQ(result.message, u"出错：管段\"2-3\"的汇水面积为0，无法计算平均径流系数"_s);

    // A table the segment window would not take (a file edited by hand): refused by name before
    // anything in it changes, where it would give falling concentration times downstream.
    const struct {
        double TDetailCalcData::*field;
        QString message;
    } negatives[] = {
        {&TDetailCalcData::D_管段长度_m, u"出错：管段\"2-3\"的管段长度为-50，应不小于0"_s},
        {&TDetailCalcData::D_本段汇水面积_ha, u"出错：管段\"2-3\"的本段汇水面积为-50，应不小于0"_s},
    };
    for (const auto& n : negatives) {
        SegmentList table;
        table.AddSegment(PipeInput(50, 0.5, 0.6));
        table.AddSegment(PipeInput(50, 0.5, 0.6));
        table[1].*n.field = -50;
        const SegmentList before = table;
        result = Run(table, false);
        EXPECT_EQ(result.status, DetailRunResult::Status::Error);
        EXPECT_EQ(result.message, n.message);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), before.begin()));
    }
}

TEST_F(DetailTest, CityWithoutFormulaStopsTheRun) {
    controls.ComboBoxFormulaInCity.Select(-1);
    SegmentList segments;
    segments.AddSegment(PipeInput(50, 0.5, 0.6));
    const DetailRunResult result = Run(segments, false);
    EXPECT_EQ(result.status, DetailRunResult::Status::SegmentStopped);
    EXPECT_EQ(result.message, u"管段\"1-2\"：没有找到适用的暴雨强度公式，无法计算暴雨强度"_s);
}

// A broken material is named, as the outdoor estimate names it, instead of the advice to add slope
// or change the material that cannot help.
TEST_F(DetailTest, ABrokenPipeDefinitionIsNamed) {
    SegmentList segments;
    segments.AddSegment(PipeInput(50, 0.5, 0.6, u"坏管"_s));
    const DetailRunResult result = Run(segments, false);
    EXPECT_EQ(result.status, DetailRunResult::Status::SegmentStopped);
    EXPECT_EQ(result.message, u"管段\"1-2\"：管材“坏管”：第2个管径（Diamter）“abc”不是正数"_s);
}

} // namespace
