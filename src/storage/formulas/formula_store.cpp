#include "storage/formulas/formula_store.h"

#include "storage/database/formula_database.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A separator no province name holds keeps ("a", "bc") apart from ("ab", "c").
QString CityKey(const QString& province, const QString& city) {
    return province + QChar(0) + city;
}

QString TableKey(qint64 autocityid, qint64 year, qint64 minutes) {
    return u"%1/%2/%3"_s.arg(autocityid).arg(year).arg(minutes);
}

} // namespace

const FormulaStore::Tables& FormulaStore::Loaded() const {
    // A throw leaves the flag unset, so a later question tries again.
    std::call_once(loaded_, [this] { tables_ = ReadTables(db_); });
    return tables_;
}

FormulaStore::Tables FormulaStore::ReadTables(FormulaDatabase& db) {
    Tables t;
    // The first row of a city decides, as the single lookup it replaces did.
    for (const DbRow& row : db.Query(u"SELECT province, city, calc_type, autocityid FROM autocity "
                                     u"WHERE deleted IS NULL OR deleted = ''"_s)) {
        const QString key = CityKey(row.Text(u"province"_s), row.Text(u"city"_s));
        if (!t.autoCities.contains(key))
            t.autoCities.insert(
                key, AutoCityRule{row.Integer(u"calc_type"_s), row.Integer(u"autocityid"_s)});
    }
    for (const DbRow& row :
         db.Query(u"SELECT autocityid, repeatyear, stormtime, type, storm FROM substorm"_s)) {
        const qint64 id = row.Integer(u"autocityid"_s);
        const qint64 year = row.Integer(u"repeatyear"_s);
        const QString key = TableKey(id, year, row.Integer(u"stormtime"_s));
        if (!t.intensities.contains(key))
            t.intensities.insert(
                key, TabulatedIntensity{qint32(row.Integer(u"type"_s)), row.Real(u"storm"_s)});
        if (year > 0)
            t.tabulatedPeriods[id].insert(double(year));
    }
    return t;
}

std::optional<AutoCityRule> FormulaStore::AutoCity(const QString& province,
                                                   const QString& city) const {
    const Tables& t = Loaded();
    const auto it = t.autoCities.constFind(CityKey(province, city));
    if (it == t.autoCities.cend())
        return std::nullopt;
    return *it;
}

std::optional<TabulatedIntensity> FormulaStore::LookupTable(qint64 autocityid, double P,
                                                            double t) const {
    // Whole years and whole minutes, truncated toward zero: P 2.9 asks for 2. A value no table
    // can hold (and no integer can represent) finds no row.
    constexpr double kLargest = 1e15;
    if (!(std::fabs(P) < kLargest && std::fabs(t) < kLargest))
        return std::nullopt;
    const Tables& tables = Loaded();
    const auto it = tables.intensities.constFind(
        TableKey(autocityid, qint64(std::trunc(P)), qint64(std::trunc(t))));
    if (it == tables.intensities.cend())
        return std::nullopt;
    return *it;
}

std::set<double> FormulaStore::TabulatedPeriods(qint64 autocityid) const {
    return Loaded().tabulatedPeriods.value(autocityid);
}
