#include "models/add_modify_formula_model.h"

#include "models/main_window_model.h"
#include "common/text_codec.h"
#include "common/text_metric.h"
#include "support/file_bytes.h"
#include "support/qstring_print.h"
#include "support/recorded_prompts.h"
#include "support/test_formula_db.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void FillDatabase(TestFormulaDb& t) {
    t.AddStorm(101, u"北京"_s, u"北京"_s, 0x1111, u"2001"_s, u"0.811"_s, u""_s, u"8"_s, u"0.711"_s,
               u"一"_s, u""_s, 1);
    // Both style bits: style two wins, so the second parameter is a1c.
    t.AddStorm(102, u"北京"_s, u"北京"_s, 0x1311, u"2000"_s, u""_s, u"1501"_s, u"8"_s, u"0.7"_s,
               u"二"_s, u""_s, 2);
    t.AddStorm(103, u"北京"_s, u"北京"_s, 0x1132, u"55"_s, u"0.9"_s, u""_s, u"10"_s,
               u"0.5+0.1*lg(P)"_s, u"三"_s, u""_s, 3);
    t.AddStorm(104, u"北京"_s, u"北京"_s, 0x2111, u"9"_s, u"1"_s, u""_s, u"5"_s, u"0.6"_s, u"四"_s,
               u""_s, 4);
    t.AddStorm(105, u"北京"_s, u"北京"_s, 0x0111, u"9"_s, u"1"_s, u""_s, u"5"_s, u"0.6"_s, u"五"_s,
               u""_s, 5); // no logarithm: the editor cannot show it
    t.AddStorm(201, u"安徽"_s, u"合肥"_s, 0x1111, u"3600"_s, u"0.76"_s, u""_s, u"14"_s, u"0.84"_s,
               u"六"_s, u""_s, 1);
    t.AddStorm(301, u"上海"_s, u"上海"_s, 0x1111, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.6"_s,
               u"总公式"_s, u""_s, 1);
    t.AddAutoCity(1, u"上海"_s, u"上海"_s, 2);
    t.AddPipe(u"PVC"_s, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190.2"_s, u"dn"_s, 0.01);
    t.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
}

// The editor on the main window model with a small database, as the program wires them.
class FormulaEditorTest : public ::testing::Test {
public:
    FormulaEditorTest() {
        FillDatabase(db);
        db.Open();
        QDir().mkpath(dir.filePath(u"bin"_s));
        locations = ResolveFileLocations(dir.filePath(u"bin"_s), dir.filePath(u"config"_s),
                                         dir.filePath(u"data"_s));
    }

    void Start(const QString& file = QString(), bool utf8Bom = false) {
        if (!file.isNull())
            WriteAll(locations.UserFormulaFile,
                     utf8Bom ? EncodeText(file, TextEncoding::Utf8Bom) : ToGbk(file));
        FormulaDbSource source;
        source.passPhrase = TestFormulaDb::kPassPhrase;
        source.writeToFile = [this](QString*) {
            const QString copy = dir.filePath(u"storm-copy-%1.db"_s.arg(++copies));
            QFile::copy(db.path(), copy);
            return copy;
        };
        main = std::make_unique<MainWindowModel>(locations, source, prompts, metric);
        main->FormCreate();
        ASSERT_TRUE(main->CompleteStartUp(false));
        editor = std::make_unique<AddModifyFormulaModel>(main->Controls(), main->Choice(),
                                                         main->UserFormulas(), prompts);
        prompts = RecordedPrompts();
    }

    MainWindowControls& c() { return main->Controls(); }

    void Choose(const QString& province, const QString& city) {
        c().cbb_Province.Select(int(c().cbb_Province.items.indexOf(province)));
        main->Choice().cbb_ProvinceChange();
        c().cbb_City.Select(int(c().cbb_City.items.indexOf(city)));
        main->Choice().cbb_CityChange();
    }

    // Selects the entry of the formula with this id; false when the city has none.
    bool SelectFormula(const QString& id) {
        FormulaComboState& box = c().ComboBoxFormulaInCity;
        for (int i = 0; i < box.itemFormulas.size(); ++i) {
            if (box.itemFormulas[i] && box.itemFormulas[i]->id == id) {
                box.Select(i);
                main->Choice().ComboBoxFormulaInCityChange();
                return true;
            }
        }
        return false;
    }

    void Fill(const QString& province, const QString& city, const QString& a1, const QString& c2,
              const QString& b, const QString& n) {
        editor->EditProvince.text = province;
        editor->EditCity.text = city;
        editor->Edit_a1_1.text = a1;
        editor->Edit_c_1.text = c2;
        editor->Edit_b_1.text = b;
        editor->Edit_n_1.text = n;
    }

    QStringList FileLines() {
        return SplitLines(DecodeText(ReadAll(locations.UserFormulaFile)).text);
    }

    QTemporaryDir dir;
    TestFormulaDb db;
    FileLocations locations;
    RecordedPrompts prompts;
    TerminalTextMetric metric;
    int copies = 0;
    std::unique_ptr<MainWindowModel> main;
    std::unique_ptr<AddModifyFormulaModel> editor;
};

TEST(FormulaEditorTypes, ComposeAndDecodeAgree) {
    const struct {
        EditorFormulaType type;
        qint32 written;
    } cases[] = {{{0, 0, 0}, 4369}, {{1, 1, 0}, 0x1222}, {{2, 0, 1}, 0x2132}, {{2, 1, 1}, 0x2232}};
    for (const auto& c : cases) {
        EXPECT_EQ(ComposeFormulaType(c.type), c.written);
        const auto back = DecodeFormulaType(c.written, u"1"_s);
        ASSERT_TRUE(back);
        EXPECT_EQ(ComposeFormulaType(*back), c.written);
    }
    // Decoded as the formula texts decode: style two and lg win, the unit is one field.
    const auto both = DecodeFormulaType(0x3311, u"1"_s);
    EXPECT_EQ(both->style, 1);
    EXPECT_EQ(both->log, 0);
    EXPECT_EQ(DecodeFormulaType(0x1331, u"1"_s)->unit, 2); // mm/h, not L/(s·ha)
    EXPECT_EQ(DecodeFormulaType(0x1321, u"1"_s)->unit, 1);
    for (qint32 unshowable : {0x1011, 0x0111, 0x1101})
        EXPECT_FALSE(DecodeFormulaType(unshowable, u"1"_s)) << unshowable;
    EXPECT_FALSE(DecodeFormulaType(0x1111, u" @ "_s)); // the quotient form
}

TEST(FormulaEditorTypes, ImplicitProductsAreFound) {
    const struct {
        const char16_t* expression;
        const char16_t* found;
    } cases[] = {{u"0.5+0.1*lg(P)", u""}, {u"2P", u"2P"},   {u"0.7+0.12p", u"0.12p"},
                 {u"lgP", u""},           {u"P2+1", u"P2"}, {u"(t+8)", u""},
                 {u"12.5+2LGP", u""},     {u"3t", u"3t"},   {u"2*P", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(ImplicitProductIn(QString::fromUtf16(c.expression)), QString::fromUtf16(c.found))
            << QString::fromUtf16(c.expression).toStdString();
}

TEST(FormulaEditorTypes, TheNextIdIsTheLowestFreeAbove50000) {
    EXPECT_EQ(NextUserFormulaId({}), u"50001"_s);
    EXPECT_EQ(NextUserFormulaId({u"// 50002"_s, u"0|50001"_s, u" 50001 |a|b|4369|1|1||1|1"_s,
                                 u"50003|a|b|4369|1|1||1|1"_s}),
              u"50002"_s);
}

TEST_F(FormulaEditorTest, AnAddedFormulaIsWrittenSelectedAsCustomAndCalculated) {
    Start(u"// mine\r\n0|999\r\n\r\n50001|湖北|黄石|4369|1|1||1|1\r\n"
          u"50003|湖北|黄石|4369|1|1||1|1\r\n"_s);
    ASSERT_TRUE(editor->buttonAddClick(1));
    EXPECT_EQ(editor->Caption, u"添加"_s);
    EXPECT_TRUE(editor->EditProvince.enabled);
    Fill(u" 湖南 "_s, u"长沙"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    ASSERT_TRUE(editor->ButtonOKClick());

    EXPECT_EQ(FileLines(),
              (QStringList{u"// mine"_s, u"0|999"_s, u""_s, u"50001|湖北|黄石|4369|1|1||1|1"_s,
                           u"50003|湖北|黄石|4369|1|1||1|1"_s,
                           u"50002|湖南|长沙|4369|2001|0.811||8|0.711"_s}));
    EXPECT_EQ(c().cbb_Province.SelectedText(), u"湖南"_s);
    EXPECT_EQ(c().cbb_City.SelectedText(), u"长沙"_s);
    EXPECT_EQ(c().ComboBoxFormulaInCity.SelectedText(), u"公式一 自定义"_s);
    EXPECT_TRUE(c().Memo_Result.contains(u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s));
    EXPECT_TRUE(editor->CanModifyOrDelete());
}

TEST_F(FormulaEditorTest, AFileWithAByteOrderMarkKeepsIt) {
    Start(u"// mine\r\n"_s, true);
    editor->buttonAddClick(1);
    Fill(u"湖南"_s, u"长沙"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    ASSERT_TRUE(editor->ButtonOKClick());
    EXPECT_EQ(ReadAll(locations.UserFormulaFile),
              EncodeText(u"// mine\r\n50001|湖南|长沙|4369|2001|0.811||8|0.711\r\n"_s,
                         TextEncoding::Utf8Bom));
}

TEST_F(FormulaEditorTest, ModifyShowsTheSelectedEntrysStoredFormula) {
    const struct {
        const char16_t* id;
        int unit, style, log;
        const char16_t* c;
        const char16_t* n;
        const char16_t* cHint;
        const char16_t* lglnLabel;
    } cases[] = {
        {u"101", 0, 0, 0, u"0.811", u"0.711", u"C", u"lgP"},
        {u"102", 0, 1, 0, u"1501", u"0.7", u"167A1C", u"lgP"},
        // The parameters as stored, not the values evaluated for the current P.
        {u"103", 2, 0, 0, u"0.9", u"0.5+0.1*lg(P)", u"C", u"lgP"},
        {u"104", 0, 0, 1, u"1", u"0.6", u"C", u"lnP"},
    };
    Start();
    Choose(u"北京"_s, u"北京"_s);
    for (const auto& k : cases) {
        ASSERT_TRUE(SelectFormula(QString::fromUtf16(k.id)));
        ASSERT_TRUE(editor->buttonAddClick(2));
        const std::string id = QString::fromUtf16(k.id).toStdString();
        EXPECT_EQ(editor->Caption, u"修改"_s);
        EXPECT_FALSE(editor->EditCity.enabled);
        EXPECT_EQ(editor->EditCity.text, u"北京"_s);
        EXPECT_EQ(editor->ComboBoxType_DanWei.itemIndex, k.unit) << id;
        EXPECT_EQ(editor->ComboBoxType_YangShi.itemIndex, k.style) << id;
        EXPECT_EQ(editor->ComboBoxType_DuiShu.itemIndex, k.log) << id;
        EXPECT_EQ(editor->Edit_c_1.text, QString::fromUtf16(k.c)) << id;
        EXPECT_EQ(editor->Edit_n_1.text, QString::fromUtf16(k.n)) << id;
        EXPECT_EQ(editor->Edit_c_1.hint, QString::fromUtf16(k.cHint)) << id;
        EXPECT_EQ(editor->Label_LGLN_1.caption, QString::fromUtf16(k.lglnLabel)) << id;
    }
}

TEST_F(FormulaEditorTest, SavingAModifiedFormulaReplacesEveryLineOfItsId) {
    Start(u"102|北京|北京|4369|1|1||1|1\r\n// between\r\n102|北京|北京|4369|2|2||2|2\r\n"_s);
    Choose(u"北京"_s, u"北京"_s);
    ASSERT_TRUE(SelectFormula(u"102"_s));
    // The user's version of 102 is style one; the database's (both style bits) is gone.
    ASSERT_TRUE(editor->buttonAddClick(2));
    editor->ComboBoxType_YangShi.Select(1);
    editor->ComboBoxType_DanWei.Select(2);
    editor->ComboBoxType_YangShiChange();
    editor->Edit_c_1.text = u"1501"_s;
    ASSERT_TRUE(editor->ButtonOKClick());
    EXPECT_EQ(FileLines(), (QStringList{u"// between"_s, u"102|北京|北京|4658|2||1501|2|2"_s}));
    EXPECT_EQ(c().ComboBoxFormulaInCity.SelectedFormula()->id, u"102"_s);
    EXPECT_EQ(c().ComboBoxFormulaInCity.SelectedText(), u"公式五 自定义"_s);
}

TEST_F(FormulaEditorTest, NoFormulaToActOnMeansNoEditorAndNoDeletion) {
    Start();
    Choose(u"北京"_s, u"北京"_s);
    ASSERT_TRUE(SelectFormula(u"105"_s));
    prompts.messages.clear(); // its calculation fails as well, which is not the editor's
    EXPECT_FALSE(editor->buttonAddClick(2));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].text.contains(u"不能在编辑器中显示"_s));

    Choose(u"上海"_s, u"上海"_s); // chosen by P and t
    EXPECT_FALSE(editor->CanModifyOrDelete());
    EXPECT_FALSE(c().ButtonModifyEnabled || c().menu_DelEnabled || c().menu_modifyEnabled ||
                 c().Menu_DelCurrentFormulaEnabled);
    EXPECT_FALSE(editor->buttonAddClick(2));
    editor->Menu_DelCurrentFormulaClick();
    EXPECT_FALSE(QFile::exists(locations.UserFormulaFile));
    EXPECT_TRUE(editor->buttonAddClick(1));
}

TEST_F(FormulaEditorTest, RefusedFieldsKeepTheWindowOpenAndTheFileUntouched) {
    const struct {
        const char* name;
        int field; // 0 province .. 5 n
        const char16_t* text;
        const char16_t* control;
        const char16_t* message;
    } cases[] = {
        {"empty_province", 0, u"  ", u"EditProvince", u"出错：[省/直辖市]数值有误，请检查！"},
        {"bar_in_city", 1, u"长|沙", u"EditCity", u"出错：[市/地]数值有误，请检查！"},
        {"quote_in_a1", 2, u"\"2001", u"Edit_a1_1", u"出错：[167A1]数值有误，请检查！"},
        {"line_break_in_b", 4, u"8\n9", u"Edit_b_1", u"出错：[b]数值有误，请检查！"},
        {"implicit_product", 5, u"0.7+0.1P", u"Edit_n_1",
         u"出错：[n]中“0.1P”请写成“0.1*P”，乘号不能省略！"},
    };
    Start(u"// mine\r\n"_s);
    for (const auto& k : cases) {
        prompts = RecordedPrompts();
        editor->buttonAddClick(1);
        Fill(u"湖南"_s, u"长沙"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
        QString* fields[] = {&editor->EditProvince.text, &editor->EditCity.text,
                             &editor->Edit_a1_1.text,    &editor->Edit_c_1.text,
                             &editor->Edit_b_1.text,     &editor->Edit_n_1.text};
        *fields[k.field] = QString::fromUtf16(k.text);
        EXPECT_FALSE(editor->ButtonOKClick()) << k.name;
        EXPECT_EQ(prompts.balloons, QStringList{QString::fromUtf16(k.message)}) << k.name;
        EXPECT_EQ(prompts.focused, QStringList{QString::fromUtf16(k.control)}) << k.name;
        EXPECT_EQ(FileLines(), QStringList{u"// mine"_s}) << k.name;
    }
}

TEST_F(FormulaEditorTest, AFailedWriteIsReportedAndNothingChanges) {
    QDir().mkpath(locations.UserFormulaFile); // a folder where the file should be
    Start();
    editor->buttonAddClick(1);
    Fill(u"湖南"_s, u"长沙"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    EXPECT_FALSE(editor->ButtonOKClick());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].caption, u"错误"_s);
    EXPECT_TRUE(main->Choice().UserFormulaLines().isEmpty());
    EXPECT_EQ(editor->EditCity.text, u"长沙"_s);
}

// Two windows on one user formula file: each save goes into the file as it is now, so that
// neither loses the other's formula, and a new formula takes an id the other has not used.
TEST_F(FormulaEditorTest, AnotherWindowsFormulaSavedMeanwhileStays) {
    const QString theirs = u"50001|湖北|武汉|4369|2|2||2|2"_s;
    Start(u"// mine\r\n"_s);
    WriteAll(locations.UserFormulaFile, ToGbk(u"// mine\r\n"_s + theirs + u"\r\n"_s));
    editor->buttonAddClick(1);
    Fill(u"湖南"_s, u"长沙"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    ASSERT_TRUE(editor->ButtonOKClick());
    EXPECT_EQ(FileLines(),
              (QStringList{u"// mine"_s, theirs, u"50002|湖南|长沙|4369|2001|0.811||8|0.711"_s}));
    EXPECT_EQ(c().ComboBoxFormulaInCity.SelectedFormula()->id, u"50002"_s);
    EXPECT_TRUE(c().cbb_Province.items.contains(u"湖北"_s)); // the lists show the file
    EXPECT_FALSE(QFile::exists(locations.UserFormulaFile + u".lock"_s));
}

// A formula another window changed or deleted after this one read the file is not saved over:
// the change is refused once, with the lists showing the file, and the next try is the user's
// considered choice. Deleting what the other window already deleted is no conflict.
TEST_F(FormulaEditorTest, AFormulaChangedInAnotherWindowIsNotSavedOver) {
    const QString mine = u"50001|湖北|黄石|4369|1|1||1|1"_s;
    const QString changed = u"50001|湖北|黄石|4369|9|9||9|9"_s;
    const QString other = u"50002|湖北|武汉|4369|2|2||2|2"_s;
    const struct {
        const char* name;
        bool modify;        // else delete
        const QString* now; // 50001 as the other window left it; nullptr: deleted
        bool refused;
    } cases[] = {
        {"ModifyChanged", true, &changed, true},
        {"ModifyDeleted", true, nullptr, true},
        {"DeleteChanged", false, &changed, true},
        {"DeleteDeleted", false, nullptr, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Start(mine + u"\r\n"_s + other + u"\r\n"_s);
        Choose(u"湖北"_s, u"黄石"_s);
        ASSERT_TRUE(SelectFormula(u"50001"_s));
        const QStringList theirs = k.now ? QStringList{*k.now, other} : QStringList{other};
        WriteAll(locations.UserFormulaFile, ToGbk(JoinLinesCrLf(theirs)));
        prompts = RecordedPrompts();
        if (k.modify) {
            ASSERT_TRUE(editor->buttonAddClick(2));
            editor->Edit_a1_1.text = u"3000"_s;
            EXPECT_EQ(editor->ButtonOKClick(), !k.refused);
        } else {
            editor->Menu_DelCurrentFormulaClick();
        }
        if (!k.refused) {
            EXPECT_EQ(FileLines(), QStringList{other});
            continue;
        }
        EXPECT_EQ(FileLines(), theirs);
        EXPECT_TRUE(std::any_of(prompts.messages.cbegin(), prompts.messages.cend(),
                                [](const RecordedPrompts::Message& m) {
                                    return m.text.contains(u"已在另一个窗口中被修改或删除"_s);
                                }));
        EXPECT_EQ(main->Choice().UserFormulaLines(), theirs);
        if (k.modify) {
            ASSERT_TRUE(editor->ButtonOKClick()); // asked again: the user's version is saved
            EXPECT_EQ(FileLines(), (QStringList{other, u"50001|湖北|黄石|4369|3000|1||1|1"_s}));
        }
    }
}

TEST_F(FormulaEditorTest, DeletingHidesDatabaseFormulasAndRemovesEveryUserLine) {
    Start(u"// mine\r\n50001|北京|北京|4369|1|1||1|1\r\n50001|北京|北京|4369|2|2||2|2\r\n"
          u"201|安徽|合肥|4369|3|3||3|3\r\n"_s);
    Choose(u"北京"_s, u"北京"_s);
    ASSERT_TRUE(SelectFormula(u"101"_s));
    prompts.confirmAnswers = {false};
    editor->Menu_DelCurrentFormulaClick();
    EXPECT_EQ(prompts.messages[0].text,
              u"即将删除\"北京-北京 公式一 一\"\r\nq=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
              u"是否确定？"_s);
    EXPECT_EQ(FileLines().size(), 4); // cancelled

    editor->Menu_DelCurrentFormulaClick();
    EXPECT_EQ(FileLines().last(), u"0|101"_s);
    Choose(u"北京"_s, u"北京"_s);
    ASSERT_TRUE(SelectFormula(u"102"_s));
    editor->Menu_DelCurrentFormulaClick();
    Choose(u"北京"_s, u"北京"_s);
    ASSERT_TRUE(SelectFormula(u"50001"_s));
    editor->Menu_DelCurrentFormulaClick(); // both lines of 50001 go
    Choose(u"安徽"_s, u"合肥"_s);
    ASSERT_TRUE(SelectFormula(u"201"_s));
    editor->Menu_DelCurrentFormulaClick(); // the user's version goes and the original is hidden
    EXPECT_EQ(FileLines(), (QStringList{u"// mine"_s, u"0|101|102|201"_s}));

    // The next run reads the file again: the hidden formulas stay away, and a province whose
    // only city has nothing left offers nothing to modify or delete.
    Start();
    c().cbb_Province.Select(int(c().cbb_Province.items.indexOf(u"安徽"_s)));
    main->Choice().cbb_ProvinceChange();
    EXPECT_TRUE(c().cbb_City.items.isEmpty());
    EXPECT_FALSE(c().ButtonModifyEnabled || c().menu_DelEnabled || c().menu_modifyEnabled ||
                 c().Menu_DelCurrentFormulaEnabled);
    Choose(u"北京"_s, u"北京"_s);
    EXPECT_FALSE(SelectFormula(u"101"_s) || SelectFormula(u"102"_s) || SelectFormula(u"50001"_s));
    EXPECT_TRUE(SelectFormula(u"103"_s));
}

TEST_F(FormulaEditorTest, DeletingAProvincesLastFormulaLeavesNothingEnabled) {
    Start(u"50001|湖南|长沙|4369|1|1||1|1\r\n"_s);
    Choose(u"湖南"_s, u"长沙"_s);
    ASSERT_TRUE(SelectFormula(u"50001"_s));
    editor->Menu_DelCurrentFormulaClick();
    EXPECT_TRUE(c().ComboBoxFormulaInCity.items.isEmpty());
    EXPECT_FALSE(c().ButtonModifyEnabled || c().menu_DelEnabled || c().menu_modifyEnabled ||
                 c().Menu_DelCurrentFormulaEnabled);
    EXPECT_FALSE(editor->CanModifyOrDelete());
}

TEST_F(FormulaEditorTest, TheShareGroupFollowsItsBoxWhichStartsUnticked) {
    Start();
    editor->buttonAddClick(1);
    EXPECT_FALSE(editor->CheckBoxShare.checked);
    EXPECT_FALSE(editor->GroupBox_ShareVisible);
    EXPECT_EQ(editor->ClientHeight, 250);
    editor->CheckBoxShare.checked = true;
    editor->CheckBoxShareClick();
    EXPECT_TRUE(editor->GroupBox_ShareVisible);
    EXPECT_EQ(editor->ClientHeight, 391);
    editor->AddAttachments({u"/a/图.png"_s, u"/b/表.pdf"_s, u"/a/图.png"_s});
    EXPECT_EQ(editor->ListBoxAboutFiles, (QStringList{u"图.png"_s, u"表.pdf"_s}));
    prompts.confirmAnswers = {true};
    editor->ButtonDelClick(0);
    EXPECT_EQ(prompts.messages.last().text, u"确认删除\"图.png\"吗？"_s);
    EXPECT_EQ(editor->attachmentPaths, QStringList{u"/b/表.pdf"_s});
    editor->FormShow();
    EXPECT_TRUE(editor->ListBoxAboutFiles.isEmpty());
}

} // namespace
