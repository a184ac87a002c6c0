#include "common/text_codec.h"
#include "storage/files/pipe_catalogue.h"
#include "engine/hydraulics/pipe_selection.h"
#include "support/qstring_print.h"
#include "support/test_formula_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

SectionFlow Full(double diameter_mm, double slope_permille, double roughness) {
    SectionFlow f;
    EXPECT_TRUE(CircularSectionFlow(diameter_mm, 1, slope_permille, roughness, f));
    return f;
}

// With n = 0.01 and 5 ‰, running full: 110 mm carries 6.1 L/s, 160 mm 16.6 L/s, 200 mm 30.1 L/s.
class PipeSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        db_.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190.2"_s, u"dn"_s,
                    0.01);
        WriteCustom(u"[尾竖线管]\r\nDiamter=110|160|\r\nInnerDiamter=100|150|\r\nPrefix=dn\r\n"
                    u"CrudeRadio=0.01\r\nPipeType=塑料管\r\n"
                    u"[坏管径]\r\nDiamter=110|abc|200\r\nInnerDiamter=100|150|190\r\nPrefix=dn\r\n"
                    u"CrudeRadio=0.01\r\nPipeType=塑料管\r\n"
                    u"[无粗糙系数]\r\nDiamter=110|160|200\r\nInnerDiamter=100|150|190\r\n"
                    u"Prefix=dn\r\nPipeType=塑料管\r\n"_s);
    }

    void WriteCustom(const QString& text) {
        QFile f(dir_.filePath(u"自定义管道.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToGbk(text));
    }
    PipeSources Sources() { return {&db_.Open(), dir_.filePath(u"自定义管道.ini"_s)}; }
    // The material as every calculation reads it, unchecked, for the size walk itself.
    PipeDescriptor Pipe(const QString& name) { return PipeCatalogue(Sources()).Descriptor(name); }

    TestFormulaDb db_;
    QTemporaryDir dir_;
};

TEST_F(PipeSelectionTest, SelectsTheFirstSizeThatCarriesTheFlow) {
    PipeSizeResult r;
    ASSERT_TRUE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), false, 0.010, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 160);
    EXPECT_EQ(r.computation_mm, 160);
    EXPECT_EQ(r.prefix, u"dn"_s);
    EXPECT_EQ(r.slope_permille, 5);
    EXPECT_EQ(r.capacity_m3s, Full(160, 5, 0.01).flow_m3s);
    EXPECT_EQ(r.velocity_ms, Full(160, 5, 0.01).velocity_ms);
    EXPECT_LT(Full(110, 5, 0.01).flow_m3s, 0.010);

    ASSERT_TRUE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), true, 0.010, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 160);
    EXPECT_EQ(r.computation_mm, 152);
    EXPECT_EQ(r.capacity_m3s, Full(152, 5, 0.01).flow_m3s);
}

TEST_F(PipeSelectionTest, NoSizeLargeEnoughLeavesTheLastSizeInTheOutputs) {
    PipeSizeResult r;
    EXPECT_FALSE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), false, 0.040, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 200);
    EXPECT_EQ(r.capacity_m3s, Full(200, 5, 0.01).flow_m3s);
    // A lower fill ratio carries less: the suspended pipe at 0.8 needs a larger size.
    ASSERT_TRUE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), false, 0.0164, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 160);
    ASSERT_TRUE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), false, 0.0164, 0.8, 5, r));
    EXPECT_EQ(r.nominal_mm, 200);
}

TEST_F(PipeSelectionTest, AnUnreadablePieceFailsOnlyWhenReached) {
    PipeSizeResult r;
    // 110|160| : the empty last piece is reached only when 160 falls short.
    ASSERT_TRUE(SelectPipeSize(Pipe(u"尾竖线管"_s), false, 0.010, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 160);
    EXPECT_FALSE(SelectPipeSize(Pipe(u"尾竖线管"_s), false, 0.020, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 160);
    // 110|abc|200 : 200 would carry 10 L/s, but "abc" stands in the way.
    ASSERT_TRUE(SelectPipeSize(Pipe(u"坏管径"_s), false, 0.005, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 110);
    EXPECT_FALSE(SelectPipeSize(Pipe(u"坏管径"_s), false, 0.010, 1, 5, r));
    EXPECT_FALSE(PipeSizeCapacity(Pipe(u"坏管径"_s), false, 200, 1, 5, 0, r));
    EXPECT_TRUE(PipeSizeCapacity(Pipe(u"坏管径"_s), false, 110, 1, 5, 0, r));
}

TEST_F(PipeSelectionTest, MissingRoughnessNeverCarries) {
    PipeSizeResult r;
    EXPECT_FALSE(SelectPipeSize(Pipe(u"无粗糙系数"_s), false, 0.001, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 200);
    EXPECT_EQ(r.capacity_m3s, 0);
    EXPECT_FALSE(PipeSizeCapacity(Pipe(u"无粗糙系数"_s), false, 110, 1, 5, 0, r));
    EXPECT_FALSE(FindPipeSlope(Pipe(u"无粗糙系数"_s), false, 110, 0.001, 1, r));
}

TEST_F(PipeSelectionTest, CapacityOfAListedSizeOnly) {
    PipeSizeResult r;
    ASSERT_TRUE(PipeSizeCapacity(Pipe(u"PVC-U排水管"_s), true, 160, 1, 5, 99, r));
    EXPECT_EQ(r.computation_mm, 152);
    EXPECT_EQ(r.prefix, u"dn"_s);
    EXPECT_EQ(r.capacity_m3s, Full(152, 5, 0.01).flow_m3s);
    EXPECT_FALSE(PipeSizeCapacity(Pipe(u"PVC-U排水管"_s), true, 125, 1, 5, 0, r));
    EXPECT_FALSE(PipeSizeCapacity(Pipe(u"不存在"_s), true, 160, 1, 5, 0, r));
}

TEST_F(PipeSelectionTest, SlopeStartsAt2PerMille) {
    PipeSizeResult r;
    ASSERT_TRUE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), false, 200, 0.010, 1, r));
    EXPECT_EQ(r.slope_permille, 2);
    EXPECT_EQ(r.capacity_m3s, Full(200, 2, 0.01).flow_m3s);
    EXPECT_EQ(r.computation_mm, 200);
    EXPECT_EQ(r.prefix, u"dn"_s);
}

TEST_F(PipeSelectionTest, LeastWholeSlopeThatCarriesTheFlow) {
    PipeSizeResult r;
    ASSERT_TRUE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), false, 110, 0.010, 1, r));
    EXPECT_EQ(r.slope_permille, 14); // 6.1 L/s at 5 ‰ grows with the root of the slope
    EXPECT_GE(r.capacity_m3s, 0.010);
    EXPECT_LT(Full(110, 13, 0.01).flow_m3s, 0.010);
    // 125 is not listed: the last size, 200, is used.
    ASSERT_TRUE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), true, 125, 0.040, 1, r));
    EXPECT_EQ(r.nominal_mm, 200);
    EXPECT_EQ(r.computation_mm, 190.2);
}

// 110 mm plastic carries 47.5 L/s at 5 m/s; 60 L/s needs about 6.3 m/s, which a steel pipe may
// run at (up to 10 m/s).
TEST_F(PipeSelectionTest, PlasticStopsAt5MetresPerSecondOtherPipesAt10) {
    PipeSizeResult r;
    EXPECT_FALSE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), false, 110, 0.060, 1, r));
    EXPECT_GT(r.velocity_ms, 5);
    EXPECT_LE(Full(110, r.slope_permille - 1, 0.01).velocity_ms, 5);
    EXPECT_LT(r.capacity_m3s, 0.060);

    WriteCustom(u"[PVC-U排水管]\r\nDiamter=110|160|200\r\nInnerDiamter=103.6|152|190.2\r\n"
                u"Prefix=dn\r\nCrudeRadio=0.01\r\nPipeType=钢管\r\n"_s);
    ASSERT_TRUE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), false, 110, 0.060, 1, r));
    EXPECT_GT(r.velocity_ms, 5);
    EXPECT_LE(r.velocity_ms, 10);
    EXPECT_LT(Full(110, r.slope_permille - 1, 0.01).flow_m3s, 0.060);

    // A concrete pipe is no metal: it stops where plastic does.
    WriteCustom(u"[PVC-U排水管]\r\nDiamter=110|160|200\r\nInnerDiamter=103.6|152|190.2\r\n"
                u"Prefix=dn\r\nCrudeRadio=0.01\r\nPipeType=混凝土管\r\n"_s);
    EXPECT_FALSE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), false, 110, 0.060, 1, r));
    EXPECT_GT(r.velocity_ms, 5);
    EXPECT_LE(Full(110, r.slope_permille - 1, 0.01).velocity_ms, 5);
}

TEST_F(PipeSelectionTest, CustomSectionReplacesTheDatabasePipeInEveryRoutine) {
    WriteCustom(u"[PVC-U排水管]\r\nDiamter=75|90|110\r\nInnerDiamter=69|83|101\r\nPrefix=De\r\n"
                u"CrudeRadio=0.012\r\nPipeType=铸铁管\r\n"_s);
    PipeSizeResult r;
    ASSERT_TRUE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), true, 0.002, 1, 5, r));
    EXPECT_EQ(r.prefix, u"De"_s);
    EXPECT_EQ(r.capacity_m3s, Full(r.computation_mm, 5, 0.012).flow_m3s);
    EXPECT_FALSE(SelectPipeSize(Pipe(u"PVC-U排水管"_s), false, 0.010, 1, 5, r));
    EXPECT_EQ(r.nominal_mm, 110); // the database's 160 and 200 are gone
    EXPECT_FALSE(PipeSizeCapacity(Pipe(u"PVC-U排水管"_s), false, 160, 1, 5, 0, r));
    ASSERT_TRUE(PipeSizeCapacity(Pipe(u"PVC-U排水管"_s), true, 90, 1, 5, 0, r));
    EXPECT_EQ(r.computation_mm, 83);
    ASSERT_TRUE(FindPipeSlope(Pipe(u"PVC-U排水管"_s), false, 110, 0.060, 1, r));
    EXPECT_GT(r.velocity_ms, 5); // the custom pipe type is no plastic
}

// A database that cannot be read is an error the caller shows, never "no size".
TEST_F(PipeSelectionTest, DatabaseErrorsReachTheCaller) {
    db_.writer().Execute(u"DROP TABLE pipe"_s);
    const PipeCatalogue catalogue(Sources());
    const Result<PipeDescriptor> pipe = catalogue.Current()->UsableSeries(u"PVC-U排水管"_s, false);
    ASSERT_FALSE(pipe.ok());
    EXPECT_FALSE(pipe.error().Text().isEmpty());
    EXPECT_THROW(catalogue.Descriptor(u"PVC-U排水管"_s), RainError);
}

// The slope search as it has always been written: every whole slope from 2 ‰ in turn.
bool LeastSlopeWalk(double diameter_mm, double fill, double roughness, double limit_ms,
                    double flow_m3s, double& slope_permille, SectionFlow& flow) {
    double slope = 2;
    for (int i = 0; i < 10'000; ++i) {
        slope_permille = slope;
        flow = {};
        if (!CircularSectionFlow(diameter_mm, fill, slope, roughness, flow))
            return false;
        if (flow.velocity_ms > limit_ms)
            return false;
        if (flow.flow_m3s >= flow_m3s)
            return true;
        slope = slope + 1;
    }
    return false;
}

struct SlopeCase {
    const char* name;
    double diameter_mm, fill, roughness, limit_ms, flow_m3s;
};

class LeastSlopeAgainstWalk : public testing::TestWithParam<SlopeCase> {};

TEST_P(LeastSlopeAgainstWalk, FindsTheWalksSlope) {
    const SlopeCase& c = GetParam();
    double searchSlope = -1;
    double walkSlope = -1;
    SectionFlow search{9, 9, 9, 9, 9};
    SectionFlow walk{9, 9, 9, 9, 9};
    EXPECT_EQ(LeastSlopeForFlow(c.diameter_mm, c.fill, c.roughness, c.limit_ms, c.flow_m3s,
                                searchSlope, search),
              LeastSlopeWalk(c.diameter_mm, c.fill, c.roughness, c.limit_ms, c.flow_m3s, walkSlope,
                             walk));
    EXPECT_EQ(searchSlope, walkSlope);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(search.velocity_ms),
              std::bit_cast<std::uint64_t>(walk.velocity_ms));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(search.flow_m3s),
              std::bit_cast<std::uint64_t>(walk.flow_m3s));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The velocity of 110 mm at 50 ‰: a limit it meets exactly, which is not "over" it.
const double kVelocityAt50 = Full(110, 50, 0.01).velocity_ms;

INSTANTIATE_TEST_SUITE_P(Rows, LeastSlopeAgainstWalk,
                         testing::Values(SlopeCase{"CarriesAt2", 200, 1, 0.01, 5, 0.010},
                                         SlopeCase{"CarriesLater", 110, 1, 0.01, 5, 0.010},
                                         SlopeCase{"PartFull", 160, 0.8, 0.013, 10, 0.030},
                                         SlopeCase{"VelocityLimitFirst", 110, 1, 0.01, 5, 0.060},
                                         SlopeCase{"VelocityLimitMetExactly", 110, 1, 0.01,
                                                   kVelocityAt50, 1},
                                         SlopeCase{"NoSlopeEnough", 20, 1, 0.013, 1e9, 1},
                                         SlopeCase{"CarriesAtTheLastSlope", 110, 1, 0.01, 1e9,
                                                   Full(110, 10'001, 0.01).flow_m3s},
                                         SlopeCase{"ZeroFlow", 110, 1, 0.01, 5, 0},
                                         SlopeCase{"NaNFlow", 110, 1, 0.01, 5, kNaN},
                                         SlopeCase{"RoughnessZero", 110, 1, 0, 5, 0.01},
                                         SlopeCase{"NegativeRoughness", 110, 1, -0.01, 5, 0.01},
                                         SlopeCase{"NoDiameter", 0, 1, 0.01, 5, 0.01}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every caller reads a material through the same source, which names a broken definition or an
// unreadable file instead of answering "no size".
TEST_F(PipeSelectionTest, TheSourceNamesWhatKeepsAMaterialFromSizing) {
    const PipeCatalogue catalogue(Sources());
    const auto pipes = catalogue.Current();
    EXPECT_TRUE(pipes->UsableSeries(u"PVC-U排水管"_s, true).ok());
    const struct {
        const char16_t* name;
        const char16_t* text;
    } faults[] = {
        {u"坏管径", u"的 [坏管径]：第2个管径（Diamter）“abc”不是正数"},
        {u"无粗糙系数", u"的 [无粗糙系数]：粗糙系数（CrudeRadio）应为正数"},
        {u"尾竖线管", u"的 [尾竖线管]：第3个管径（Diamter）“”不是正数"},
    };
    for (const auto& f : faults) {
        const Result<PipeDescriptor> pipe = pipes->UsableSeries(QString::fromUtf16(f.name), false);
        ASSERT_FALSE(pipe.ok()) << QString::fromUtf16(f.name).toStdString();
        EXPECT_EQ(pipe.error().code, ErrorCode::PipeDefinitionFault);
        EXPECT_TRUE(pipe.error().Text().startsWith(u"自定义管道文件 "_s + Sources().customPipeFile))
            << pipe.error().Text().toStdString();
        EXPECT_TRUE(pipe.error().Text().endsWith(QString::fromUtf16(f.text)))
            << pipe.error().Text().toStdString();
    }

    // A file that cannot be read is named by every lookup, not replaced by the database's
    // material of the same name.
    // (A folder in its place cannot be read even by a user who reads every file.)
    ASSERT_TRUE(QFile::remove(Sources().customPipeFile));
    ASSERT_TRUE(QDir().mkdir(Sources().customPipeFile));
    const PipeCatalogue unreadable(Sources());
    const Result<PipeDescriptor> pipe = unreadable.Current()->UsableSeries(u"PVC-U排水管"_s, true);
    ASSERT_FALSE(pipe.ok());
    EXPECT_EQ(pipe.error().code, ErrorCode::PipeFileUnreadable);
    EXPECT_TRUE(pipe.error().Text().startsWith(u"无法读取自定义管道文件 "_s))
        << pipe.error().Text().toStdString();
}

} // namespace
