#include "formula/formula_store.h"

#include "formula/formula_database.h"

using namespace Qt::StringLiterals;

CalcType CalcTypeFromCode(qint64 calc_type) {
    switch (calc_type) {
    case 1:
        return CalcType::AutoOrInterpolate;
    case 2:
    case 6:
        return CalcType::AutoOrNone;
    case 3:
        return CalcType::TableLookup;
    case 4:
        return CalcType::AutoReturnPeriodList;
    case 5:
        return CalcType::AutoOnly;
    default:
        return CalcType::None;
    }
}

bool HasGeneralFormula(const AutoCityRule& rule) {
    const qint64 code = rule.calcTypeCode;
    return !(code == 1 || code == 4 || code == 5 || code == 6);
}

std::optional<AutoCityRule> FormulaStore::AutoCity(const QString& province,
                                                   const QString& city) const {
    // A separator no province name holds keeps ("a", "bc") apart from ("ab", "c").
    const QString key = province + QChar(0) + city;
    if (const auto it = autoCities_.constFind(key); it != autoCities_.cend())
        return *it;
    const DbRows rows = db_.SelectAutoCity(city, province);
    std::optional<AutoCityRule> rule;
    if (!rows.isEmpty())
        rule = AutoCityRule{rows.first().Integer(u"calc_type"_s),
                            rows.first().Integer(u"autocityid"_s)};
    autoCities_.insert(key, rule);
    return rule;
}

std::optional<TabulatedIntensity> FormulaStore::LookupTable(qint64 autocityid, double P,
                                                            double t) const {
    const DbRows rows = db_.SelectSubStorm(autocityid, P, t);
    if (rows.isEmpty())
        return std::nullopt;
    return TabulatedIntensity{qint32(rows.first().Integer(u"type"_s)),
                              rows.first().Real(u"storm"_s)};
}
