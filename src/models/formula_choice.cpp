#include "models/formula_choice.h"

#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "storage/formulas/city_formulas.h"
#include "storage/database/formula_database.h"
#include "storage/formulas/user_formula_entries.h"

using namespace Qt::StringLiterals;

FormulaChoice::FormulaChoice(MainWindowControls& controls, FormulaDatabase& database,
                             UserPrompts& prompts, FormulaChoiceHooks hooks)
    : controls_(controls), database_(database), prompts_(prompts), hooks_(std::move(hooks)) {}

QStringList FormulaChoice::UserFileProblems() const {
    return ReadUserFormulaEntries(userFormulaLines_).problems;
}

// Refilling a box drops its selection but keeps what its edit part shows.
void FormulaChoice::FillBox(ComboBoxState& box, const QStringList& names) {
    box.items = names;
    box.itemIndex = -1;
}

void FormulaChoice::BuildProvinceList() {
    // Without a file the lines stay as they are: the user may not have saved a formula yet. A
    // file that cannot be read is reported, and the database's formulas stay usable without it.
    if (hooks_.loadUserFormulaFile) {
        try {
            if (std::optional<QStringList> lines = hooks_.loadUserFormulaFile())
                userFormulaLines_ = std::move(*lines);
        } catch (const RainError& e) {
            prompts_.ShowMessage(e.message(), u"提示"_s, MessageIcon::Warning);
        }
    }
    PlaceCatalogue names =
        LoadProvinceCatalogue(database_, ReadUserFormulaEntries(userFormulaLines_));
    provinceCatalogue_ = std::move(names);
    FillBox(controls_.cbb_Province, provinceCatalogue_.Names());
    if (controls_.cbb_Province.items.isEmpty())
        return;
    if (!controls_.cbb_Province.HasSelection())
        controls_.cbb_Province.Select(0);
    cbb_ProvinceChange();
}

void FormulaChoice::BuildCityList(const QString& province) {
    if (controls_.cbb_Province.items.isEmpty())
        return;
    PlaceCatalogue names =
        LoadCityCatalogue(database_, ReadUserFormulaEntries(userFormulaLines_), province);
    cityCatalogue_ = std::move(names);
    FillBox(controls_.cbb_City, cityCatalogue_.Names());
    if (controls_.cbb_City.items.isEmpty())
        return;
    if (!controls_.cbb_City.HasSelection())
        controls_.cbb_City.Select(0);
    cbb_CityChange();
}

void FormulaChoice::ShowSearch(ComboBoxState& box, const PlaceCatalogue& catalogue) {
    const QString typed = box.text.trimmed();
    FillBox(box, typed.isEmpty() ? catalogue.Names() : catalogue.Search(typed));
    box.droppedDown = true;
}

void FormulaChoice::cbb_ProvinceChange() {
    selectedProvince_.clear();
    selectedCity_.clear();
    ComboBoxState& box = controls_.cbb_Province;
    if (!box.HasSelection()) {
        ShowSearch(box, provinceCatalogue_);
        return;
    }
    const QString name = box.SelectedText().trimmed();
    if (provinceCatalogue_.Contains(name))
        selectedProvince_ = name;
    BuildCityList(name);

    ComboBoxState& cities = controls_.cbb_City;
    FillBox(cities, cityCatalogue_.Names());
    if (cities.items.isEmpty()) {
        // A province whose every city is hidden: nothing to choose, and the formulas of the city
        // chosen before must not stay on show as if they belonged to this province.
        cities.text.clear();
        CityFormulaSet();
        return;
    }
    cities.Select(0);
    cbb_CityChange();
}

void FormulaChoice::cbb_CityChange() {
    if (controls_.cbb_City.HasSelection())
        CityFormulaSet();
    else
        ShowSearch(controls_.cbb_City, cityCatalogue_);
}

// A list narrowed by a search is complete again when it opens; the chosen item stays chosen.
void FormulaChoice::RefillKeepingSelection(ComboBoxState& box, const PlaceCatalogue& catalogue) {
    if (!box.HasSelection())
        return;
    const QString selected = box.SelectedText();
    box.items = catalogue.Names();
    box.itemIndex = int(box.items.indexOf(selected));
}

void FormulaChoice::cbb_ProvinceDropDown() {
    RefillKeepingSelection(controls_.cbb_Province, provinceCatalogue_);
}

void FormulaChoice::cbb_CityDropDown() {
    RefillKeepingSelection(controls_.cbb_City, cityCatalogue_);
}
