#pragma once

#include <QStringList>

// Whether `formulas` is asked to write a table rather than list a city's formulas.
bool IsFormulaExport(const QStringList& arguments);
// raindesk-cli formulas --export OUT.csv|OUT.xlsx [--province .. --city ..] [--user]
int RunFormulaExportCommand(const QStringList& arguments);
// raindesk-cli user-formulas --import IN.csv|IN.xlsx [--dry-run] [--yes]
int RunUserFormulasCommand(const QStringList& arguments);
