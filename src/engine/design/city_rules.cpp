/*
 * Answers questions by exact name or code: the province and city names decide which return periods
 * are refused, and the stored calc_type number decides how a formula is chosen. The functions keep
 * no state.
 */
#include "engine/design/city_rules.h"

#include "engine/design/data_ports.h"

using namespace Qt::StringLiterals;

bool ReturnPeriodMustExceedOneYear(const QString& city) {
    return city == u"成都"_s || city == u"广汉"_s;
}

std::optional<Error> RefusedReturnPeriod(const QString& province, const QString& city, double P) {
    if (province == u"甘肃"_s && city == u"平凉"_s && (P == 1 || P == 4))
        return Error::Of(ErrorCode::ReturnPeriodRefused, QString(), {province, city, u"1年或4年"_s});
    return std::nullopt;
}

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

// Codes 1, 4, 5 and 6 have none; 0, 2, 3 and unknown codes answer true.
bool HasGeneralFormula(const AutoCityRule& rule) {
    const qint64 code = rule.calcTypeCode;
    return !(code == 1 || code == 4 || code == 5 || code == 6);
}
