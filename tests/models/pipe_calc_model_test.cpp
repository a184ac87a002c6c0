#include "models/pipe_calc_model.h"

#include "support/recorded_prompts.h"
#include "support/file_bytes.h"
#include "support/qstring_print.h"
#include "support/test_formula_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Full-pipe capacities of the plastic series at 10 ‰, n 0.010, by inner diameter:
// dn110 (103.6 mm) 7.38 L/s, dn160 (152 mm) 20.51 L/s, dn200 (190.2 mm) 37.29 L/s. dn110 reaches
// 10 L/s first at 19 ‰: 7.379·√1.9 = 10.17 L/s at 1.21 m/s; its velocity passes 5 m/s at about
// 42 L/s.
class PipeToolTest : public ::testing::Test {
protected:
    PipeToolTest() {
        db.AddPipe(u"PVC"_s, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190.2"_s, u"dn"_s, 0.01);
        db.AddPipe(u"铸铁"_s, u"铸铁管"_s, u"100|150"_s, u"100|150"_s, u"DN"_s, 0.013);
        sources.db = &db.Open();
        sources.customPipeFile = dir.filePath(u"自定义管道.ini"_s);
    }

    PipeCalcModel& Open(const QString& flow = u"10"_s, int selected = 0) {
        model = std::make_unique<PipeCalcModel>(sources, prompts);
        QStringList main{u"PVC"_s,      u"铸铁"_s,     u"矩形明沟"_s,
                         u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s};
        model->Open(main, selected, u"10"_s, flow.toDouble());
        model->FormShow();
        return *model;
    }

    void BySize(int entry) {
        model->rb_ByPoDu.checked = false;
        model->rb_ByDiameter.checked = true;
        model->rb_ByPoDuClick();
        model->cbb_Diameter.Select(entry);
    }

    TestFormulaDb db;
    QTemporaryDir dir;
    PipeSources sources;
    RecordedPrompts prompts;
    std::unique_ptr<PipeCalcModel> model;
};

TEST_F(PipeToolTest, OpeningTakesTheMainWindowsValuesWithoutDitchKinds) {
    PipeCalcModel& m = Open(u"12.345"_s, 4); // a ditch kind was selected
    EXPECT_EQ(m.cbb_Pipe.items, (QStringList{u"PVC"_s, u"铸铁"_s}));
    EXPECT_EQ(m.cbb_Pipe.SelectedText(), u"PVC"_s);
    EXPECT_EQ(m.edt_Flow.text, u"12.35"_s);
    EXPECT_EQ(m.cbb_Diameter.items, (QStringList{u"dn110"_s, u"dn160"_s, u"dn200"_s}));
    EXPECT_FALSE(m.cbb_Diameter.enabled);
    EXPECT_EQ(m.lbl_RealFlow.caption, u"管径：dn160；排水能力：20.51L/s(73.84m3/h)"_s);
}

TEST_F(PipeToolTest, AFlowOfZeroOpensWithAnEmptyLineAndNoHint) {
    PipeCalcModel& m = Open(u"0"_s);
    EXPECT_TRUE(m.lbl_RealFlow.caption.isEmpty());
    EXPECT_TRUE(prompts.balloons.isEmpty());
    m.btn_CalcClick(); // now on screen: the hint shows
    EXPECT_EQ(prompts.balloons, QStringList{u"出错：[雨水流量]数值有误，请检查！"_s});
    EXPECT_EQ(prompts.focused, QStringList{u"edt_Flow"_s});
}

TEST_F(PipeToolTest, KnownSlopeFindsTheSameSizeInEveryFlowUnit) {
    const struct {
        const char16_t* flow;
        int unit;
    } flows[] = {{u"10", 0}, {u"0.01", 1}, {u"36", 2}};
    for (const auto& f : flows) {
        PipeCalcModel& m = Open();
        m.lbl_RealFlow.caption.clear();
        m.edt_Flow.text = QString::fromUtf16(f.flow);
        m.cbb_Flow.Select(f.unit);
        m.btn_CalcClick();
        EXPECT_EQ(m.lbl_RealFlow.caption, u"管径：dn160；排水能力：20.51L/s(73.84m3/h)"_s);
        EXPECT_EQ(m.cbb_Diameter.SelectedText(), u"dn160"_s);
    }
}

TEST_F(PipeToolTest, KnownSizeWritesTheSlopeThatTheKnownSlopeModeThenUses) {
    Open();
    BySize(0);
    model->btn_CalcClick();
    EXPECT_EQ(model->lbl_RealFlow.caption, u"坡度：19.00‰；排水能力：10.17L/s(36.62m3/h)"_s);
    EXPECT_EQ(model->edt_PoDu.text, u"19.00"_s);
    EXPECT_TRUE(model->cbb_Diameter.enabled);
    EXPECT_FALSE(model->edt_PoDu.enabled);

    model->rb_ByPoDu.checked = true;
    model->rb_ByDiameter.checked = false;
    model->rb_ByPoDuClick();
    model->btn_CalcClick();
    EXPECT_EQ(model->lbl_RealFlow.caption, u"管径：dn110；排水能力：10.17L/s(36.62m3/h)"_s);
}

TEST_F(PipeToolTest, FailuresShowTheirMessageAndNoResult) {
    const struct {
        const char* name;
        bool bySize;
        int entry;
        const char16_t* flow;
        const char16_t* message;
        const char16_t* caption;
    } cases[] = {
        {"too_much_for_any_size", false, -1, u"500",
         u"坡度太小，没有相应的管径，请增大坡度或选择其它管道材质", u"出错"},
        {"velocity_limit", true, 0, u"50", u"管径太小，超出流速限制：金属管10m/s;非金属管5m/s",
         u"出错"},
        // No size chosen: no answer for some other size.
        {"no_size_selected", true, -1, u"10", u"请先选择雨水管径", u"提示"},
    };
    for (const auto& c : cases) {
        Open();
        ASSERT_FALSE(model->lbl_RealFlow.caption.isEmpty());
        if (c.bySize)
            BySize(c.entry);
        model->edt_Flow.text = QString::fromUtf16(c.flow);
        prompts.messages.clear();
        model->btn_CalcClick();
        ASSERT_EQ(prompts.messages.size(), 1) << c.name;
        EXPECT_EQ(prompts.messages[0].text, QString::fromUtf16(c.message)) << c.name;
        EXPECT_EQ(prompts.messages[0].caption, QString::fromUtf16(c.caption)) << c.name;
        EXPECT_TRUE(model->lbl_RealFlow.caption.isEmpty()) << c.name;
        EXPECT_FALSE(model->Result().calculated) << c.name;
    }
}

TEST_F(PipeToolTest, ARefusedSlopeKeepsTheLastResult) {
    PipeCalcModel& m = Open();
    const QString before = m.lbl_RealFlow.caption;
    m.edt_PoDu.text = u"abc"_s;
    m.btn_CalcClick();
    EXPECT_EQ(prompts.balloons, QStringList{u"出错：[管道坡度]数值有误，请检查！"_s});
    EXPECT_EQ(m.lbl_RealFlow.caption, before);
}

TEST_F(PipeToolTest, ACustomMaterialListsItsOwnSizes) {
    WriteAll(sources.customPipeFile,
             u"[PVC]\r\nDiamter=75|90\r\nInnerDiamter=70|84\r\n"
             u"Prefix=De\r\nCrudeRadio=0.009\r\nPipeType=塑料管\r\n"_s.toUtf8());
    PipeCalcModel& m = Open(u"1"_s);
    EXPECT_EQ(m.cbb_Diameter.items, (QStringList{u"De75"_s, u"De90"_s}));
    EXPECT_TRUE(m.lbl_RealFlow.caption.startsWith(u"管径：De75；"_s));
}

// The tool reads materials as every calculation does: a broken definition or an unreadable pipe
// file is named, never read as a slope or a size too small for the flow.
TEST_F(PipeToolTest, ABrokenOrUnreadablePipeFileIsNamed) {
    QFile file(sources.customPipeFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[PVC]\r\nDiamter=110|abc\r\nInnerDiamter=100|150\r\nPrefix=dn\r\n"
               "CrudeRadio=0.01\r\nPipeType=\xcb\xdc\xc1\xcf\xb9\xdc\r\n"); // 塑料管 in GBK
    file.close();
    Open();
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_EQ(prompts.messages.back().text, u"出错：自定义管道文件 "_s + sources.customPipeFile +
                                                u" 的 [PVC]：第2个管径（Diamter）“abc”不是正数"_s);

    prompts.messages.clear();
    ASSERT_TRUE(QFile::remove(sources.customPipeFile));
    ASSERT_TRUE(QDir().mkdir(sources.customPipeFile)); // unreadable even for a user who reads all
    Open();
    ASSERT_FALSE(prompts.messages.isEmpty());
    EXPECT_TRUE(prompts.messages.back().text.startsWith(u"出错：无法读取自定义管道文件 "_s +
                                                        sources.customPipeFile))
        << prompts.messages.back().text.toStdString();
}

} // namespace
