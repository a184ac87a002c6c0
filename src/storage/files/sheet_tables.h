#pragma once

#include "common/result.h"

#include <QList>
#include <QMap>
#include <QString>

// A table as a spreadsheet holds it, before its header means anything: from a CSV file (UTF-8
// with or without a byte-order mark, or GB18030; separated by commas, semicolons or tabs,
// whichever the first line that has any has most of; fields quoted with '"') or from a sheet of an
// xlsx workbook (shared and inline strings, numbers, booleans, the saved value of a formula). Rows
// keep the number a spreadsheet shows for them, blank ones skipped but counted.

// One row as the spreadsheet numbers it, with its filled cells by column (0 = A).
struct SheetTableRow {
    int number = 0;
    QMap<int, QString> cells;
};

// place names the table in messages: the file's name, and for a workbook the sheet's.
struct SheetTable {
    QString place;
    QList<SheetTableRow> rows;
    // A CSV cell beyond the header is most likely a row shifted by a separator too many; a sheet
    // cell there is a note beside the table.
    bool cellsBeyondHeaderAreFaults = false;
};

// "A" for column 0.
QString ColumnLetters(int column);
// A header (or a word in a cell) as it is compared: full-width forms folded, a bracketed unit
// ("地面标高(m)", "Area [ha]", "管径（mm）") and the marks people put in headers (blanks, "_",
// "-", "*") dropped, no case.
QString HeaderKey(const QString& header);

// A file or its contents that cannot be read as a table: the place, the reason.
Error TableUnreadable(const QString& place, const QString& why);

// The file's tables: a CSV file gives one; a workbook its first `sheets` sheets (tooFewSheets
// says why when it has fewer), or the one sheet named sheetName. A file that is an xlsx
// workbook is told by its name or its first bytes.
Result<QList<SheetTable>> ReadSheetTables(const QString& path, int sheets,
                                          const QString& tooFewSheets = {},
                                          const QString& sheetName = {});

// CSV text already read (pasted from a spreadsheet, which separates by tabs).
Result<SheetTable> ParseCsvTable(const QString& text, const QString& place);
