#pragma once

#include "engine/curves/intensity_table.h"
#include "storage/books/sheet_book.h"

#include <QString>

#include <optional>

// The intensity table as a workbook for printing and checking: durations down and periods
// across, as the curves window shows it, every value a number shown with the unit's decimals,
// followed by the citations of the formulas the cells came from. An empty cell stays blank.
// `choice` says how the formula was chosen ("按P-t自动选择" or the picked formula's title); an
// empty one leaves its line out.
SheetBook IntensityTableBook(const IntensityTable& table, IntensityUnit unit,
                             const QString& choice);

// The `choice` line's text: "按P-t自动选择" where the formula is chosen by P and t, else the
// picked formula's title.
QString FormulaChoiceText(bool automatic, const QString& pickedTitle);

// Writes the book to path, replacing an old file there in one step (the new one appears whole or
// not at all). The message to show on failure; nothing is written for a table without values.
std::optional<QString> SaveIntensityTableBook(const IntensityTable& table, IntensityUnit unit,
                                              const QString& choice, const QString& path);
