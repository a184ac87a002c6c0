/*
 * Drives FormulaChoice the way the window does and checks what it leaves in the controls: the
 * province, city and formula lists, the return period boxes, the notice and the enabled states.
 * The fixture writes storm formulas to a test database, Start opens it and builds the province
 * list, and a test then sets a combo box and calls the matching change handler itself. Calculation
 * requests and area pictures arrive through hooks that merely record them, and messages land in
 * RecordedPrompts. Start already chooses a first city, so tests that count calls clear the
 * counters after it.
 */
#include "models/formula_choice.h"

#include "support/recorded_prompts.h"
#include "support/test_formula_db.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Provinces in pinyin order: 安徽, 北京, 重庆, 甘肃, 广东, 河北, 上海.
void FillCountry(TestFormulaDb& t) {
    // Inserted out of order: the list follows prior.
    t.AddStorm(101, u"北京"_s, u"北京"_s, 4369, u"2001"_s, u"0.811"_s, u""_s, u"8"_s, u"0.711"_s,
               u"A"_s, u""_s, 3);
    // The last number is the prior: 102 has 1, 103 has 2 and 101 has 3, so 北京 must list B, C, A
    // although A was inserted first.
    t.AddStorm(102, u"北京"_s, u"北京"_s, 4369, u"591"_s, u"0.893"_s, u""_s, u"1.859"_s, u"0.436"_s,
               u"B"_s, u""_s, 1);
    t.AddStorm(103, u"北京"_s, u"北京"_s, 4369, u"1602"_s, u"1.037"_s, u""_s, u"11.593"_s,
               u"0.681"_s, u"C"_s, u""_s, 2);
    t.AddStorm(110, u"北京"_s, u"密云"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"D"_s);
    t.AddStorm(201, u"安徽"_s, u"合肥"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"E"_s);
    // A second row for 合肥, so that building the city list has a duplicate name to merge.
    t.AddStorm(202, u"安徽"_s, u"合肥"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"F"_s);
    t.AddStorm(203, u"安徽"_s, u"芜湖"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"G"_s);
    // Automatic by P and t, with a general formula.
    t.AddStorm(301, u"上海"_s, u"上海"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.6"_s,
               u"分区一"_s, u""_s, 1);
    t.AddStorm(302, u"上海"_s, u"上海"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.6"_s,
               u"总公式"_s, u""_s, 2);
    // Its title also contains 总公式, but n depends on P, so the main formula option has to drop it
    // while 302 stays.
    t.AddStorm(303, u"上海"_s, u"上海"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.5+0.1*lg(P)"_s,
               u"总公式(P)"_s, u""_s, 3);
    t.AddAutoCity(1, u"上海"_s, u"上海"_s, 2);
    // Automatic, no general formula.
    t.AddStorm(401, u"重庆"_s, u"重庆"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.6"_s, u"短"_s);
    t.AddStorm(402, u"重庆"_s, u"重庆"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.6"_s, u"长"_s);
    t.AddAutoCity(2, u"重庆"_s, u"重庆"_s, 5);
    // One formula per return period.
    t.AddStorm(501, u"广东"_s, u"广州"_s, 4369, u"1"_s, u""_s, u""_s, u"1"_s, u"0.6"_s, u"P=2"_s,
               u"P=2"_s, 1);
    t.AddStorm(502, u"广东"_s, u"广州"_s, 4369, u"1"_s, u""_s, u""_s, u"1"_s, u"0.6"_s, u"P=5"_s,
               u"P=5"_s, 2);
    // The condition says 10.0 while the list is expected to offer 10, so the value has to go
    // through a number instead of being copied as text.
    t.AddStorm(503, u"广东"_s, u"广州"_s, 4369, u"1"_s, u""_s, u""_s, u"1"_s, u"0.6"_s, u"P=10"_s,
               u"P=10.0"_s, 3);
    t.AddAutoCity(3, u"广东"_s, u"广州"_s, 4);
    // Automatic, every formula depends on P: the option leaves nothing.
    t.AddStorm(601, u"甘肃"_s, u"兰州"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"0.5*P"_s, u"H"_s);
    t.AddAutoCity(4, u"甘肃"_s, u"兰州"_s, 2);
    t.AddStorm(701, u"河北"_s, u"石家庄"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"I"_s);
    // 702 and 703 are all that 保定 has; hiding both empties the city, while 701 keeps 河北 itself in
    // the list.
    t.AddStorm(702, u"河北"_s, u"保定"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"J"_s);
    t.AddStorm(703, u"河北"_s, u"保定"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"K"_s);
}

// Keeps the order of the list, so one comparison checks both which formulas are there and how they
// are sorted, independent of the titles shown.
QStringList Ids(const FormulaChoice::FormulaList& formulas) {
    QStringList ids;
    for (const auto& f : formulas)
        ids.append(f->id);
    return ids;
}

// The constructor fills the database but does not open it; Start does. A test that needs extra
// rows therefore adds them first and calls Start afterwards, as the tests with formula 504 and
// with 801 to 830 do.
class FormulaChoiceTest : public ::testing::Test {
protected:
    FormulaChoiceTest() { FillCountry(db); }

    // Starts the window as the first idle moment does, with the given user formula file.
    FormulaChoice& Start(std::optional<QStringList> file = std::nullopt) {
        // Kept in a member because the hook below reads it at each call: a test can change it and
        // call BuildProvinceList again. nullopt stands for no file, an empty list for a file
        // without lines.
        userFile = std::move(file);
        FormulaChoiceHooks hooks;
        hooks.calculate = [this] { ++calculations; };
        // Stored as province/city in call order, so tests can look at the last picture or compare
        // the whole list.
        hooks.showAreaPicture = [this](const QString& p, const QString& c) {
            pictures.append(p + u'/' + c);
        };
        hooks.loadUserFormulaFile = [this] { return userFile; };
        choice = std::make_unique<FormulaChoice>(controls, db.Open(), prompts, std::move(hooks));
        // This already selects the first province, city and formula, which runs the calculation
        // and picture hooks before the test body gets control.
        choice->BuildProvinceList();
        return *choice;
    }

    // A failed ASSERT leaves this helper and not the calling test, and it needs a void return type
    // for that.
    void ChooseProvince(const QString& name) {
        ComboBoxState& box = controls.cbb_Province;
        ASSERT_TRUE(box.items.contains(name)) << name.toStdString();
        box.Select(int(box.items.indexOf(name)));
        // Setting the box is not enough: the handler is called by hand here, in the place of the
        // window's event.
        choice->cbb_ProvinceChange();
    }
    void ChooseCity(const QString& name) {
        ComboBoxState& box = controls.cbb_City;
        ASSERT_TRUE(box.items.contains(name)) << name.toStdString();
        box.Select(int(box.items.indexOf(name)));
        choice->cbb_CityChange();
    }
    void Type(ComboBoxState& box, const QString& text) {
        // Typed text has no list item behind it, and index -1 is how the change handlers tell a
        // search from a choice. The caller still has to call the handler.
        box.itemIndex = -1;
        box.text = text;
    }
    const QStringList& FormulaItems() const { return controls.ComboBoxFormulaInCity.items; }

    TestFormulaDb db;
    MainWindowControls controls;
    RecordedPrompts prompts;
    std::optional<QStringList> userFile;
    // Declared after db, controls and prompts, so it is destroyed before the objects it was built
    // with.
    std::unique_ptr<FormulaChoice> choice;
    int calculations = 0;
    QStringList pictures;
};

TEST_F(FormulaChoiceTest, StartSelectsFirstProvinceCityAndFormula) {
    Start();
    // 重庆 sorts under chong, between 北京 and 甘肃; read as zhong it would come after 上海.
    EXPECT_EQ(controls.cbb_Province.items, (QStringList{u"安徽"_s, u"北京"_s, u"重庆"_s, u"甘肃"_s,
                                                        u"广东"_s, u"河北"_s, u"上海"_s}));
    EXPECT_EQ(controls.cbb_Province.text, u"安徽"_s);
    EXPECT_EQ(controls.cbb_City.items, (QStringList{u"合肥"_s, u"芜湖"_s})); // 合肥 once
    EXPECT_EQ(controls.cbb_City.SelectedText(), u"合肥"_s);
    EXPECT_EQ(choice->SelectedProvince(), u"安徽"_s);
    EXPECT_EQ(choice->SelectedCity(), u"合肥"_s);
    EXPECT_EQ(controls.ComboBoxFormulaInCity.SelectedText(), u"公式一 E"_s);
    EXPECT_EQ(controls.ComboBoxFormulaInCity.hint, u"公式一 E"_s);
    // At least one calculation is required; how many the start causes on its way to the first
    // formula is left open.
    EXPECT_GT(calculations, 0);
    EXPECT_EQ(pictures.last(), u"安徽/合肥"_s);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(choice->ProvinceCatalogue().Entries()[1].initials, u"BJ"_s);
}

TEST_F(FormulaChoiceTest, DatabaseFormulasInPriorOrder) {
    Start();
    // The start has already counted calculations for 安徽, which would satisfy the check at the end
    // without any work for 北京.
    calculations = 0;
    ChooseProvince(u"北京"_s);
    // The numeral is the position in the sorted list, not the id: formula 102 is 公式一 because its
    // prior is 1.
    EXPECT_EQ(FormulaItems(), (QStringList{u"公式一 B"_s, u"公式二 C"_s, u"公式三 A"_s}));
    EXPECT_EQ(Ids(choice->CityFormulas()), (QStringList{u"102"_s, u"103"_s, u"101"_s}));
    // The box hands out the address of the very object held in CityFormulas, not a copy, so the
    // box has to be refilled whenever that list is rebuilt.
    EXPECT_EQ(controls.ComboBoxFormulaInCity.SelectedFormula(), choice->CityFormulas()[0].get());
    EXPECT_EQ(controls.Label_Notice.caption, u"[北京-北京] 共包括3个公式"_s);
    const TFormulaObject& b = *choice->CityFormulas()[0];
    EXPECT_EQ(b.Formula_Type, 4369);
    EXPECT_EQ(b.a1, u"591"_s);
    EXPECT_EQ(b.b, u"1.859"_s);
    EXPECT_TRUE(controls.ComboBoxFormulaInCity.enabled);
    EXPECT_TRUE(controls.ButtonModifyEnabled && controls.menu_DelEnabled &&
                controls.menu_modifyEnabled);
    EXPECT_TRUE(controls.PanelFormula.visible);
    EXPECT_GT(calculations, 0);
}

// A user line with the id of a database formula takes its place. Database formula 103 (C)
// disappears, A moves up from third to second, and the user's 103 goes last as 自定义, so the count
// stays 3. The spaces around the first fields must be trimmed for the id and the names to match.
TEST_F(FormulaChoiceTest, UserFormulaReplacesDatabaseFormulaAtTheEnd) {
    Start(QStringList{u"// mine"_s, u" 103 | 北京 | 北京 |4369|2417|0.79||7|0.7655"_s});
    ChooseProvince(u"北京"_s);
    EXPECT_EQ(FormulaItems(), (QStringList{u"公式一 B"_s, u"公式二 A"_s, u"公式三 自定义"_s}));
    const TFormulaObject& mine = *choice->CityFormulas()[2];
    EXPECT_EQ(mine.id, u"103"_s);
    EXPECT_EQ(mine.Formula_Type, 4369);
    EXPECT_EQ(mine.a1, u"2417"_s);
    EXPECT_EQ(mine.c, u"0.79"_s);
    // The empty field between the two bars has to survive the split; dropping it would shift 7
    // into a1c and 0.7655 into b.
    EXPECT_EQ(mine.a1c, u""_s);
    EXPECT_EQ(mine.b, u"7"_s);
    EXPECT_EQ(mine.n, u"0.7655"_s);
    // A user line ends after n, its ninth field, so nothing in it can fill the condition, source
    // or area.
    EXPECT_TRUE(mine.A_condition.isEmpty() && mine.A_source.isEmpty() && mine.A_Area.isEmpty());
    EXPECT_EQ(controls.Label_Notice.caption, u"[北京-北京] 共包括3个公式"_s);
}

TEST_F(FormulaChoiceTest, HiddenFormulasLeaveTheListAndEmptyCities) {
    // Only the first hidden-formula line counts.
    Start(QStringList{u"0|102|702|703"_s, u"0|101"_s});
    // A line starting with 0 lists ids to hide. Taking 102 away renumbers the rest, so C becomes
    // 公式一; A (101) is still there because the second such line is ignored.
    ChooseProvince(u"北京"_s);
    EXPECT_EQ(FormulaItems(), (QStringList{u"公式一 C"_s, u"公式二 A"_s}));
    EXPECT_EQ(controls.Label_Notice.caption, u"[北京-北京] 共包括2个公式"_s);

    // 保定 has no formula left; 河北 keeps its other city.
    ChooseProvince(u"河北"_s);
    EXPECT_EQ(controls.cbb_City.items, QStringList{u"石家庄"_s});
}

// The user's lines can add a province, and also a city to a province the database knows. 50001 and
// 50003 share one city, which must appear once but offer two formulas.
TEST_F(FormulaChoiceTest, PlacesOnlyInTheUserFile) {
    Start(QStringList{u"50001|西藏|拉萨|4369|2417|0.79||7|0.7655"_s,
                      u"50002|北京|通州|4369|1|1||1|1"_s, u"50003|西藏|拉萨|4369|1|1||1|1"_s});
    EXPECT_EQ(controls.cbb_Province.items.last(), u"西藏"_s); // xi after shang
    ChooseProvince(u"西藏"_s);
    EXPECT_EQ(controls.cbb_City.items, QStringList{u"拉萨"_s});
    EXPECT_EQ(FormulaItems(), (QStringList{u"公式一 自定义"_s, u"公式二 自定义"_s}));
    ChooseProvince(u"北京"_s);
    // 通州 is sorted in with the database's cities rather than appended: bei, mi, tong.
    EXPECT_EQ(controls.cbb_City.items, (QStringList{u"北京"_s, u"密云"_s, u"通州"_s}));
}

TEST_F(FormulaChoiceTest, MissingUserFileKeepsTheLinesInMemory) {
    Start();
    // Put straight into memory while the hook reports no file: the rebuild must keep these lines
    // and find 西藏 in them.
    choice->UserFormulaLines() = QStringList{u"50001|西藏|拉萨|4369|1|1||1|1"_s};
    choice->BuildProvinceList();
    EXPECT_TRUE(controls.cbb_Province.items.contains(u"西藏"_s));
    // A file that exists but holds nothing is different from a missing one: its empty content
    // replaces the lines in memory, and 西藏 goes with them.
    userFile = QStringList{};
    choice->BuildProvinceList();
    EXPECT_FALSE(controls.cbb_Province.items.contains(u"西藏"_s));
}

TEST_F(FormulaChoiceTest, MalformedUserLinesAreReportedAndSkipped) {
    Start(QStringList{
        u"// mine"_s,
        u"50001|西藏|拉萨|4369|2417|0.79||7|0.7655"_s,
        u"50002|西藏|日喀则|4369"_s,
        u"5000x|西藏|林芝|4369|1|1||1|1"_s,
        u"50003|西藏|林芝|q|1|1||1|1"_s,
        u"新疆"_s,
        u"50004|西藏|拉萨|4369|1|1||1|1"_s,
    });
    // Line numbers start at 1 and count the comment line too, so the short 日喀则 line is the third.
    // Each bad line gives one entry, and reading goes on after it: 50004 follows all four and
    // still loads.
    EXPECT_EQ(choice->UserFileProblems(), (QStringList{u"自定义公式文件第3行：字段不足9个"_s,
                                                       u"自定义公式文件第4行：公式编号不是整数"_s,
                                                       u"自定义公式文件第5行：公式类型不是整数"_s,
                                                       u"自定义公式文件第6行：字段不足9个"_s}));
    EXPECT_FALSE(controls.cbb_Province.items.contains(u"新疆"_s));
    ChooseProvince(u"西藏"_s);
    // 日喀则 and 林芝 occur just in rejected lines, so a place must not be listed before its whole line
    // has passed the checks.
    EXPECT_EQ(controls.cbb_City.items, QStringList{u"拉萨"_s});
    EXPECT_EQ(Ids(choice->CityFormulas()), (QStringList{u"50001"_s, u"50004"_s}));
    // FormulaChoice collects the problems without showing them; telling the user is left to its
    // caller.
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(FormulaChoiceTest, AutomaticCityOffersTheTemporaryItemOnly) {
    Start();
    ChooseProvince(u"上海"_s);
    EXPECT_EQ(controls.Label_Notice.caption, u"[上海-上海] 共包括3个公式 [按P-t自动选择]"_s);
    // 临时 is added after the city's own formulas and is not counted in the notice, which still says
    // 3.
    EXPECT_EQ(FormulaItems(), (QStringList{u"公式一 分区一"_s, u"公式二 总公式"_s,
                                           u"公式三 总公式(P)"_s, u"临时"_s}));
    // 临时 has no formula object behind it, so code that takes the formula of an item must expect
    // null here.
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemFormulas.last(), nullptr);
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, 0);
    EXPECT_FALSE(controls.ComboBoxFormulaInCity.enabled);
    EXPECT_FALSE(controls.ButtonModifyEnabled);
    EXPECT_FALSE(controls.menu_DelEnabled);
    EXPECT_FALSE(controls.menu_modifyEnabled);

    // The next ordinary city enables everything again.
    ChooseProvince(u"北京"_s);
    EXPECT_TRUE(controls.ComboBoxFormulaInCity.enabled && controls.ButtonModifyEnabled &&
                controls.menu_DelEnabled && controls.menu_modifyEnabled);
}

TEST_F(FormulaChoiceTest, MainFormulaOptionKeepsGeneralFormulas) {
    Start();
    // Ticked before the city is chosen, so the option already applies while the list is first
    // built.
    controls.chk_ShowMainFOnly.checked = true;
    ChooseProvince(u"上海"_s);
    // "临时" and the formula whose n depends on P go; of the rest only the 总公式 stays.
    EXPECT_EQ(FormulaItems(), QStringList{u"公式二 总公式"_s});
    // The item keeps its number 公式二 from the full list although it now sits at index 0, so number
    // and index must not be mixed up.
    EXPECT_EQ(controls.ComboBoxFormulaInCity.SelectedFormula()->id, u"302"_s);
    EXPECT_TRUE(controls.ComboBoxFormulaInCity.enabled);
    // The option makes the list choosable again, but a database formula of an automatic city still
    // cannot be edited.
    EXPECT_FALSE(controls.ButtonModifyEnabled);
    EXPECT_TRUE(controls.chk_ShowMainFOnly.checked);
    EXPECT_TRUE(prompts.messages.isEmpty());

    // Unticking rebuilds the same city with the automatic choice.
    controls.chk_ShowMainFOnly.checked = false;
    choice->chk_ShowMainFOnlyClick();
    // The three formulas of 上海 plus 临时.
    EXPECT_EQ(FormulaItems().size(), 4);
    EXPECT_FALSE(controls.ComboBoxFormulaInCity.enabled);
}

TEST_F(FormulaChoiceTest, MainFormulaOptionOffersTheUsersOwnFormulas) {
    // Neither is a general formula by its title, and the second one's n depends on P: the user
    // wrote them for this city, so they stay choosable beside the 总公式.
    Start(QStringList{u"50001|上海|上海|4369|2417|0.79||7|0.7655"_s,
                      u"50002|上海|上海|4369|1|1||1|0.5*P"_s});
    ChooseProvince(u"上海"_s);
    EXPECT_FALSE(controls.ComboBoxFormulaInCity.enabled); // chosen by P and t until ticked
    controls.chk_ShowMainFOnly.checked = true;
    choice->chk_ShowMainFOnlyClick();
    EXPECT_EQ(FormulaItems(),
              (QStringList{u"公式二 总公式"_s, u"公式四 自定义"_s, u"公式五 自定义"_s}));
    EXPECT_TRUE(controls.ComboBoxFormulaInCity.enabled);
    calculations = 0;
    // Index 1 of the shortened list is 公式四, formula 50001. The item's own formula pointer has to
    // be used, since the same index into CityFormulas would give 302.
    controls.ComboBoxFormulaInCity.Select(1);
    choice->ComboBoxFormulaInCityChange();
    EXPECT_EQ(controls.ComboBoxFormulaInCity.SelectedFormula()->id, u"50001"_s);
    EXPECT_EQ(calculations, 1);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// The one formula of 兰州 has n = 0.5*P, so the option removes it together with 临时. The notice text
// is then shown as a plain message, and no calculation may run because there is no formula to run
// it with.
TEST_F(FormulaChoiceTest, MainFormulaOptionLeavingNothingSaysSo) {
    Start();
    ChooseProvince(u"甘肃"_s);
    calculations = 0;
    controls.chk_ShowMainFOnly.checked = true;
    choice->chk_ShowMainFOnlyClick();
    EXPECT_TRUE(FormulaItems().isEmpty());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"[甘肃-兰州] 共包括1个公式 [按P-t自动选择]"_s);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(calculations, 0);
    EXPECT_FALSE(controls.ButtonModifyEnabled); // nothing there to edit
}

// Unlike 兰州, 重庆 keeps formulas whose n is constant, but neither is titled 总公式. Here the option is
// withdrawn and the list built a second time, and that rebuild must not warn again.
TEST_F(FormulaChoiceTest, NoGeneralFormulaUnticksTheOptionWithOneWarning) {
    Start();
    controls.chk_ShowMainFOnly.checked = true;
    ChooseProvince(u"重庆"_s);
    EXPECT_FALSE(controls.chk_ShowMainFOnly.checked);
    EXPECT_EQ(prompts.focused, QStringList{u"chk_ShowMainFOnly"_s});
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, u"重庆-重庆 不包含总公式!\r\n总公式优先选项已取消！"_s);
    EXPECT_EQ(prompts.messages[0].caption, u"注意"_s);
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);
    // The rebuild without the option stands.
    EXPECT_EQ(FormulaItems(), (QStringList{u"公式一 短"_s, u"公式二 长"_s, u"临时"_s}));
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemIndex, 0);
    // The first item must point into the list made by the second build; a pointer kept from the
    // first would no longer match.
    EXPECT_EQ(controls.ComboBoxFormulaInCity.itemFormulas[0], choice->CityFormulas()[0].get());
    EXPECT_FALSE(controls.ComboBoxFormulaInCity.enabled);

    // Ticking it again on the same city does the same, once more.
    controls.chk_ShowMainFOnly.checked = true;
    choice->chk_ShowMainFOnlyClick();
    EXPECT_FALSE(controls.chk_ShowMainFOnly.checked);
    // One more than before: each tick by the user brings exactly one warning.
    EXPECT_EQ(prompts.messages.size(), 2);
}

TEST_F(FormulaChoiceTest, ReturnPeriodListStandsInForTheEditBox) {
    Start();
    ChooseProvince(u"广东"_s);
    const ComboBoxState& years = controls.ComboBoxRepeatYear;
    EXPECT_EQ(years.items, (QStringList{u"2"_s, u"5"_s, u"10"_s}));
    EXPECT_EQ(years.itemIndex, 0);
    // The edit box is hidden but still receives the value chosen in the list, so the two agree.
    EXPECT_EQ(controls.EditRepeatYear.text, u"2"_s);
    EXPECT_TRUE(years.visible);
    EXPECT_FALSE(controls.EditRepeatYear.visible);

    // An ordinary city has no list of periods, so the two boxes must swap visibility back.
    ChooseProvince(u"北京"_s);
    EXPECT_FALSE(controls.ComboBoxRepeatYear.visible);
    EXPECT_TRUE(controls.EditRepeatYear.visible);
}

TEST_F(FormulaChoiceTest, ReturnPeriodThatIsNotANumberStopsTheCityChange) {
    db.AddStorm(504, u"广东"_s, u"广州"_s, 4369, u"1"_s, u""_s, u""_s, u"1"_s, u"0.6"_s, u"X"_s,
                u"P=三"_s, 4);
    Start();
    // Start succeeds because it only reaches 安徽; the condition P=三 is converted when 广州 is chosen,
    // and the error travels out through the change handler.
    EXPECT_THROW(ChooseProvince(u"广东"_s), RainError);
}

TEST_F(FormulaChoiceTest, TypingNarrowsTheProvinceList) {
    Start();
    ChooseProvince(u"北京"_s);
    const qsizetype formulas = choice->CityFormulas().size();
    // Initials match in either case. 北 finds 北京 but not 河北, so a name has to match from its
    // beginning. Two blanks count as no search and bring back the full list, which is copied here
    // before any typing narrows it.
    const std::pair<QString, QStringList> cases[] = {
        {u"bj"_s, {u"北京"_s}}, {u"BJ"_s, {u"北京"_s}},
        {u"北"_s, {u"北京"_s}}, {u"g"_s, {u"甘肃"_s, u"广东"_s}},
        {u"zz"_s, {}},          {u"  "_s, controls.cbb_Province.items},
    };
    for (const auto& [typed, names] : cases) {
        Type(controls.cbb_Province, typed);
        // Reset in each round, or the list opened by the previous search would satisfy the check
        // below.
        controls.cbb_Province.droppedDown = false;
        choice->cbb_ProvinceChange();
        // The searches follow one another on the same box: after bj has left only 北京, g must still
        // find 甘肃 and 广东, so each search starts from all provinces and not from the narrowed
        // items.
        EXPECT_EQ(controls.cbb_Province.items, names) << typed.toStdString();
        EXPECT_EQ(controls.cbb_Province.text, typed);
        EXPECT_EQ(controls.cbb_Province.itemIndex, -1);
        EXPECT_TRUE(controls.cbb_Province.droppedDown);
    }
    // Typing clears the chosen province and city at once, while the formulas of 北京 stay loaded
    // until something is chosen.
    EXPECT_TRUE(choice->SelectedProvince().isEmpty());
    EXPECT_TRUE(choice->SelectedCity().isEmpty());
    EXPECT_EQ(qsizetype(choice->CityFormulas().size()), formulas); // nothing chosen yet
}

TEST_F(FormulaChoiceTest, TypingNarrowsTheCityListWithoutLosingTheChoice) {
    Start();
    ChooseProvince(u"北京"_s);
    Type(controls.cbb_City, u"my"_s);
    choice->cbb_CityChange();
    EXPECT_EQ(controls.cbb_City.items, QStringList{u"密云"_s});
    EXPECT_TRUE(controls.cbb_City.droppedDown);
    // Typing in the city box is milder than in the province box: the chosen city stays in force
    // until another item is picked.
    EXPECT_EQ(choice->SelectedCity(), u"北京"_s);
    EXPECT_EQ(choice->CityFormulas().size(), 3u);

    ChooseCity(u"密云"_s);
    EXPECT_EQ(choice->SelectedCity(), u"密云"_s);
    EXPECT_EQ(FormulaItems(), QStringList{u"公式一 D"_s});
}

TEST_F(FormulaChoiceTest, OpeningTheListAfterASearchShowsEveryName) {
    Start();
    Type(controls.cbb_Province, u"g"_s);
    choice->cbb_ProvinceChange();
    choice->cbb_ProvinceDropDown(); // nothing chosen: the narrowed list stays
    EXPECT_EQ(controls.cbb_Province.items, (QStringList{u"甘肃"_s, u"广东"_s}));

    ChooseProvince(u"广东"_s);
    choice->cbb_ProvinceDropDown();
    EXPECT_EQ(controls.cbb_Province.items.size(), 7);
    // With all seven names back, 广东 stands at index 4 instead of 1, so the selection has to be
    // restored by name.
    EXPECT_EQ(controls.cbb_Province.SelectedText(), u"广东"_s);

    ChooseProvince(u"北京"_s);
    Type(controls.cbb_City, u"m"_s);
    choice->cbb_CityChange();
    ChooseCity(u"密云"_s);
    choice->cbb_CityDropDown();
    EXPECT_EQ(controls.cbb_City.items, (QStringList{u"北京"_s, u"密云"_s}));
    EXPECT_EQ(controls.cbb_City.SelectedText(), u"密云"_s);
}

TEST_F(FormulaChoiceTest, CityWithoutProvinceShowsNoFormula) {
    Start();
    ChooseProvince(u"北京"_s);
    Type(controls.cbb_Province, u"sh"_s);
    choice->cbb_ProvinceChange();
    // The city box still lists the cities of 北京 while no province is chosen. A city name alone
    // must not bring up formulas, so everything shown for the old city is cleared.
    ChooseCity(u"密云"_s); // still listed from before the typing
    EXPECT_TRUE(choice->SelectedProvince().isEmpty());
    EXPECT_TRUE(choice->CityFormulas().empty());
    EXPECT_TRUE(FormulaItems().isEmpty());
    EXPECT_TRUE(controls.Label_Notice.caption.isEmpty());
    EXPECT_FALSE(controls.PanelFormula.visible);
}

TEST_F(FormulaChoiceTest, AreaPictureOnlyWhenTheMenuIsTicked) {
    Start();
    // The start has already recorded pictures for the first city.
    pictures.clear();
    controls.menu_ShowAreaDefineChecked = false;
    ChooseProvince(u"北京"_s);
    EXPECT_TRUE(pictures.isEmpty());
    controls.menu_ShowAreaDefineChecked = true;
    ChooseCity(u"密云"_s);
    EXPECT_EQ(pictures, QStringList{u"北京/密云"_s});
}

TEST_F(FormulaChoiceTest, ManyFormulasAreNamedWithChineseNumerals) {
    // The ids run from 801 to 830 with priors 1 to 30. Formula 203 (G) comes before them at index
    // 0, so the item at index i carries the title i.
    for (int i = 1; i <= 30; ++i)
        db.AddStorm(800 + i, u"安徽"_s, u"芜湖"_s, 4369, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s,
                    QString::number(i), u""_s, i);
    Start();
    ChooseCity(u"芜湖"_s);
    ASSERT_EQ(FormulaItems().size(), 31);
    // The numerals follow Chinese usage: 15 is 十五 without a leading 一, 21 is 二十一, and 30 ends in 十
    // with no zero.
    EXPECT_EQ(FormulaItems()[14], u"公式十五 14"_s);
    EXPECT_EQ(FormulaItems()[20], u"公式二十一 20"_s);
    EXPECT_EQ(FormulaItems()[29], u"公式三十 29"_s);
}

} // namespace
