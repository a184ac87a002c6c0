#pragma once

#include "engine/design/all_data.h"

#include <QJsonObject>

// Every field of the calculation record under its own name, for machine-readable output. Reals
// stay numbers (a value that JSON cannot hold, such as infinity, becomes null), texts strings,
// flags booleans.
QJsonObject AllDataToJson(const TAllData& data);
