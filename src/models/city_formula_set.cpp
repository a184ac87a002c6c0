#include "models/formula_choice.h"

#include "common/number_text.h"
#include "common/user_prompts.h"
#include "storage/formulas/city_formulas.h"
#include "storage/database/formula_database.h"
#include "storage/formulas/formula_store.h"
#include "storage/formulas/user_formula_entries.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// The formula box refers to the formulas, so it is emptied with them; it is filled again at once
// unless no city is chosen.
void FormulaChoice::ClearCityFormulas() {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    box.items.clear();
    box.itemFormulas.clear();
    box.itemIndex = -1;
    if (hooks_.formulasFreed)
        hooks_.formulasFreed();
    cityFormulas_.clear();
}

void FormulaChoice::FillFormulaBox() {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    int k = 0;
    for (const std::unique_ptr<TFormulaObject>& formula : cityFormulas_) {
        box.items.append(FormulaItemText(++k, *formula));
        box.itemFormulas.append(formula.get());
    }
}

int FormulaChoice::IndexOfFormula(const TFormulaObject* formula) const {
    for (size_t i = 0; i < cityFormulas_.size(); ++i)
        if (cityFormulas_[i].get() == formula)
            return int(i);
    return -1;
}

bool FormulaChoice::ApplyAutomaticChoice(const DbRow& autoCity) {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    controls_.Label_Notice.caption =
        FormulaListNotice(selectedProvince_, selectedCity_, cityFormulas_.size(), true);
    // The item that the automatic choice renames and selects when it calculates.
    box.items.append(u"临时"_s);
    box.itemFormulas.append(nullptr);
    box.enabled = false;

    if (controls_.chk_ShowMainFOnly.checked) {
        if (!HasGeneralFormula(AutoCityRule{autoCity.Integer(u"calc_type"_s), 0})) {
            // Unticking runs the click handler, which rebuilds this city without the option; the
            // warning follows once that run is over.
            prompts_.FocusControl(u"chk_ShowMainFOnly"_s);
            controls_.chk_ShowMainFOnly.checked = false;
            chk_ShowMainFOnlyClick();
            prompts_.ShowMessage(controls_.cbb_Province.SelectedText() + u'-' +
                                     controls_.cbb_City.SelectedText() +
                                     u" 不包含总公式!\r\n总公式优先选项已取消！"_s,
                                 u"注意"_s, MessageIcon::Warning);
            return false;
        }
        FormulaItems items{box.items, {}};
        for (const TFormulaObject* formula : box.itemFormulas)
            items.formulas.append(IndexOfFormula(formula));
        KeepMainFormulasFirst(cityFormulas_, items);
        box.items = items.texts;
        box.itemFormulas.clear();
        for (const int i : items.formulas)
            box.itemFormulas.append(i >= 0 ? cityFormulas_[size_t(i)].get() : nullptr);
        box.enabled = true;
        if (box.items.isEmpty()) {
            // Nothing left to edit or delete either. A plain message: no caption of its own, the
            // window shows the program's title.
            EnableFormulaEditing(false);
            prompts_.ShowMessage(controls_.Label_Notice.caption, QString(), MessageIcon::None);
            return false;
        }
    }
    // The formula in use is not one the user picked, so it is not offered for editing.
    EnableFormulaEditing(false);
    return true;
}

void FormulaChoice::EnableFormulaEditing(bool enabled) {
    controls_.ButtonModifyEnabled = enabled;
    controls_.menu_DelEnabled = enabled;
    controls_.menu_modifyEnabled = enabled;
    controls_.Menu_DelCurrentFormulaEnabled = enabled;
}

// Cities whose formulas each hold for one return period choose P from a list of those periods.
void FormulaChoice::FillReturnPeriods() {
    ComboBoxState& years = controls_.ComboBoxRepeatYear;
    years.items.clear();
    years.itemIndex = -1;
    for (const std::unique_ptr<TFormulaObject>& formula : cityFormulas_) {
        // The condition reads "P=" and the period; 10.0 is listed as 10.
        years.items.append(ReturnPeriodText(*formula));
    }
    if (!years.items.isEmpty()) {
        years.Select(0);
        controls_.EditRepeatYear.text = years.items.first();
    }
    years.visible = true;
    controls_.EditRepeatYear.visible = false;
}

void FormulaChoice::CityFormulaSet() {
    selectedCity_ = controls_.cbb_City.SelectedText().trimmed();
    selectedProvince_ = controls_.cbb_Province.SelectedText().trimmed();
    if (!cityCatalogue_.Contains(selectedCity_))
        selectedCity_.clear();
    ClearCityFormulas();
    if (selectedCity_.isEmpty() || selectedProvince_.isEmpty()) {
        controls_.Memo_Result.clear();
        controls_.Label_Notice.caption.clear();
        controls_.PanelFormula.visible = false;
        EnableFormulaEditing(false);
        return;
    }

    controls_.PanelFormula.visible = true;
    cityFormulas_ = LoadCityFormulas(database_, ReadUserFormulaEntries(userFormulaLines_),
                                     selectedProvince_, selectedCity_);
    FillFormulaBox();

    controls_.ComboBoxRepeatYear.visible = false;
    controls_.EditRepeatYear.visible = true;
    controls_.ComboBoxFormulaInCity.enabled = true;
    EnableFormulaEditing(!cityFormulas_.empty());
    controls_.Label_Notice.caption =
        FormulaListNotice(selectedProvince_, selectedCity_, cityFormulas_.size(), false);

    const DbRows autoCity = database_.SelectAutoCity(selectedCity_, selectedProvince_);
    qint64 calcType = 0;
    if (!autoCity.isEmpty()) {
        calcType = autoCity.first().Integer(u"calc_type"_s);
        if (!ApplyAutomaticChoice(autoCity.first()))
            return;
    }
    if (calcType == 4)
        FillReturnPeriods();

    if (!controls_.ComboBoxFormulaInCity.items.isEmpty())
        controls_.ComboBoxFormulaInCity.Select(0);
    ComboBoxFormulaInCityChange();
    if (controls_.menu_ShowAreaDefineChecked && hooks_.showAreaPicture)
        hooks_.showAreaPicture(selectedProvince_, selectedCity_);
}

void FormulaChoice::ComboBoxFormulaInCityChange() {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    if (box.items.isEmpty())
        return;
    box.hint = box.SelectedText();
    if (hooks_.calculate)
        hooks_.calculate();
}

// Every click and every key on the box rebuilds the city's formulas with the option as it is now.
void FormulaChoice::chk_ShowMainFOnlyClick() {
    CityFormulaSet();
}

bool FormulaChoice::SelectedCityHasGeneralFormula() {
    const DbRows autoCity = database_.SelectAutoCity(selectedCity_, selectedProvince_);
    return autoCity.isEmpty() ||
           HasGeneralFormula(AutoCityRule{autoCity.first().Integer(u"calc_type"_s), 0});
}

void FormulaChoice::chk_ShowMainFOnlyKeyDown() {
    CityFormulaSet();
}
