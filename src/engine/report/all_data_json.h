#pragma once

#include "engine/design/all_data.h"

#include <QJsonObject>
#include <QString>

// The --json form of a calculation is a schema scripts depend on. Its keys are written out here,
// not taken from the names of the fields, so that renaming a field cannot rename a key; the
// manual page lists the same keys, and the docs test holds the two together.
inline constexpr int kCalcJsonSchemaVersion = 1;

struct JsonKey {
    const char16_t* key;
    const char16_t* meaning;
    const char16_t* unit; // empty: a text, a flag or a pure number
};

// The keys of the object a calculation prints; its record is under kCalcJsonData.
inline constexpr JsonKey kCalcJsonMode{u"mode",
                                       u"Calculation mode: 1 roof, single drain; 2 roof, several "
                                       u"drains on a suspended pipe; 3 outdoor estimate",
                                       u""};
inline constexpr JsonKey kCalcJsonFormula{
    u"formula", u"The item the formula list shows after the calculation", u""};
inline constexpr JsonKey kCalcJsonReport{
    u"report", u"The calculation report, lines ended by CR LF (empty: nothing was calculated)",
    u""};
inline constexpr JsonKey kCalcJsonData{
    u"data", u"The calculation record: an object of the data.* keys", u""};
inline QString KeyText(const JsonKey& key) {
    return QString::fromUtf16(key.key);
}

// Every field of the calculation record under its key (the table is in the .cpp). Reals stay
// numbers (a value that JSON cannot hold, such as infinity, becomes null), texts strings, flags
// booleans.
QJsonObject AllDataToJson(const TAllData& data);
