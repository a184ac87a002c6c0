#pragma once

#include "common/error.h"
#include "common/result.h"
#include "engine/formula/formula_object.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Formulas as a table an engineer keeps in a spreadsheet: one row a formula with every field, out
// to CSV or xlsx and back in into the user's formula file.
//
// The columns (a header in Chinese with its English name in brackets, which the import ignores as
// it ignores any bracketed part; Chinese or English alone is read as well, in any order):
//   所属 (origin)        数据库 or 自定义: where the formula came from; information only
//   编号 (id)            the formula's id; a user formula keeps it where the file has it free
//   省/直辖市 (province) *
//   市/地 (city) *
//   标题 (title)         the database's title; a user formula's is 自定义
//   单位 (unit)          L/(s·ha), mm/min or mm/h
//   样式 (style)         样式一 or 样式二; empty: 样式一
//   对数 (log)           lg or ln; empty: lg
//   类型 (type)          the type as the program stores it: kept where it agrees with the three
//                        columns before it, which win where they differ
//   a1 *, c, a1c, b *, n *   the parameters as written (numbers or expressions of P and t)
//   适用条件 (conditions)  "P≥3|P<10|T≤180" and the like
//   适用地区 (area), 出处 (source), 网址 (url)
// (* required). 单位 or 类型 must be there.

// One formula of a table: the record as the program holds it, and where it came from.
struct FormulaTableEntry {
    bool fromUser = false; // 自定义 rather than 数据库
    QString province;
    QString city;
    TFormulaObject formula;
};

// The header and the cells of each entry, as they are written.
QStringList FormulaTableHeader();
QList<QStringList> FormulaTableCells(const QList<FormulaTableEntry>& entries);

// Writes the table to path in one step, as CSV (UTF-8 with a byte-order mark, which spreadsheet
// programs need to see Chinese) or, where the name ends in .xlsx, as a workbook. A number is
// written as a number cell only where the cell reads back as the very text.
Status SaveFormulaTable(const QList<FormulaTableEntry>& entries, const QString& path);

// What the import makes of one row.
enum class RowVerdict { Added, Changed, LeftOut };

struct FormulaImportRow {
    int row = 0; // as the spreadsheet numbers it
    FormulaTableEntry entry;
    RowVerdict verdict = RowVerdict::LeftOut;
    std::optional<Error> reason; // why it was left out
    QString changedId;           // Changed: the id of the user formula it replaces
    QStringList differences;     // Changed: "n：0.7655 → 0.77"; Added: a place new to the lists
    QString line;                // Added or Changed: the line the file gets
    QStringList replacedLines;   // Changed: the file's lines of that id the row was judged on
};

// The rows of the table before they are judged: their cells, the fault of a row (a required
// cell empty, a unit not understood …) already as its reason.
struct FormulaTableRows {
    QString place; // the file (and sheet) as messages name it
    QList<FormulaImportRow> rows;
};
Result<FormulaTableRows> ReadFormulaTable(const QString& path);

// The city's formulas as the formula list has them (the database's and the user's), for the
// duplicate check.
using CityFormulaLookup =
    std::function<CityFormulaList(const QString& province, const QString& city)>;

// Judges each row against the user's formula lines and the formulas that exist: left out where it
// does not evaluate at the corners its conditions allow (P 1–100 and t 5–180 where it states
// none), has no unit, repeats an earlier row or equals a formula of its city; changed where it
// has the province, city and title of a user formula (the id tells which one where the city has
// several) and differs from it; added otherwise, with its id or the next free one.
QList<FormulaImportRow> JudgeFormulaRows(const FormulaTableRows& table,
                                         const QStringList& userLines,
                                         const CityFormulaLookup& cityFormulas);

// The user's lines with the judged rows written in: a changed formula in its place, the added
// ones at the end.
QStringList ApplyFormulaImport(const QList<FormulaImportRow>& rows, QStringList userLines);

// The write of a preview, made under the user file's lock on the lines the file holds now: the
// table judged again on them, and the lines with the rows written in where the preview still
// holds. Where another window or copy of the program changed the file since, nothing is written:
// the error names the first row that no longer holds and what the file holds now (a value of a
// formula the preview showed as the "before", or the row's judgement now), and `again` keeps the
// judgement on the file as it is, for a new preview.
Result<QStringList> ApplyPreviewedImport(const FormulaTableRows& table,
                                         const QList<FormulaImportRow>& preview,
                                         const QStringList& now,
                                         const CityFormulaLookup& cityFormulas,
                                         const QString& filePath, QList<FormulaImportRow>* again);

// 已添加, 已修改 or 未导入.
QString VerdictText(RowVerdict verdict);
// The text with each line break or control character shown as its code ("<U+000A>").
QString ControlsShown(const QString& text);
// One line of the preview: "第 3 行 北京-北京[I区] 自定义：修改（n：0.7655 → 0.77）".
QString FormulaImportRowText(const FormulaImportRow& row);
