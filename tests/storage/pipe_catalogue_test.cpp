/*
 * Looks up pipe materials and vertical pipe sizes in a database and an optional custom ini file,
 * and checks which source wins. The fixtures fill a small database, the tests write the custom
 * file where needed, and Sources() hands both to the code under test. Two routes are covered: free
 * functions that take the sources on each call, and a PipeCatalogue that keeps what it has read.
 * Several tests ask both and require equal answers, so a change to one route must be made in the
 * other.
 */
#include "common/rain_error.h"
#include "common/text_codec.h"
#include "storage/files/pipe_catalogue.h"
#include "support/qstring_print.h"
#include "support/test_formula_db.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Shares one database and one temporary folder between the helpers of a test. GoogleTest builds a
// new fixture for each test, so added rows, dropped tables and custom files do not carry over.
class PipeCatalogueTest : public testing::Test {
protected:
    // The first material has inner diameters that differ from its nominal ones, so mixing up the
    // two lists shows in the results; the second has equal lists.
    void SetUp() override {
        db_.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190.2"_s, u"dn"_s,
                    0.009);
        db_.AddPipe(u"铸铁管"_s, u"铸铁管"_s, u"100|150"_s, u"100|150"_s, u"DN"_s, 0.013);
    }

    // Opening with WriteOnly empties an existing file, so a second call rewrites it in place
    // instead of appending. A failed ASSERT leaves only this helper, and the test itself goes on.
    void WriteCustom(const QString& text, bool gbk = true) {
        QFile f(CustomFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gbk ? ToGbk(text) : text.toUtf8());
    }
    // Gives the path only; the file does not exist until WriteCustom() has run, and a test that
    // skips that call sees the database alone.
    QString CustomFile() const { return dir_.filePath(u"自定义管道.ini"_s); }
    // The result points into db_, so it must not outlive the fixture.
    PipeSources Sources() { return {&db_.Open(), CustomFile()}; }

    TestFormulaDb db_;
    QTemporaryDir dir_;
};

TEST_F(PipeCatalogueTest, ReadsTheFirstDatabaseRowWithoutACustomFile) {
    db_.AddPipe(u"PVC-U排水管"_s, u"钢管"_s, u"999"_s, u"999"_s, u"X"_s, 0.5); // a later duplicate
    const PipeDescriptor pipe = ReadPipeDescriptor(Sources(), u"PVC-U排水管"_s);
    EXPECT_EQ(pipe.PipeName, u"PVC-U排水管"_s);
    EXPECT_EQ(pipe.NominalDiameters, (QStringList{u"110"_s, u"160"_s, u"200"_s}));
    // Positions count from 0: the second piece of "103.6|152|190.2" is 152.
    EXPECT_EQ(pipe.InnerAt(1), 152);
    EXPECT_EQ(pipe.Prefix, u"dn"_s);
    EXPECT_EQ(pipe.CrudeRadio, 0.009);
    EXPECT_EQ(pipe.PipeType, u"塑料管"_s);
    EXPECT_EQ(PipeTypeOf(Sources(), u"铸铁管"_s), u"铸铁管"_s);
}

TEST_F(PipeCatalogueTest, ANameFoundNowhereIsEmpty) {
    // The custom file exists but holds only another section, so the name is looked for in both
    // sources before the empty result.
    WriteCustom(u"[ABC]\r\nDiamter=110\r\n"_s);
    const PipeDescriptor pipe = ReadPipeDescriptor(Sources(), u"不锈钢管"_s);
    EXPECT_TRUE(pipe.PipeName.isEmpty());
    EXPECT_TRUE(pipe.NominalDiameters.isEmpty());
    EXPECT_TRUE(pipe.InnerDiameters.isEmpty());
    EXPECT_TRUE(pipe.Prefix.isEmpty());
    EXPECT_EQ(pipe.CrudeRadio, 0);
    EXPECT_TRUE(PipeTypeOf(Sources(), u"不锈钢管"_s).isEmpty());
    // With neither a database nor a file, the answer is an empty descriptor and not an exception.
    EXPECT_TRUE(ReadPipeDescriptor(PipeSources{}, u"PVC-U排水管"_s).PipeName.isEmpty());
}

// Files made by the Windows program are GBK; files edited elsewhere may be UTF-8.
class CustomPipeEncoding : public PipeCatalogueTest, public testing::WithParamInterface<bool> {};

TEST_P(CustomPipeEncoding, CustomSectionReplacesTheDatabaseMaterial) {
    // All five keys differ from the database row, so a value left over from it would show. The
    // row's three sizes must give way to the two given here, not be merged with them.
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
    // The three sizes are the database's: a section that differs only in case does not replace the
    // material, yet can be found under its own spelling, as the last check shows.
    EXPECT_EQ(ReadPipeDescriptor(Sources(), u"PVC-U排水管"_s).NominalDiameters.size(), 3);
    EXPECT_EQ(PipeTypeOf(Sources(), u"PVC-U排水管"_s), u"塑料管"_s);
    EXPECT_EQ(ReadPipeDescriptor(Sources(), u"pvc-u排水管"_s).NominalAt(0), 75);
}

TEST_F(PipeCatalogueTest, UnreadablePiecesOnlyShowWhenReached) {
    // "110|160|" splits into three pieces, the last one empty, while an empty value such as
    // "Diamter=" gives an empty list and not a list of one empty piece. Reading the descriptor
    // does not fail on bad pieces; NominalAt() and InnerAt() return no value for them.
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
    // Database names come first, then the sections from the end: UPVC is added, pvc-u排水管 and 铸铁管
    // are skipped as already listed, and HDPE双壁波纹管 comes last. Names are compared without regard
    // to case here, although a lookup by name is exact.
    WriteCustom(u"[HDPE双壁波纹管]\r\nDiamter=200\r\n[铸铁管]\r\n[pvc-u排水管]\r\n[UPVC]\r\n"_s);
    EXPECT_EQ(PipeMaterialList(Sources()),
              (QStringList{u"PVC-U排水管"_s, u"铸铁管"_s, u"UPVC"_s, u"HDPE双壁波纹管"_s}));
    EXPECT_EQ(PipeMaterialList({&db_.Open(), dir_.filePath(u"missing.ini"_s)}),
              (QStringList{u"PVC-U排水管"_s, u"铸铁管"_s}));
}

TEST_F(PipeCatalogueTest, DatabaseErrorsReachTheCaller) {
    // Without the table, the three calls must throw; an empty result would look the same as an
    // unknown material.
    db_.writer().Execute(u"DROP TABLE pipe"_s);
    EXPECT_THROW(PipeMaterialList(Sources()), RainError);
    EXPECT_THROW(ReadPipeDescriptor(Sources(), u"铸铁管"_s), RainError);
    EXPECT_THROW(PipeTypeOf(Sources(), u"铸铁管"_s), RainError);
}

// Compares field by field with EXPECT, so one run reports every field that differs, along with the
// name that was looked up.
void ExpectSameDescriptor(const PipeDescriptor& a, const PipeDescriptor& b, const QString& name) {
    EXPECT_EQ(a.PipeName, b.PipeName) << name.toStdString();
    EXPECT_EQ(a.NominalDiameters, b.NominalDiameters) << name.toStdString();
    EXPECT_EQ(a.InnerDiameters, b.InnerDiameters) << name.toStdString();
    EXPECT_EQ(a.Prefix, b.Prefix) << name.toStdString();
    EXPECT_EQ(a.CrudeRadio, b.CrudeRadio) << name.toStdString();
    EXPECT_EQ(a.PipeType, b.PipeType) << name.toStdString();
}

// The catalogue keeps what it read; it must answer as reading the file every time would, for the
// odd files people write: repeated sections and keys, case, comments, quotes, "[]".
TEST_F(PipeCatalogueTest, CatalogueAnswersAsTheFileReadEachTime) {
    // The text has a key before any section, section A twice, a key repeated in another case, a
    // commented-out key, a quoted number, spaces around a name and a value, and two sections that
    // differ only in case.
    WriteCustom(u"Diamter=1\r\n[A]\r\nDiamter=75|90\r\ndiamter=1\r\n;CrudeRadio=9\r\n"
                u"CrudeRadio=\"0.011\"\r\nPipeType=塑料管\r\n[a]\r\nPrefix=X\r\n[B ]\r\n"
                u"InnerDiamter = 70 \r\n[]\r\nDiamter=5\r\n[pvc-u排水管]\r\nDiamter=9\r\n"
                u"[PVC-U排水管]\r\nDiamter=8\r\n[A]\r\nPrefix=Y\r\n"_s);
    // One catalogue serves all the lookups, while ReadPipeDescriptor() is given the sources afresh
    // each time. The test fixes only that the two agree, not which of the repeated values wins.
    const PipeCatalogue catalogue(Sources());
    for (const QString& name : {u"A"_s, u"a"_s, u"B"_s, u"B "_s, u""_s, u"PVC-U排水管"_s,
                                u"pvc-u排水管"_s, u"铸铁管"_s, u"不锈钢管"_s})
        ExpectSameDescriptor(catalogue.Descriptor(name), ReadPipeDescriptor(Sources(), name), name);
    EXPECT_EQ(catalogue.MaterialList(), PipeMaterialList(Sources()));
    EXPECT_FALSE(catalogue.MaterialList().contains(u""_s)); // "[]" names no material
}

// An edit saved between two calculations counts at the next one, whether the file is rewritten
// in place with the same size or replaced by a save; a deleted file leaves the database's.
TEST_F(PipeCatalogueTest, AnEditedFileTakesEffectAtTheNextLookup) {
    WriteCustom(u"[PVC-U排水管]\r\nDiamter=75\r\n"_s);
    // The same catalogue must live through all the edits; a new one would read the current file
    // anyway and prove nothing about noticing a change.
    const PipeCatalogue catalogue(Sources());
    EXPECT_EQ(catalogue.Descriptor(u"PVC-U排水管"_s).NominalAt(0), 75);
    WriteCustom(u"[PVC-U排水管]\r\nDiamter=90\r\n"_s); // same size, in place
    // Both texts have the same length, and the two writes may fall within one step of the file
    // system's clock. Moving the time five seconds ahead makes the change visible whatever that
    // step is.
    QFile file(CustomFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(catalogue.Descriptor(u"PVC-U排水管"_s).NominalAt(0), 90);
    QString error;
    // The replacement may carry an earlier time than the one set ahead above, so looking only for
    // a newer time could miss it. The section for PVC-U排水管 is gone as well, and its first size
    // goes back to the database's 110.
    ASSERT_TRUE(WriteFileAtomically(CustomFile(), ToGbk(u"[UPVC]\r\nDiamter=50\r\n"_s), &error));
    EXPECT_EQ(catalogue.Descriptor(u"UPVC"_s).NominalAt(0), 50);
    EXPECT_EQ(catalogue.Descriptor(u"PVC-U排水管"_s).NominalAt(0), 110);
    EXPECT_EQ(catalogue.MaterialList().last(), u"UPVC"_s);
    ASSERT_TRUE(QFile::remove(CustomFile()));
    EXPECT_TRUE(catalogue.Descriptor(u"UPVC"_s).PipeName.isEmpty());
}

// A broken definition names the file, the section and the fault instead of reading as a flow too
// large for the material.
TEST_F(PipeCatalogueTest, DefinitionFaultsNameFileSectionAndFault) {
    // Most sections hold one fault each. 空管径 also lacks inner diameters and a roughness, yet only
    // its lack of sizes is expected, so the check stops at the first fault and looks at sizes
    // before the rest. 缺内径 has two sizes but one inner diameter, and its result depends on the
    // flag passed with it.
    WriteCustom(u"[空管径]\r\nDiamter=\r\n"
                u"[文字管径]\r\nDiamter=110|abc\r\nInnerDiamter=100|100\r\nCrudeRadio=0.01\r\n"
                u"[零管径]\r\nDiamter=0\r\nInnerDiamter=0\r\nCrudeRadio=0.01\r\n"
                u"[缺内径]\r\nDiamter=110|160\r\nInnerDiamter=100\r\nCrudeRadio=0.01\r\n"
                u"PipeType=塑料管\r\n"
                u"[负粗糙]\r\nDiamter=110\r\nInnerDiamter=100\r\nCrudeRadio=-0.01\r\n"
                u"[无粗糙]\r\nDiamter=110\r\nInnerDiamter=100\r\nCrudeRadio=nan\r\n"
                u"[怪类型]\r\nDiamter=110\r\nInnerDiamter=100\r\nCrudeRadio=0.01\r\n"
                u"PipeType=木管\r\n"
                u"[好管]\r\nDiamter=110\r\nInnerDiamter=100\r\nCrudeRadio=0.01\r\n"
                u"PipeType=钢管\r\n"
                u"[混凝土]\r\nDiamter=300\r\nInnerDiamter=300\r\nCrudeRadio=0.013\r\n"
                u"PipeType=混凝土管\r\n"_s);
    const PipeCatalogue catalogue(Sources());
    const QString file = u"自定义管道文件 "_s + CustomFile() + u" 的 "_s;
    // With byInner false, a size without an inner diameter is accepted, so 缺内径 appears twice with
    // different results. Positions in the messages count from 1: in "110|abc" the second size is
    // at fault.
    struct Case {
        const char16_t* name;
        bool byInner;
        const char16_t* fault; // after the file and section; empty: usable
    };
    const Case cases[] = {
        {u"空管径", true, u"没有管径（Diamter）"},
        {u"文字管径", true, u"第2个管径（Diamter）“abc”不是正数"},
        {u"零管径", false, u"第1个管径（Diamter）“0”不是正数"},
        {u"缺内径", true, u"第2个管径没有内径（InnerDiamter）"},
        {u"缺内径", false, u""},
        {u"负粗糙", true, u"粗糙系数（CrudeRadio）应为正数"},
        {u"无粗糙", true, u"粗糙系数（CrudeRadio）应为正数"},
        {u"怪类型", true, u"管道类型（PipeType）“木管”应为塑料管、铸铁管、钢管或混凝土管"},
        {u"好管", true, u""},
        {u"混凝土", true, u""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString fault = QString::fromUtf16(c.fault);
        EXPECT_EQ(catalogue.DefinitionFault(name, catalogue.Descriptor(name), c.byInner),
                  fault.isEmpty() ? QString() : file + u"["_s + name + u"]："_s + fault)
            << name.toStdString();
    }
    // One name comes from the database and the other from nowhere. Neither is defined in the
    // custom file, so there is no definition to blame and the text stays empty.
    for (const QString& name : {u"PVC-U排水管"_s, u"不锈钢管"_s})
        EXPECT_EQ(catalogue.DefinitionFault(name, catalogue.Descriptor(name), true), QString());
}

// Covers the choice of a vertical pipe by type and flow, with its own rows and no custom file.
class VerticalPipeTest : public testing::Test {
protected:
    void SetUp() override {
        // The largest size is added first, so a choice by row order would give dn110 for a flow of
        // 3.456 instead of dn75.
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
    // The size is the prefix followed by the nominal diameter. A flow of 12.8 is still carried by
    // the row of 12.8, but 12.81 exceeds every plastic size and gives an empty text and 0. 钢管
    // gives the same because it has no rows at all.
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
    const PipeCatalogue catalogue(PipeSources{&db, QString()});
    for (const Case& c : cases) {
        // Neither start value can be a real answer, so a call that found nothing and left its
        // outputs untouched would fail the comparison.
        QString size = u"stale"_s;
        double capacity_ls = -1;
        SelectVerticalPipe(db, QString::fromUtf16(c.type), c.flow_ls, size, capacity_ls);
        EXPECT_EQ(size, QString::fromUtf16(c.size)) << c.flow_ls;
        EXPECT_EQ(capacity_ls, c.capacity_ls) << c.flow_ls;
        // The catalogue keeps the table in memory and must answer the same.
        size = u"stale"_s;
        capacity_ls = -1;
        catalogue.SelectVerticalPipe(QString::fromUtf16(c.type), c.flow_ls, size, capacity_ls);
        EXPECT_EQ(size, QString::fromUtf16(c.size)) << c.flow_ls;
        EXPECT_EQ(capacity_ls, c.capacity_ls) << c.flow_ls;
    }
}

TEST_F(VerticalPipeTest, DatabaseErrorsReachTheCaller) {
    // The table is dropped before the call, which must then throw; an empty size would read as a
    // flow too large for the type.
    db_.writer().Execute(u"DROP TABLE Table_G"_s);
    QString size;
    double capacity_ls = 0;
    EXPECT_THROW(SelectVerticalPipe(db_.Open(), u"塑料管"_s, 3.456, size, capacity_ls), RainError);
}

} // namespace
