#pragma once

#include "common/result.h"

#include <QList>
#include <QMap>
#include <QString>

// Tables as an engineer keeps them in a spreadsheet, read into rows of cells before their header
// means anything: a CSV file or the sheets of an xlsx workbook.
//
// CSV: UTF-8 with or without a byte-order mark, or GB18030 (what Excel saves on Chinese
// systems); separated by commas, semicolons or tabs (whichever the header has most of); fields
// quoted with '"', a quote inside doubled; blank lines skipped but counted, so that a row is
// named by the number a spreadsheet shows for it.
// xlsx: shared and inline strings, numbers, booleans (TRUE/FALSE) and the saved value of a
// formula; cells are placed by their reference, so skipped cells and rows keep their numbers.
// Every cell is trimmed; an empty cell is not held.

// One row as the spreadsheet numbers it, with its filled cells by column (0 = A).
struct TableRow {
    int number = 0;
    QMap<int, QString> cells;
};

// A table as read, before its header means anything; place names it in messages.
struct SheetTable {
    QString place;
    QList<TableRow> rows;
    // A CSV cell beyond the header is most likely a row shifted by a separator too many; a sheet
    // cell there is a note beside the table.
    bool cellsBeyondHeaderAreFaults = false;
};

// "A", "Z", "AA" … for a zero-based column.
QString ColumnLetters(int column);

// A header (or a word in a cell) as it is compared: full-width forms folded, a bracketed unit
// ("地面标高(m)", "Area [ha]", "管径（mm）") and the marks people put in headers (blanks, "_",
// "-", "*") dropped, no case.
QString HeaderKey(const QString& header);

// A CSV file as one table, or the first `sheets` sheets of a workbook (a file that is a zip, or
// named .xlsx or .xlsm; asking for more than one sheet reads a workbook in any case). A fault
// carries the code `unreadable` with the place (the file's name) and the reason; `fewerSheets` is
// the reason where the workbook has fewer sheets than asked for.
Result<QList<SheetTable>> ReadTableFile(const QString& path, int sheets, ErrorCode unreadable,
                                        const QString& fewerSheets = QString());
