#include "storage/books/intensity_table_book.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "engine/curves/intensity_table_text.h"
#include "storage/books/workbook_parts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr SheetCellStyle kTitle{.bold = true};
constexpr SheetCellStyle kHeader{.bold = true, .boxed = true, .centered = true};

// A formula as the book cites it: its title and the expression the values came from, so that a
// reader can check a value without the program.
QString FormulaLine(const IntensityCell& cell) {
    if (cell.formulaText.isEmpty())
        return cell.formulaTitle;
    if (cell.formulaTitle.isEmpty())
        return cell.formulaText;
    return cell.formulaTitle + u"：  "_s + cell.formulaText;
}

} // namespace

SheetBook IntensityTableBook(const IntensityTable& table, IntensityUnit unit,
                             const QString& choice) {
    const QString place = table.province + u'-' + table.city;
    SheetBook book;
    book.sheetName = u"暴雨强度查算表"_s;
    book.title = place + u" 暴雨强度查算表"_s;
    book.rows.append({SheetCell::Text(book.title, kTitle)});
    if (!choice.isEmpty())
        book.rows.append({SheetCell::Text(u"公式："_s + choice)});
    book.rows.append({SheetCell::Text(u"暴雨强度 q ("_s + UnitText(unit) +
                                      u")；列：重现期P(年)，行：降雨历时t(min)"_s)});

    QList<SheetCell> header{SheetCell::Text(u"t(min)\\P(年)"_s, kHeader)};
    for (double p : table.periods_y)
        header.append(SheetCell::Number(p, kHeader));
    book.rows.append(header);
    book.frozenRows = int(book.rows.size());
    book.frozenColumns = 1;

    // The value stored is the value shown, so that the book, the window and the CSV agree digit
    // for digit.
    const SheetCellStyle value{.boxed = true, .decimals = UnitDecimals(unit)};
    bool anyEmpty = false;
    // What the values came from (a formula's title and expression, or the city's table) and its
    // citation, in order of first use.
    struct Used {
        QString what;
        QString source;
        bool operator==(const Used&) const = default;
    };
    QList<Used> formulasUsed;
    for (qsizetype c = 0; c < table.durations_min.size(); ++c) {
        QList<SheetCell> row{SheetCell::Number(table.durations_min[c], kHeader)};
        for (qsizetype r = 0; r < table.periods_y.size(); ++r) {
            const IntensityCell& cell = table.cells[r][c];
            if (!cell.HasValue()) {
                anyEmpty = true;
                row.append(SheetCell::Blank(value));
                continue;
            }
            row.append(SheetCell::Number(ParseNumber(CellText(cell, unit)).value_or(0), value));
            const Used used{cell.source == CellSource::Table ? u"暴雨强度查算表中的数值"_s
                                                             : FormulaLine(cell),
                            cell.formulaSource};
            if (!formulasUsed.contains(used))
                formulasUsed.append(used);
        }
        book.rows.append(row);
    }

    // The citations once each, with the formulas that cite them under them.
    QList<QString> sources;
    for (const Used& used : formulasUsed)
        if (!sources.contains(used.source))
            sources.append(used.source);
    book.rows.append(QList<SheetCell>{});
    if (!formulasUsed.isEmpty())
        book.rows.append({SheetCell::Text(u"数值所用公式及出处："_s, kTitle)});
    for (const QString& source : sources) {
        book.rows.append(
            {SheetCell::Text(u"出处："_s + (source.isEmpty() ? u"（未注明）"_s : source))});
        for (const Used& used : formulasUsed)
            if (used.source == source)
                book.rows.append({SheetCell::Text(u"    "_s + used.what)});
    }
    if (anyEmpty)
        book.rows.append({SheetCell::Text(u"空白格：该重现期和历时没有适用的公式，不作外推。"_s)});

    book.columnWidths.append(14);
    for (qsizetype r = 0; r < table.periods_y.size(); ++r)
        book.columnWidths.append(10);
    return book;
}

QString FormulaChoiceText(bool automatic, const QString& pickedTitle) {
    return automatic ? u"按P-t自动选择"_s : pickedTitle;
}

std::optional<QString> SaveIntensityTableBook(const IntensityTable& table, IntensityUnit unit,
                                              const QString& choice, const QString& path) {
    if (!table.HasAnyValue())
        return u"没有数据可以保存！"_s;
    const std::optional<QByteArray> zip =
        ZipParts(BuildSheetBook(IntensityTableBook(table, unit, choice)));
    if (!zip)
        return u"查算表打包不成功"_s;
    return WriteWorkbookFile(*zip, path);
}
