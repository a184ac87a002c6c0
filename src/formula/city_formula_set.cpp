#include "formula/formula_choice.h"

#include "common/number_text.h"
#include "common/user_prompts.h"
#include "formula/chinese_numeral.h"
#include "formula/formula_database.h"
#include "formula/user_formula_entries.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// calc_type values of automatic cities that have no general formula to fall back on.
bool HasNoGeneralFormula(qint64 calcType) {
    return calcType == 1 || calcType == 4 || calcType == 5 || calcType == 6;
}

} // namespace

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

void FormulaChoice::AddDatabaseFormulas() {
    for (const DbRow& row : database_.SelectCityFormulas(selectedCity_, selectedProvince_)) {
        auto formula = std::make_unique<TFormulaObject>();
        formula->id = row.Text(u"id"_s);
        formula->Formula_Type = qint32(row.Integer(u"type"_s));
        formula->a1 = row.Text(u"a1"_s);
        formula->c = row.Text(u"c"_s);
        formula->a1c = row.Text(u"a1c"_s);
        formula->b = row.Text(u"b"_s);
        formula->n = row.Text(u"n"_s);
        formula->A_Area = row.Text(u"area"_s);
        formula->A_source = row.Text(u"source"_s);
        // A database of the original layout has no such column; its formulas just list none.
        if (row.Has(u"url"_s))
            formula->A_url = row.Text(u"url"_s);
        formula->A_title = row.Text(u"title"_s);
        formula->A_condition = row.Text(u"condition"_s);
        cityFormulas_.push_back(std::move(formula));
    }
}

// A user formula with the id of one already in the set takes its place at the end of the list.
void FormulaChoice::AddUserFormulas(const UserFormulaEntries& user) {
    for (const UserFormulaEntry& entry : user.formulas) {
        if (entry.Province() != selectedProvince_ || entry.City() != selectedCity_)
            continue;
        std::erase_if(cityFormulas_, [&](const std::unique_ptr<TFormulaObject>& f) {
            return f->id.compare(entry.Id(), Qt::CaseInsensitive) == 0;
        });
        cityFormulas_.push_back(entry.MakeFormula());
    }
}

void FormulaChoice::RemoveHiddenFormulas(const QStringList& hiddenIds) {
    for (const QString& id : hiddenIds)
        std::erase_if(cityFormulas_,
                      [&](const std::unique_ptr<TFormulaObject>& f) { return f->id == id; });
}

void FormulaChoice::FillFormulaBox() {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    int k = 0;
    for (const std::unique_ptr<TFormulaObject>& formula : cityFormulas_) {
        box.items.append(u"公式"_s + ChineseNumeral(++k) + u' ' + formula->A_title);
        box.itemFormulas.append(formula.get());
    }
}

bool FormulaChoice::ApplyAutomaticChoice(const DbRow& autoCity) {
    FormulaComboState& box = controls_.ComboBoxFormulaInCity;
    controls_.Label_Notice.caption += u" [按P-t自动选择]"_s;
    // The item that the automatic choice renames and selects when it calculates.
    box.items.append(u"临时"_s);
    box.itemFormulas.append(nullptr);
    box.enabled = false;

    if (controls_.chk_ShowMainFOnly.checked) {
        if (HasNoGeneralFormula(autoCity.Integer(u"calc_type"_s))) {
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
        for (qsizetype i = box.items.size() - 1; i >= 0; --i) {
            const TFormulaObject* formula = box.itemFormulas[i];
            if (box.items[i].trimmed().contains(u"临时"_s) ||
                (formula && formula->n.trimmed().contains(u'P'))) {
                box.items.removeAt(i);
                box.itemFormulas.removeAt(i);
            }
        }
        const auto isMain = [](const QString& item) {
            return item.trimmed().contains(u"总公式"_s);
        };
        if (std::any_of(box.items.cbegin(), box.items.cend(), isMain)) {
            for (qsizetype i = box.items.size() - 1; i >= 0; --i) {
                if (!isMain(box.items[i])) {
                    box.items.removeAt(i);
                    box.itemFormulas.removeAt(i);
                }
            }
        }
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
        years.items.append(FormatG(ParseNumberOrThrow(formula->A_condition.mid(2))));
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
    AddDatabaseFormulas();
    const UserFormulaEntries user = ReadUserFormulaEntries(userFormulaLines_);
    AddUserFormulas(user);
    RemoveHiddenFormulas(user.hiddenIds);
    FillFormulaBox();

    controls_.ComboBoxRepeatYear.visible = false;
    controls_.EditRepeatYear.visible = true;
    controls_.ComboBoxFormulaInCity.enabled = true;
    EnableFormulaEditing(!cityFormulas_.empty());
    controls_.Label_Notice.caption = u"[%1-%2] 共包括%3个公式"_s.arg(
        selectedProvince_, selectedCity_, QString::number(cityFormulas_.size()));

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
    return autoCity.isEmpty() || !HasNoGeneralFormula(autoCity.first().Integer(u"calc_type"_s));
}

void FormulaChoice::chk_ShowMainFOnlyKeyDown() {
    CityFormulaSet();
}
