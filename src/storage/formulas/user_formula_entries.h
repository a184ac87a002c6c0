#pragma once

#include "engine/formula/formula_object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What the province list, the city list and the formula set read from the user's formula lines.
// The file is edited by hand, so a malformed formula line is left out and named in a problem text
// rather than costing the user every other line.
struct UserFormulaEntry {
    int lineNumber = 0; // 1-based, as an editor shows it
    QStringList fields; // nine or more, trimmed
    qint32 formulaType = 0;

    const QString& Id() const { return fields[0]; }
    const QString& Province() const { return fields[1]; }
    const QString& City() const { return fields[2]; }
    // The formula as the city's list shows it, titled "自定义".
    std::unique_ptr<TFormulaObject> MakeFormula() const;
};

struct UserFormulaEntries {
    std::vector<UserFormulaEntry> formulas; // the well-formed formula lines, in file order
    QStringList hiddenIds;                  // of the first hidden-formula line, untrimmed
    QStringList problems; // "自定义公式文件第3行：字段不足9个" and the like, in file order
};

UserFormulaEntries ReadUserFormulaEntries(const QStringList& lines);

// Whether a formula of a city's list came from the user's lines: it carries the title they get,
// which no database formula has.
bool IsUserFormula(const TFormulaObject& formula);
