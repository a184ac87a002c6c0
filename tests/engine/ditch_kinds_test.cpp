/*
 * Pins the four ditch names, the tests that classify a name, and the switch that adds the names to
 * a list of pipe kinds or takes them away. Classification goes by the text alone, so the names
 * serve as keys as well as labels. ToggleDitchItems keeps no state of its own: it judges by the
 * end of the list whether the names are there.
 */
#include "engine/hydraulics/ditch_kinds.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DitchKinds, FourKindsInListOrder) {
    EXPECT_EQ(DitchKinds(),
              (QStringList{u"矩形明沟"_s, u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s}));
}

struct KindCase {
    const char16_t* name;
    bool ditch, trapezoid, rectangular, open;
};

TEST(DitchKinds, TestsAreSubstringTestsOnTheFourNames) {
    const KindCase cases[] = {
        {u"矩形明沟", true, false, true, true},
        {u"梯形明沟", true, true, false, true},
        {u"矩形暗沟", true, false, true, false},
        {u"梯形暗沟", true, true, false, false},
        {u"新梯形明沟(浆砌)", true, true, false, true}, // contains a kind name
        {u"圆形明沟", false, false, false, false},      // 明沟, but no kind name
        {u"矩形", false, false, false, false},
        {u"PVC-U排水管", false, false, false, false},
        {u"", false, false, false, false},
    };
    for (const KindCase& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(IsDitch(name), c.ditch);
        EXPECT_EQ(IsTrapezoidDitch(name), c.trapezoid);
        EXPECT_EQ(IsRectangularDitch(name), c.rectangular);
        EXPECT_EQ(IsOpenDitch(name), c.open);
    }
}

TEST(ToggleDitchItems, AppendsOnceAndRemovesOnlyItsOwnItems) {
    const QStringList pipes{u"PVC-U排水管"_s, u"铸铁管"_s};
    QStringList items = pipes;
    ToggleDitchItems(items, false);
    ToggleDitchItems(items, false);
    EXPECT_EQ(items, pipes + DitchKinds());
    // The flag true removes and false appends.
    ToggleDitchItems(items, true);
    EXPECT_EQ(items, pipes);
    ToggleDitchItems(items, true); // last item is no ditch kind: nothing to remove
    EXPECT_EQ(items, pipes);

    // Gives 2 pipes + 2 ditches + 4 appended = 8 items, so a reordered list ends up with
    // duplicates.
    QStringList reordered = pipes + QStringList{u"梯形暗沟"_s, u"矩形明沟"_s};
    ToggleDitchItems(reordered, false); // does not end in 梯形暗沟: appended again
    EXPECT_EQ(reordered.size(), 8);

    // Removal must cope with fewer than four items, here leaving an empty list.
    QStringList shortList{u"梯形暗沟"_s};
    ToggleDitchItems(shortList, true);
    EXPECT_TRUE(shortList.isEmpty());
    ToggleDitchItems(shortList, false);
    EXPECT_EQ(shortList, DitchKinds());
}

} // namespace
