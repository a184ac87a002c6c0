#pragma once

#include "common/error.h"

#include <QString>

#include <optional>

// The few rules that hold for one city only. They live here, by name, so that the calculation
// itself stays the same for every city.

// The formulas of 成都 and 广汉 raise lg P to a negative power, which needs lg P > 0: their return
// period must exceed one year. Elsewhere any positive period is a period.
bool ReturnPeriodMustExceedOneYear(const QString& city);

// 甘肃-平凉 publishes no formula for the return periods of 1 and 4 years. The refusal text, or
// none when the period is allowed.
[[nodiscard]] std::optional<Error> RefusedReturnPeriod(const QString& province, const QString& city, double P);
