#include "detail_fixture.h"

#include "support/qstring_print.h"

using namespace Qt::StringLiterals;

namespace {

// What the calculation refuses or fails on reaches the table as the segment's message, and the
// formula of the last segment worked is the one the calculation book prints.
TEST_F(DetailTest, CalculationOutcomesBecomeSegmentMessages) {
    SegmentList segments;
    segments.AddSegment(PipeInput(50, 0.5, 0.6));
    ASSERT_EQ(Run(segments, false).status, DetailRunResult::Status::Done);
    EXPECT_TRUE(calculator->FormulaText().contains(u"2001"_s));
    EXPECT_EQ(model->AllData.A_地面集水时间t1, 10);

    const struct {
        const char* name;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        {"PeriodRefusedByTheCity",
         [&] {
             controls.cbb_Province.items = {u"甘肃"_s};
             controls.cbb_City.items = {u"平凉"_s};
             segments[0].D_重现期_y = 4;
         },
         u"管段\"1-2\"：出错：甘肃-平凉的重现期不能为1年或4年"_s},
        {"FormulaWithoutUnit",
         [&] {
             segments[0].D_重现期_y = 3;
             formulas[0]->Formula_Type &= ~FormulaBits::UnitMask;
         },
         u"管段\"1-2\"：出错：暴雨强度公式没有指定单位，无法计算暴雨强度"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const DetailRunResult result = Run(segments, false);
        EXPECT_EQ(result.status, DetailRunResult::Status::SegmentStopped);
        EXPECT_EQ(result.message, c.message);
    }
}

} // namespace
