#pragma once

#include "common/result.h"

#include <QList>
#include <QString>

#include <iterator>
#include <utility>

// A table as a spreadsheet holds it, before its header means anything: from a CSV file (UTF-8
// with or without a byte-order mark, or GB18030; separated by commas, semicolons or tabs,
// whichever the first line that has any has most of; fields quoted with '"') or from a sheet of an
// xlsx workbook (shared and inline strings, numbers, booleans, the saved value of a formula). Rows
// keep the number a spreadsheet shows for them, blank ones skipped but counted.

// A table no network, intensity table or formula table comes near; beyond it a wrong file (a
// log, an export of millions of rows) is refused as soon as the reader reaches it, before the
// rows that follow are built.
inline constexpr int kLargestTableRows = 100000;   // by the row's number
inline constexpr int kLargestTableColumns = 100;   // A to CV
inline constexpr int kLargestTableCells = 2000000; // filled cells of one table

// A row's filled cells by column (0 = A), in column order: a flat list, as a row has a handful.
class SheetTableCells {
public:
    using Cell = std::pair<int, QString>;
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = const QString*;
        using reference = const QString&;
        const_iterator() = default;
        explicit const_iterator(QList<Cell>::const_iterator at) : at_(at) {}
        int key() const { return at_->first; }
        const QString& value() const { return at_->second; }
        const QString& operator*() const { return at_->second; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        bool operator==(const const_iterator& other) const = default;

    private:
        QList<Cell>::const_iterator at_;
    };

    const_iterator begin() const { return const_iterator(cells_.cbegin()); }
    const_iterator end() const { return const_iterator(cells_.cend()); }
    qsizetype size() const { return cells_.size(); }
    bool isEmpty() const { return cells_.isEmpty(); }
    bool contains(int column) const { return Find(column) != cells_.cend(); }
    // The text in the column; empty when the column has none.
    QString value(int column) const {
        const auto at = Find(column);
        return at == cells_.cend() ? QString() : at->second;
    }
    // The readers go left to right; a sheet that names its cells out of order still works.
    void insert(int column, const QString& text);

private:
    QList<Cell>::const_iterator Find(int column) const;
    QList<Cell> cells_;
};

// One row as the spreadsheet numbers it, with its filled cells.
struct SheetTableRow {
    int number = 0;
    SheetTableCells cells;
};

// place names the table in messages: the file as the user gave it, and for a workbook the sheet.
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
