#include "common/rain_error.h"
#include "common/text_codec.h"
#include "hydraulics/pipe_catalogue.h"
#include "support/qstring_print.h"
#include "support/test_formula_db.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PipeCatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        db_.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190.2"_s, u"dn"_s,
                    0.009);
        db_.AddPipe(u"铸铁管"_s, u"铸铁管"_s, u"100|150"_s, u"100|150"_s, u"DN"_s, 0.013);
    }

    void WriteCustom(const QString& text, bool gbk = true) {
        QFile f(CustomFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gbk ? ToGbk(text) : text.toUtf8());
    }
    QString CustomFile() const { return dir_.filePath(u"自定义管道.ini"_s); }
    PipeSources Sources() { return {&db_.Open(), CustomFile()}; }

    TestFormulaDb db_;
    QTemporaryDir dir_;
};

TEST_F(PipeCatalogueTest, ReadsTheFirstDatabaseRowWithoutACustomFile) {
    db_.AddPipe(u"PVC-U排水管"_s, u"钢管"_s, u"999"_s, u"999"_s, u"X"_s, 0.5); // a later duplicate
    const PipeDescriptor pipe = ReadPipeDescriptor(Sources(), u"PVC-U排水管"_s);
    EXPECT_EQ(pipe.PipeName, u"PVC-U排水管"_s);
    EXPECT_EQ(pipe.NominalDiameters, (QStringList{u"110"_s, u"160"_s, u"200"_s}));
    EXPECT_EQ(pipe.InnerAt(1), 152);
    EXPECT_EQ(pipe.Prefix, u"dn"_s);
    EXPECT_EQ(pipe.CrudeRadio, 0.009);
    EXPECT_EQ(pipe.PipeType, u"塑料管"_s);
    EXPECT_EQ(PipeTypeOf(Sources(), u"铸铁管"_s), u"铸铁管"_s);
}

TEST_F(PipeCatalogueTest, ANameFoundNowhereIsEmpty) {
    WriteCustom(u"[ABC]\r\nDiamter=110\r\n"_s);
    const PipeDescriptor pipe = ReadPipeDescriptor(Sources(), u"不锈钢管"_s);
    EXPECT_TRUE(pipe.PipeName.isEmpty());
    EXPECT_TRUE(pipe.NominalDiameters.isEmpty());
    EXPECT_TRUE(pipe.InnerDiameters.isEmpty());
    EXPECT_TRUE(pipe.Prefix.isEmpty());
    EXPECT_EQ(pipe.CrudeRadio, 0);
    EXPECT_TRUE(PipeTypeOf(Sources(), u"不锈钢管"_s).isEmpty());
    EXPECT_TRUE(ReadPipeDescriptor(PipeSources{}, u"PVC-U排水管"_s).PipeName.isEmpty());
}

// Files made by the Windows program are GBK; files edited elsewhere may be UTF-8.
class CustomPipeEncoding : public PipeCatalogueTest, public testing::WithParamInterface<bool> {};

TEST_P(CustomPipeEncoding, CustomSectionReplacesTheDatabaseMaterial) {
    WriteCustom(u"[PVC-U排水管]\r\nDiamter=75|90\r\nInnerDiamter=69|83\r\nPrefix=De\r\n"
                u"CrudeRadio=0.012\r\nPipeType=钢管\r\n"_s,
                GetParam());
    const PipeDescriptor pipe = ReadPipeDescriptor(Sources(), u"PVC-U排水管"_s);
    EXPECT_EQ(pipe.PipeName, u"PVC-U排水管"_s);
    EXPECT_EQ(pipe.NominalDiameters, (QStringList{u"75"_s, u"90"_s}));
    EXPECT_EQ(pipe.InnerDiameters, (QStringList{u"69"_s, u"83"_s}));
    EXPECT_EQ(pipe.Prefix, u"De"_s);
    EXPECT_EQ(pipe.CrudeRadio, 0.012);
    EXPECT_EQ(pipe.PipeType, u"钢管"_s);
    EXPECT_EQ(PipeTypeOf(Sources(), u"PVC-U排水管"_s), u"钢管"_s);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CustomPipeEncoding, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Gbk" : "Utf8"; });

TEST_F(PipeCatalogueTest, SectionNamesMatchExactly) {
    WriteCustom(u"[pvc-u排水管]\r\nDiamter=75\r\nPipeType=钢管\r\n"_s);
    EXPECT_EQ(ReadPipeDescriptor(Sources(), u"PVC-U排水管"_s).NominalDiameters.size(), 3);
    EXPECT_EQ(PipeTypeOf(Sources(), u"PVC-U排水管"_s), u"塑料管"_s);
    EXPECT_EQ(ReadPipeDescriptor(Sources(), u"pvc-u排水管"_s).NominalAt(0), 75);
}

TEST_F(PipeCatalogueTest, UnreadablePiecesOnlyShowWhenReached) {
    WriteCustom(u"[尾竖线]\r\nDiamter=110|160|\r\nInnerDiamter=100\r\nCrudeRadio=abc\r\n"
                u"[空]\r\nDiamter=\r\n"_s);
    const PipeDescriptor pipe = ReadPipeDescriptor(Sources(), u"尾竖线"_s);
    EXPECT_EQ(pipe.NominalDiameters, (QStringList{u"110"_s, u"160"_s, u""_s}));
    EXPECT_EQ(pipe.NominalAt(1), 160);
    EXPECT_EQ(pipe.NominalAt(2), std::nullopt); // the empty piece after the last "|"
    EXPECT_EQ(pipe.NominalAt(3), std::nullopt);
    EXPECT_EQ(pipe.InnerAt(0), 100);
    EXPECT_EQ(pipe.InnerAt(1), std::nullopt); // the inner list is shorter
    EXPECT_EQ(pipe.CrudeRadio, 0);            // not a number
    EXPECT_TRUE(pipe.PipeType.isEmpty());
    EXPECT_TRUE(ReadPipeDescriptor(Sources(), u"空"_s).NominalDiameters.isEmpty());
}

TEST_F(PipeCatalogueTest, MaterialListAddsCustomNamesFromTheLastSectionBack) {
    WriteCustom(u"[HDPE双壁波纹管]\r\nDiamter=200\r\n[铸铁管]\r\n[pvc-u排水管]\r\n[UPVC]\r\n"_s);
    EXPECT_EQ(PipeMaterialList(Sources()),
              (QStringList{u"PVC-U排水管"_s, u"铸铁管"_s, u"UPVC"_s, u"HDPE双壁波纹管"_s}));
    EXPECT_EQ(PipeMaterialList({&db_.Open(), dir_.filePath(u"missing.ini"_s)}),
              (QStringList{u"PVC-U排水管"_s, u"铸铁管"_s}));
}

TEST_F(PipeCatalogueTest, DatabaseErrorsReachTheCaller) {
    db_.writer().Execute(u"DROP TABLE pipe"_s);
    EXPECT_THROW(PipeMaterialList(Sources()), RainError);
    EXPECT_THROW(ReadPipeDescriptor(Sources(), u"铸铁管"_s), RainError);
    EXPECT_THROW(PipeTypeOf(Sources(), u"铸铁管"_s), RainError);
}

class VerticalPipeTest : public testing::Test {
protected:
    void SetUp() override {
        db_.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
        db_.AddVerticalPipe(u"塑料管"_s, u"50"_s, u"dn"_s, 3.452);
        db_.AddVerticalPipe(u"塑料管"_s, u"63"_s, u"dn"_s, 3.458);
        db_.AddVerticalPipe(u"塑料管"_s, u"75"_s, u"dn"_s, 3.46);
        db_.AddVerticalPipe(u"铸铁管"_s, u"100"_s, u"DN"_s, 9.5);
    }
    TestFormulaDb db_;
};

// The flow per pipe is compared as its two-decimal text: 3.456 asks for 3.46 and skips the
// 3.458 row that would carry it; 3.454 asks for 3.45 and takes the 3.452 row.
TEST_F(VerticalPipeTest, SmallestSizeReachingTheFlowAtTwoDecimals) {
    struct Case {
        const char16_t* type;
        double flow_ls;
        const char16_t* size;
        double capacity_ls;
    };
    const Case cases[] = {
        {u"塑料管", 3.456, u"dn75", 3.46},
        {u"塑料管", 3.454, u"dn50", 3.452},
        {u"塑料管", 0, u"dn50", 3.452},
        {u"塑料管", 12.8, u"dn110", 12.8},
        {u"塑料管", 12.81, u"", 0},
        {u"铸铁管", 3.456, u"DN100", 9.5},
        {u"钢管", 1, u"", 0},
    };
    FormulaDatabase& db = db_.Open();
    for (const Case& c : cases) {
        QString size = u"stale"_s;
        double capacity_ls = -1;
        SelectVerticalPipe(db, QString::fromUtf16(c.type), c.flow_ls, size, capacity_ls);
        EXPECT_EQ(size, QString::fromUtf16(c.size)) << c.flow_ls;
        EXPECT_EQ(capacity_ls, c.capacity_ls) << c.flow_ls;
    }
}

TEST_F(VerticalPipeTest, DatabaseErrorsReachTheCaller) {
    db_.writer().Execute(u"DROP TABLE Table_G"_s);
    QString size;
    double capacity_ls = 0;
    EXPECT_THROW(SelectVerticalPipe(db_.Open(), u"塑料管"_s, 3.456, size, capacity_ls), RainError);
}

} // namespace
