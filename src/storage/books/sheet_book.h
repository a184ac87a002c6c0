#pragma once

#include "storage/books/workbook_parts.h"

#include <QList>
#include <QString>
#include <QStringList>

// A workbook of one sheet built from its cells, for tables that need no template: a title, a
// header and a grid of numbers, each shown with its own decimals.

struct SheetCellStyle {
    bool bold = false;
    bool boxed = false;    // a thin border all round, as a printed table has
    bool centered = false; // else numbers right and texts left, as a spreadsheet puts them
    int decimals = -1;     // a fixed number of decimals ("0.000"); the general format when < 0

    bool operator==(const SheetCellStyle&) const = default;
};

struct SheetCell {
    enum class Kind { Blank, Number, Text };
    Kind kind = Kind::Blank;
    double number = 0; // written with 15 significant digits
    QString text;
    SheetCellStyle style;

    static SheetCell Blank(SheetCellStyle style = {}) { return {Kind::Blank, 0, {}, style}; }
    static SheetCell Number(double value, SheetCellStyle style = {}) {
        return {Kind::Number, value, {}, style};
    }
    static SheetCell Text(const QString& text, SheetCellStyle style = {}) {
        return {Kind::Text, 0, text, style};
    }
};

struct SheetBook {
    QString sheetName = QStringLiteral("Sheet1"); // at most 31 characters, none of []:*?/\ .
    QString title;                                // the document title in the file's properties
    QList<QList<SheetCell>> rows;                 // from A1 down; a row may be shorter than others
    QList<double> columnWidths;                   // in characters, from column A; others default
    int frozenRows = 0;                           // rows kept in view when scrolling down
    int frozenColumns = 0;                        // columns kept in view when scrolling across
    bool landscape = false;                       // a wide table prints across the page
    QStringList merges;                           // ranges shown as one cell ("A9:A10")
};

// "A", "Z", "AA" … for a zero-based column.
QString ColumnName(int column);

// The package of the book: content types, relations, workbook, styles, the sheet and the core
// properties. The sheet prints on A4, as wide as one page.
WorkbookParts BuildSheetBook(const SheetBook& book);
