#include "storage/formulas/city_formulas.h"

#include "common/number_text.h"
#include "storage/database/formula_database.h"
#include "storage/formulas/chinese_numeral.h"
#include "storage/formulas/user_formula_entries.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

PlaceCatalogue LoadProvinceCatalogue(FormulaDatabase& db, const UserFormulaEntries& user) {
    QStringList all;
    for (const QString& province : db.SelectProvinces())
        all.append(province.trimmed());
    for (const UserFormulaEntry& entry : user.formulas)
        all.append(entry.Province());
    PlaceCatalogue names;
    names.AddAll(all);
    return names;
}

PlaceCatalogue LoadCityCatalogue(FormulaDatabase& db, const UserFormulaEntries& user,
                                 const QString& province) {
    QSet<QString> hidden;
    for (const QString& id : user.hiddenIds)
        hidden.insert(id.toCaseFolded());
    QStringList all;
    for (const DbRow& row : db.SelectCityIds(province)) {
        if (!hidden.contains(row.Text(u"id"_s).toCaseFolded()))
            all.append(row.Text(u"city"_s).trimmed());
    }
    for (const UserFormulaEntry& entry : user.formulas)
        if (entry.Province() == province)
            all.append(entry.City());
    PlaceCatalogue names;
    names.AddAll(all);
    return names;
}

CityFormulaList LoadCityFormulas(FormulaDatabase& db, const UserFormulaEntries& user,
                                 const QString& province, const QString& city) {
    CityFormulaList formulas;
    for (const DbRow& row : db.SelectCityFormulas(city, province)) {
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
        formula->A_title = row.Text(u"title"_s);
        formula->A_condition = row.Text(u"condition"_s);
        if (row.Has(u"url"_s))
            formula->A_url = row.Text(u"url"_s);
        if (row.Has(u"range"_s))
            formula->A_range = row.Text(u"range"_s);
        formulas.push_back(std::move(formula));
    }
    // One pass with an index by id instead of a search of the whole list for every user formula:
    // a file of many thousand formulas for one city loads in linear time.
    std::vector<bool> replaced(formulas.size(), false);
    QHash<QString, QList<size_t>> byId; // case-folded id -> positions still listed
    for (size_t i = 0; i < formulas.size(); ++i)
        byId[formulas[i]->id.toCaseFolded()].append(i);
    for (const UserFormulaEntry& entry : user.formulas) {
        if (entry.Province() != province || entry.City() != city)
            continue;
        QList<size_t>& same = byId[entry.Id().toCaseFolded()];
        for (const size_t i : same)
            replaced[i] = true;
        same = {formulas.size()};
        formulas.push_back(entry.MakeFormula());
        replaced.push_back(false);
    }
    const QSet<QString> hidden(user.hiddenIds.cbegin(), user.hiddenIds.cend());
    CityFormulaList kept;
    kept.reserve(formulas.size());
    for (size_t i = 0; i < formulas.size(); ++i)
        if (!replaced[i] && !hidden.contains(formulas[i]->id))
            kept.push_back(std::move(formulas[i]));
    formulas = std::move(kept);
    return formulas;
}

QString FormulaItemText(int position, const TFormulaObject& formula) {
    return u"公式"_s + ChineseNumeral(position) + u' ' + formula.A_title;
}

QString ReturnPeriodText(const TFormulaObject& formula) {
    // The condition reads "P=" and the period; 10.0 is listed as 10.
    return FormatG(ParseNumberOrThrow(formula.A_condition.mid(2)));
}

QString FormulaListNotice(const QString& province, const QString& city, size_t count,
                          bool automatic) {
    return u"[%1-%2] 共包括%3个公式"_s.arg(province, city, QString::number(count)) +
           (automatic ? u" [按P-t自动选择]"_s : QString());
}

FormulaItems MakeFormulaItems(const CityFormulaList& formulas, bool automatic) {
    FormulaItems items;
    for (size_t i = 0; i < formulas.size(); ++i) {
        items.texts.append(FormulaItemText(int(i) + 1, *formulas[i]));
        items.formulas.append(int(i));
    }
    if (automatic) {
        items.texts.append(u"临时"_s);
        items.formulas.append(-1);
    }
    return items;
}

void KeepMainFormulasFirst(const CityFormulaList& formulas, FormulaItems& items) {
    const auto removeWhere = [&](const auto& drop) {
        for (qsizetype i = items.texts.size() - 1; i >= 0; --i) {
            if (drop(i)) {
                items.texts.removeAt(i);
                items.formulas.removeAt(i);
            }
        }
    };
    // The user's own formulas stay whatever they look like: choosing one of them is what the
    // option is for in a city whose formula is otherwise chosen by P and t.
    const auto isUsers = [&](qsizetype i) {
        const int formula = items.formulas[i];
        return formula >= 0 && IsUserFormula(*formulas[size_t(formula)]);
    };
    removeWhere([&](qsizetype i) {
        const int formula = items.formulas[i];
        return !isUsers(i) &&
               (items.texts[i].trimmed().contains(u"临时"_s) ||
                (formula >= 0 && formulas[size_t(formula)]->n.trimmed().contains(u'P')));
    });
    const auto isMain = [&](qsizetype i) { return items.texts[i].trimmed().contains(u"总公式"_s); };
    bool anyMain = false;
    for (qsizetype i = 0; i < items.texts.size(); ++i)
        anyMain = anyMain || isMain(i);
    if (anyMain)
        removeWhere([&](qsizetype i) { return !isMain(i) && !isUsers(i); });
}

Result<FormulaPick> PickFormula(const CityFormulaList& formulas,
                                const std::optional<AutoCityRule>& rule, const QString& province,
                                const QString& city, int number, bool mainFormulaFirst) {
    FormulaPick pick;
    pick.items = MakeFormulaItems(formulas, rule.has_value());
    pick.mainFormulaFirst = mainFormulaFirst;
    if (mainFormulaFirst && rule) {
        if (!HasGeneralFormula(*rule)) {
            pick.notices.append(
                Error::Of(ErrorCode::MainFormulaFirstWithoutGeneral, QString(), {province, city}));
            pick.mainFormulaFirst = false;
        } else {
            KeepMainFormulasFirst(formulas, pick.items);
        }
    }
    pick.automatic = rule && !pick.mainFormulaFirst;
    const auto count = std::count_if(pick.items.formulas.cbegin(), pick.items.formulas.cend(),
                                     [](int formula) { return formula >= 0; });
    if ((number < 0 || number > count) && rule && pick.mainFormulaFirst) {
        QStringList listed;
        for (qsizetype i = 0; i < pick.items.texts.size(); ++i)
            listed.append(QString::number(i + 1) + u' ' + pick.items.texts[i]);
        return Error::Of(ErrorCode::FormulaNumberBeyondMainList, QString(),
                         {QString::number(number), province, city, QString::number(count),
                          listed.join(u"；"_s)});
    }
    if (number < 0 || number > count)
        return Error::Of(ErrorCode::FormulaNumberBeyondList, QString(),
                         {QString::number(number), province, city, QString::number(count)});
    // The formulas come first in the list, the placeholder last.
    pick.item = number == 0 ? 0 : number - 1;
    if (number > 0 && pick.automatic)
        pick.notices.append(Error::Of(ErrorCode::FormulaPickSetAside, QString(),
                                      {province, city, pick.items.texts.value(pick.item)}));
    return pick;
}
