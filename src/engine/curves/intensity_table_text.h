#pragma once

#include "engine/curves/intensity_table.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The intensity table written out: aligned text for a terminal, CSV for a spreadsheet, JSON for
// a program. Text and CSV show each value rounded as the unit's tables print it; JSON keeps full
// precision. An empty cell is "-" in the text, nothing in CSV and null in JSON.

// "L/s.ha", "mm/min", "mm/h": the unit as the reports write it and the command line takes it.
QString UnitText(IntensityUnit unit);
std::optional<IntensityUnit> UnitFromText(const QString& text);
// Decimals shown: 3 for L/(s·ha) and mm/min, 2 for mm/h.
int UnitDecimals(IntensityUnit unit);
// The value of a cell as shown, or empty for an empty cell.
QString CellText(const IntensityCell& cell, IntensityUnit unit);

// Periods down, durations across, under a title line naming the place and the unit.
QString IntensityTableText(const IntensityTable& table, IntensityUnit unit);
// Lines end in CR LF. By default periods down and durations across; transposed, durations down
// and periods across, as the curves window shows it.
QString IntensityTableCsv(const IntensityTable& table, IntensityUnit unit, bool transposed = false);
QJsonObject IntensityTableJson(const IntensityTable& table, IntensityUnit unit);

// "table", "formula", "interval", "interpolated", or empty for an empty cell.
QString SourceText(CellSource source);
