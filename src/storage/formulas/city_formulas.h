#pragma once

#include "common/error.h"
#include "common/result.h"
#include "engine/design/data_ports.h"
#include "engine/formula/formula_object.h"
#include "storage/formulas/place_catalogue.h"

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

// The return period of a formula that holds for one period ("P=10"), as the list of periods shows
// it ("10"). Throws RainError when the condition holds no number.
QString ReturnPeriodText(const TFormulaObject& formula);

// What the formula list says of a city: "[广东-广州] 共包括3个公式", and " [按P-t自动选择]" where
// the formula is chosen by P and t.
QString FormulaListNotice(const QString& province, const QString& city, size_t count,
                          bool automatic);

// The items of a city's formula list and the position in the city's formulas of the formula each
// stands for. A city whose formula is chosen by P and t ends its list with the item "临时" (-1, no
// formula), which the automatic choice renames when it calculates.
struct FormulaItems {
    QStringList texts;
    QList<int> formulas;
};
FormulaItems MakeFormulaItems(const CityFormulaList& formulas, bool automatic);

// 总公式优先 on a city chosen by P and t: the placeholder and the formulas whose exponent depends
// on P leave the list, and where general formulas (总公式) remain, only they stay, with the
// user's own formulas of the city, which always stay.
void KeepMainFormulasFirst(const CityFormulaList& formulas, FormulaItems& items);

// The formula a design takes from the city's list by its number, as `network`, `storm` and the
// network window pick it; calc and the main window take the same list. With 总公式优先 on a city
// whose formula is chosen by P and t, the list is the one KeepMainFormulasFirst leaves and the
// number picks in it; without, the automatic choice sets a picked number aside and says so.
struct FormulaPick {
    FormulaItems items;
    int item = 0;                  // the item of items used (the first where no number is given)
    bool automatic = false;        // the formula is chosen by P and t: the item is not used
    bool mainFormulaFirst = false; // 总公式优先 as it holds for this city
    QList<Error> notices;          // told once: the option or the pick set aside
};
// number: from 1 in the list, 0 for none given. Refused: a number beyond the list's formulas
// (its placeholder "临时" is no formula), with their count.
Result<FormulaPick> PickFormula(const CityFormulaList& formulas,
                                const std::optional<AutoCityRule>& rule, const QString& province,
                                const QString& city, int number, bool mainFormulaFirst);
