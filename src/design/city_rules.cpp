/*
 * Encodes return period limits tied to single cities by exact name: P above 1, or P other than 1
 * and 4.
 */
#include "design/city_rules.h"

using namespace Qt::StringLiterals;

bool ReturnPeriodMustExceedOneYear(const QString& city) {
    return city == u"成都"_s || city == u"广汉"_s;
}

std::optional<QString> RefusedReturnPeriod(const QString& province, const QString& city, double P) {
    if (province == u"甘肃"_s && city == u"平凉"_s && (P == 1 || P == 4))
        return u"甘肃-平凉的重现期不能为1年或4年"_s;
    return std::nullopt;
}
