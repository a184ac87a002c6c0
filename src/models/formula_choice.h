#pragma once

#include "models/main_window_controls.h"
#include "engine/formula/formula_object.h"
#include "storage/formulas/place_catalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FormulaDatabase;
class UserPrompts;
class DbRow;
struct UserFormulaEntries;

// What the province, city and formula boxes hand on to the rest of the main window.
struct FormulaChoiceHooks {
    // The calculation driver (MyCalcFuncMain); run whenever a formula is chosen.
    std::function<void()> calculate;
    // Shows the picture of the area a city's formulas apply to; may be empty.
    std::function<void(const QString& province, const QString& city)> showAreaPicture;
    // The lines of the user formula file, or nullopt when there is no file.
    std::function<std::optional<QStringList>()> loadUserFormulaFile;
    // The city's formula objects are about to be freed: whatever refers to them must let go.
    std::function<void()> formulasFreed;
};

// The main window's choice of province, city and formula, without a window: it fills the
// province and city boxes from the formula database and the user's formula lines, narrows them
// to what the user types, and builds the formula set of the chosen city. It shows everything
// through MainWindowControls and asks through UserPrompts.
//
// The handlers carry the names of the window events they serve. The window first puts the new
// state of the control into MainWindowControls (the selected item or the typed text, the new
// tick), then calls the handler. Database errors and a return period that is not a number throw
// RainError to the caller, which reports them.
class FormulaChoice {
public:
    using FormulaList = std::vector<std::unique_ptr<TFormulaObject>>;

    FormulaChoice(MainWindowControls& controls, FormulaDatabase& database, UserPrompts& prompts,
                  FormulaChoiceHooks hooks);

    // Reloads the user formula lines, fills the province box and selects the first province.
    void BuildProvinceList();
    // Fills the city box with the cities of a province and selects the first city.
    void BuildCityList(const QString& province);

    void cbb_ProvinceChange();
    void cbb_CityChange();
    void cbb_ProvinceDropDown();
    void cbb_CityDropDown();
    // Builds the formulas of the selected city and selects the first; a calculation follows.
    void CityFormulaSet();
    void ComboBoxFormulaInCityChange();
    void chk_ShowMainFOnlyClick();
    void chk_ShowMainFOnlyKeyDown();
    // False for a city whose formula is chosen by P and t without a general formula to fall back
    // on: ticking chk_ShowMainFOnly there is undone with a warning.
    bool SelectedCityHasGeneralFormula();

    const PlaceCatalogue& ProvinceCatalogue() const { return provinceCatalogue_; }
    const PlaceCatalogue& CityCatalogue() const { return cityCatalogue_; }
    const QString& SelectedProvince() const { return selectedProvince_; }
    const QString& SelectedCity() const { return selectedCity_; }
    // The formulas of the selected city, keyed by their ids; ComboBoxFormulaInCity refers to them.
    const FormulaList& CityFormulas() const { return cityFormulas_; }

    // The user formula file in memory, one entry per line. The formula editor changes it here.
    QStringList& UserFormulaLines() { return userFormulaLines_; }
    const QStringList& UserFormulaLines() const { return userFormulaLines_; }
    // The malformed formula lines of UserFormulaLines, with their line numbers; they are left out
    // of every list, the other lines still work.
    QStringList UserFileProblems() const;

private:
    void FillBox(ComboBoxState& box, const QStringList& names);
    void ShowSearch(ComboBoxState& box, const PlaceCatalogue& catalogue);
    void RefillKeepingSelection(ComboBoxState& box, const PlaceCatalogue& catalogue);
    void ClearCityFormulas();
    void FillFormulaBox();
    // Step of the automatic choice; false when the formula set ends there.
    bool ApplyAutomaticChoice(const DbRow& autoCity);
    int IndexOfFormula(const TFormulaObject* formula) const;
    void FillReturnPeriods();
    // 修改 and 删除 (button and menus) act on the selected formula of the list.
    void EnableFormulaEditing(bool enabled);

    MainWindowControls& controls_;
    FormulaDatabase& database_;
    UserPrompts& prompts_;
    FormulaChoiceHooks hooks_;

    PlaceCatalogue provinceCatalogue_;
    PlaceCatalogue cityCatalogue_;
    QString selectedProvince_;
    QString selectedCity_;
    FormulaList cityFormulas_;
    QStringList userFormulaLines_;
};
