#pragma once

#include "common/result.h"
#include "engine/fitting/storm_fit.h"
#include "storage/files/sheet_tables.h"

#include <QString>

#include <optional>

// A table of storm intensities as published (查算表): the first row whose other cells are all
// numbers is the header, its numbers the return periods in years ("5", "P=5", "5年", "5a"); the
// column left of the first period holds the durations in minutes ("5", "5min", "5分钟"), one row
// each; the cell at their corner is a label such as "t\P" or "历时\重现期". Rows above the
// header are titles. The unit is the one given; without one, the first cell of the corner or of
// a title row that names L/(s·ha), mm/min or mm/h. A cell that is no number is refused, naming
// its row and column; an empty one is left for the fit to refuse.
struct IntensityTableSource {
    IntensityFitTable table;
    QString place; // the file (and sheet) it came from, for messages and a citation
};

// From a CSV file or a workbook's sheet (the first sheet unless one is named).
Result<IntensityTableSource> ReadIntensityTableFile(const QString& path,
                                                    std::optional<IntensityUnit> unit,
                                                    const QString& sheet = {});
// From text pasted from a spreadsheet (tab-separated) or a CSV text.
Result<IntensityTableSource> ParseIntensityTableText(const QString& text,
                                                     std::optional<IntensityUnit> unit);
// From a table already read.
Result<IntensityTableSource> IntensityTableFromSheet(const SheetTable& sheet,
                                                     std::optional<IntensityUnit> unit);
