#pragma once

#include "formula/formula_object.h"
#include "formula/place_catalogue.h"

#include <QString>

class FormulaDatabase;
struct UserFormulaEntries;

// The province, city and formula lists as the formula database and the user's formula lines make
// them, without any window: the main window's boxes, the command line and the diagnostic run
// all read them here. Database errors throw RainError.

// The database's provinces and those of the user's formulas.
PlaceCatalogue LoadProvinceCatalogue(FormulaDatabase& db, const UserFormulaEntries& user);

// The cities of a province: a database city stays as long as one of its formulas is not hidden;
// the cities of the user's formulas in that province join them.
PlaceCatalogue LoadCityCatalogue(FormulaDatabase& db, const UserFormulaEntries& user,
                                 const QString& province);

// The formulas of a city in list order: the database's in its order, then the user's in file
// order (a user formula with the id of one already listed takes its place at the end), less the
// hidden ones.
CityFormulaList LoadCityFormulas(FormulaDatabase& db, const UserFormulaEntries& user,
                                 const QString& province, const QString& city);

// The text of a formula's item in the formula list: "公式一 " and its title.
QString FormulaItemText(int position, const TFormulaObject& formula);
