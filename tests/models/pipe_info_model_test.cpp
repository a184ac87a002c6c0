#include "models/pipe_info_model.h"

#include "common/text_codec.h"
#include "engine/hydraulics/pipe_selection.h"
#include "support/file_bytes.h"
#include "support/qstring_print.h"
#include "support/recorded_prompts.h"
#include "support/test_formula_db.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kOtherSection = u"; kept as it is\r\n[钢管X]\r\nDiamter=100\r\nInnerDiamter=90\r\n"
                              u"Prefix=D\r\nCrudeRadio=0.012\r\nPipeType=钢管\r\n"_s;

// Public, so that the table of refusals can edit through it.
class PipeEditorTest : public ::testing::Test {
public:
    PipeEditorTest() {
        db.AddPipe(u"PVC"_s, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190.2"_s, u"dn"_s, 0.01);
        db.AddPipe(u"混凝土"_s, u"混凝土管"_s, u"300|400"_s, u"300|400"_s, u"d"_s, 0.013);
        db.AddVerticalPipe(u"铸铁管"_s, u"100"_s, u"DN"_s, 9.0);
        sources.db = &db.Open();
        sources.customPipeFile = dir.filePath(u"自定义管道.ini"_s);
    }

    PipeInfoModel& Create(int selected = 0) {
        model = std::make_unique<PipeInfoModel>(sources, prompts);
        model->FormCreate(
            {u"PVC"_s, u"混凝土"_s, u"矩形明沟"_s, u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s},
            selected);
        return *model;
    }

    // A typed name: nothing selected, the fields start empty.
    void TypeName(const QString& name) {
        model->cbb_Pipe.itemIndex = -1;
        model->cbb_Pipe.text = name;
        model->cbb_PipeChange();
    }

    void AddRow(const QString& nominal, const QString& inner) {
        model->Button1Click(1);
        model->SetCell(model->currentRow, 0, nominal);
        model->SetCell(model->currentRow, 1, inner);
    }

    TestFormulaDb db;
    QTemporaryDir dir;
    PipeSources sources;
    RecordedPrompts prompts;
    std::unique_ptr<PipeInfoModel> model;
};

TEST_F(PipeEditorTest, OpensOnTheMainSelectionWithoutDitchKindsAndEveryPipeType) {
    PipeInfoModel& m = Create(3); // a ditch kind was selected
    EXPECT_EQ(m.cbb_Pipe.items, (QStringList{u"PVC"_s, u"混凝土"_s}));
    EXPECT_EQ(m.cbb_Pipe.SelectedText(), u"PVC"_s);
    EXPECT_EQ(m.cbb_PipeType.items,
              (QStringList{u"塑料管"_s, u"铸铁管"_s, u"钢管"_s, u"混凝土管"_s}));
    EXPECT_EQ(m.lbl_HW, u"曼宁粗糙系数n："_s);
    EXPECT_EQ(m.edt_HW.text, u"0.01"_s);
    ASSERT_EQ(m.rows.size(), 3);
    EXPECT_EQ(m.rows[2].nominal, u"200"_s);
    EXPECT_EQ(m.rows[2].inner, u"190.2"_s);

    m.cbb_Pipe.Select(1);
    m.cbb_PipeChange();
    EXPECT_EQ(m.cbb_PipeType.SelectedText(), u"混凝土管"_s);
    EXPECT_EQ(m.edt_Pre.text, u"d"_s);
}

TEST_F(PipeEditorTest, SavingAnUnchangedMaterialWritesItsSectionAndKeepsTheOthers) {
    WriteAll(sources.customPipeFile, ToGbk(kOtherSection));
    Create().Button1Click(5);
    EXPECT_EQ(ReadAll(sources.customPipeFile),
              ToGbk(kOtherSection + u"[PVC]\r\nDiamter=110|160|200\r\nInnerDiamter=103.6|152|190.2"
                                    u"\r\nPrefix=dn\r\nCrudeRadio=0.01\r\nPipeType=塑料管\r\n"_s));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"保存成功"_s);
}

TEST_F(PipeEditorTest, ANewSeriesIsReadBackListedAndUsedByTheNextCalculation) {
    Create();
    TypeName(u" UPVC "_s);
    EXPECT_TRUE(model->rows.isEmpty());
    EXPECT_EQ(model->edt_HW.text, u"0.013"_s);
    model->edt_Pre.text = u"De"_s;
    // Blanks around a cell are typing, not part of the number.
    AddRow(u"110 "_s, u" 100"_s);
    AddRow(u"160"_s, u"150"_s);
    AddRow(u"200"_s, u"190"_s);
    model->cbb_PipeType.Select(2);
    QStringList saved;
    model->onSaved = [&saved](const QString& name) { saved.append(name); };
    model->Button1Click(5);
    EXPECT_EQ(saved, QStringList{u"UPVC"_s});
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"保存成功"_s);

    const PipeDescriptor pipe = ReadPipeDescriptor(sources, u"UPVC"_s);
    EXPECT_EQ(pipe.NominalDiameters, (QStringList{u"110"_s, u"160"_s, u"200"_s}));
    EXPECT_EQ(pipe.InnerDiameters, (QStringList{u"100"_s, u"150"_s, u"190"_s}));
    EXPECT_EQ(pipe.Prefix, u"De"_s);
    EXPECT_DOUBLE_EQ(pipe.CrudeRadio, 0.013);
    EXPECT_EQ(pipe.PipeType, u"钢管"_s);
    EXPECT_TRUE(PipeMaterialList(sources).contains(u"UPVC"_s));

    // 150 mm at 10 ‰ with n 0.013 carries 15.2 L/s; 100 mm carries 5.2 L/s.
    PipeSizeResult size;
    ASSERT_TRUE(
        SelectPipeSize(PipeCatalogue(sources).Descriptor(u"UPVC"_s), true, 0.010, 1.0, 10, size));
    EXPECT_EQ(size.nominal_mm, 160);
    EXPECT_EQ(size.prefix, u"De"_s);
}

// Typing over a listed material starts a new one; correcting the new name keeps its rows.
TEST_F(PipeEditorTest, TypingANameEmptiesTheFieldsOnceThenOnlyRenames) {
    Create();
    model->cbb_PipeEdited(u"U"_s);
    EXPECT_TRUE(model->rows.isEmpty());
    EXPECT_EQ(model->edt_HW.text, u"0.013"_s);
    AddRow(u"110"_s, u"100"_s);
    model->cbb_PipeEdited(u"UPVC"_s);
    EXPECT_EQ(model->rows.size(), 1);
    EXPECT_FALSE(model->cbb_Pipe.HasSelection());
    EXPECT_EQ(model->cbb_Pipe.text, u"UPVC"_s);
}

TEST_F(PipeEditorTest, AnEditedDatabaseSeriesTakesItsPlace) {
    Create();
    model->SetCell(0, 0, u"90"_s);
    model->SetCell(0, 1, u"83.6"_s);
    model->Button1Click(5);
    PipeSizeResult size;
    ASSERT_TRUE(
        SelectPipeSize(PipeCatalogue(sources).Descriptor(u"PVC"_s), true, 0.001, 1.0, 10, size));
    EXPECT_EQ(size.nominal_mm, 90);
}

// Two windows on one pipe file: a material the other window saved meanwhile stays, and one it
// changed after this window showed it is not saved over without the user seeing it first.
TEST_F(PipeEditorTest, AnotherWindowsSavesAreKeptAndNotSavedOver) {
    const QString pvc = u"[PVC]\r\nDiamter=110|160|200\r\nInnerDiamter=103.6|152|190.2\r\n"
                        u"Prefix=dn\r\nCrudeRadio=0.01\r\nPipeType=塑料管\r\n"_s;
    Create(); // shows the database's PVC: no section of it in the file
    WriteAll(sources.customPipeFile, ToGbk(kOtherSection));
    model->Button1Click(5);
    EXPECT_EQ(ReadAll(sources.customPipeFile), ToGbk(kOtherSection + pvc));

    // The other window saves its own PVC after this one showed it.
    const QString theirs = kOtherSection + QString(pvc).replace(u"0.01\r"_s, u"0.011\r"_s);
    WriteAll(sources.customPipeFile, ToGbk(theirs));
    model->SetCell(0, 0, u"90"_s);
    model->SetCell(0, 1, u"83.6"_s);
    prompts = RecordedPrompts();
    model->Button1Click(5);
    EXPECT_EQ(ReadAll(sources.customPipeFile), ToGbk(theirs));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);
    EXPECT_TRUE(prompts.messages[0].text.contains(u"管道材质“PVC”已在另一个窗口中被修改"_s));
    EXPECT_EQ(model->rows[0].nominal, u"90"_s); // the user's edits stay in the window

    model->Button1Click(5); // told once: now the user's series is saved
    EXPECT_EQ(ReadPipeDescriptor(sources, u"PVC"_s).NominalDiameters.value(0), u"90"_s);
    EXPECT_EQ(ReadPipeDescriptor(sources, u"钢管X"_s).CrudeRadio, 0.012);
    EXPECT_FALSE(QFile::exists(sources.customPipeFile + u".lock"_s));
}

TEST_F(PipeEditorTest, WhatCannotBeReadBackIsRefusedAndNothingIsWritten) {
    struct Refusal {
        const char* name;
        std::function<void(PipeEditorTest&)> edit;
        const char16_t* control;
        const char16_t* message;
    };
    const Refusal refusals[] = {
        {"empty_name", [](PipeEditorTest& t) { t.TypeName(u"  "_s); }, u"cbb_Pipe",
         u"出错：[管道材质]不能为空，请填写名称！"},
        {"bracket", [](PipeEditorTest& t) { t.model->cbb_Pipe.text = u"PE[100]"_s; }, u"cbb_Pipe",
         u"出错：[管道材质]的名称不能含有“[”或“]”！"},
        {"case_only_duplicate", [](PipeEditorTest& t) { t.model->cbb_Pipe.text = u"pvc"_s; },
         u"cbb_Pipe", u"出错：已有管道材质“PVC”，名称只差大小写，请用原名或另起名称！"},
        {"ditch_kind", [](PipeEditorTest& t) { t.model->cbb_Pipe.text = u"矩形暗沟2"_s; },
         u"cbb_Pipe", u"出错：[管道材质]的名称不能含有沟渠类型“矩形暗沟”！"},
        {"hazen_williams_c", [](PipeEditorTest& t) { t.model->edt_HW.text = u"130"_s; }, u"edt_HW",
         u"出错：[曼宁粗糙系数n]数值有误，请检查！"},
        {"roughness_too_small", [](PipeEditorTest& t) { t.model->edt_HW.text = u"0.001"_s; },
         u"edt_HW", u"出错：[曼宁粗糙系数n]数值有误，请检查！"},
        {"empty_cell", [](PipeEditorTest& t) { t.model->SetCell(1, 1, u" "_s); }, u"StringGrid1",
         u"出错：第2行[计算内径(mm)]数值有误，请检查！"},
        {"text_cell", [](PipeEditorTest& t) { t.model->SetCell(2, 0, u"200mm"_s); }, u"StringGrid1",
         u"出错：第3行[管径]数值有误，请检查！"},
        {"quoted_cell", [](PipeEditorTest& t) { t.model->SetCell(0, 0, u"\"110\""_s); },
         u"StringGrid1", u"出错：第1行[管径]数值有误，请检查！"},
        {"not_ascending", [](PipeEditorTest& t) { t.model->MoveRow(2, 0); }, u"StringGrid1",
         u"出错：第2行[管径]应大于上一行，管径须从小到大排列！"},
        {"no_rows",
         [](PipeEditorTest& t) {
             t.model->rows.clear();
             t.model->currentRow = -1;
         },
         u"StringGrid1", u"出错：没有管径，请至少增加一行！"},
    };
    for (const Refusal& r : refusals) {
        prompts = RecordedPrompts();
        Create();
        r.edit(*this);
        model->Button1Click(5);
        EXPECT_EQ(prompts.balloons, QStringList{QString::fromUtf16(r.message)}) << r.name;
        EXPECT_EQ(prompts.balloonTargets.value(0), QString::fromUtf16(r.control)) << r.name;
        EXPECT_TRUE(prompts.messages.isEmpty()) << r.name;
        EXPECT_FALSE(QFile::exists(sources.customPipeFile)) << r.name;
    }
}

TEST_F(PipeEditorTest, AFailedWriteIsReportedNotCalledASuccess) {
    sources.customPipeFile = dir.filePath(u"missing/folder/自定义管道.ini"_s);
    bool saved = false;
    Create().onSaved = [&saved](const QString&) { saved = true; };
    model->Button1Click(5);
    EXPECT_FALSE(saved);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(u"出错：无法保存到 "_s));
}

TEST_F(PipeEditorTest, RowButtonsMoveAndDeleteOnlyWhereThereIsARow) {
    PipeInfoModel& m = Create();
    m.currentRow = 0;
    m.Button1Click(3); // up on the first row
    m.currentRow = 2;
    m.Button1Click(4); // down on the last row
    EXPECT_EQ(m.rows[0].nominal, u"110"_s);
    EXPECT_EQ(m.rows[2].nominal, u"200"_s);
    m.Button1Click(3);
    EXPECT_EQ(m.currentRow, 1);
    EXPECT_EQ(m.rows[1].nominal, u"200"_s);

    prompts.confirmAnswers = {false, true};
    m.Button1Click(2);
    EXPECT_EQ(m.rows.size(), 3);
    EXPECT_EQ(prompts.messages[0].text, u"确定删除[直径-200 计算内径-190.2]吗？"_s);
    m.Button1Click(2);
    EXPECT_EQ(m.rows.size(), 2);
    EXPECT_FALSE(m.Button1Click(1));
    EXPECT_TRUE(m.Button1Click(6));
}

} // namespace
