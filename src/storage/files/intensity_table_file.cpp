#include "storage/files/intensity_table_file.h"

#include "common/number_text.h"
#include "engine/curves/intensity_table_text.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A label's number with the words around it a table may carry: "P=5", "5年", "10min", "5 分钟".
std::optional<double> LabelNumber(const QString& text) {
    static const QRegularExpression around(
        uR"(^\s*(?:[PpTt]\s*[=＝]\s*)?(.*?)\s*(?:年|a|yr|years?|min|分钟|分)?\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = around.match(text);
    return m.hasMatch() ? ParseNumber(m.captured(1)) : std::nullopt;
}

// The table of a fit is no network's: a refusal says so by its own number.
Error Unreadable(const QString& place, const QString& why) {
    return Error::Of(ErrorCode::FitTableUnreadable, QString(), {place, why});
}

Error AsFitTableError(Error error) {
    if (error.code == ErrorCode::NetworkTableUnreadable)
        error.code = ErrorCode::FitTableUnreadable;
    return error;
}

Error NotANumber(int row, int column, const QString& text) {
    return Error::Of(ErrorCode::FitCellNotANumber, QString(),
                     {QString::number(row), ColumnLetters(column), text});
}

} // namespace

Result<IntensityTableSource> IntensityTableFromSheet(const SheetTable& sheet,
                                                     std::optional<IntensityUnit> unit) {
    IntensityTableSource source;
    source.place = sheet.place;
    IntensityFitTable& table = source.table;
    // The header: the first row of two cells or more whose cells after the first are numbers.
    qsizetype header = -1;
    for (qsizetype r = 0; r < sheet.rows.size() && header < 0; ++r) {
        const SheetTableCells& cells = sheet.rows[r].cells;
        if (cells.size() < 2)
            continue;
        bool numbers = true;
        for (auto it = std::next(cells.begin()); it != cells.end() && numbers; ++it)
            numbers = LabelNumber(it.value()).has_value();
        if (numbers)
            header = r;
    }
    if (header < 0)
        return Unreadable(sheet.place, u"找不到表头：应有一行写着各重现期（年），"
                                       u"其下各行的第一格是历时（min）"_s);
    const SheetTableRow& head = sheet.rows[header];
    // The first filled cell is the corner label, unless it is a period itself: the corner was
    // left empty, and the durations stand in the column before it.
    auto first = head.cells.begin();
    int labelColumn = first.key();
    if (LabelNumber(first.value())) {
        if (first.key() == 0)
            return Unreadable(sheet.place, u"第 %1 行是重现期，但左边没有留出历时的一列"_s.arg(
                                               QString::number(head.number)));
        labelColumn = first.key() - 1;
    } else {
        ++first;
    }
    QList<int> periodColumns;
    for (auto it = first; it != head.cells.end(); ++it) {
        table.periods_years.append(*LabelNumber(it.value()));
        table.columnNumbers.append(it.key() + 1);
        periodColumns.append(it.key());
    }
    if (!unit) {
        const QString corner = head.cells.value(labelColumn);
        unit = UnitNamedIn(corner);
        for (qsizetype r = 0; r < header && !unit; ++r)
            for (const QString& text : sheet.rows[r].cells)
                if ((unit = UnitNamedIn(text)))
                    break;
    }
    if (!unit)
        return Error::Of(ErrorCode::FitUnitMissing);
    table.unit = *unit;

    const int lastColumn = periodColumns.isEmpty() ? labelColumn : periodColumns.last();
    for (qsizetype r = header + 1; r < sheet.rows.size(); ++r) {
        const SheetTableRow& row = sheet.rows[r];
        const QString label = row.cells.value(labelColumn);
        for (auto it = row.cells.begin(); it != row.cells.end(); ++it)
            if (it.key() > lastColumn && sheet.cellsBeyondHeaderAreFaults)
                return Unreadable(
                    sheet.place,
                    u"第 %1 行 %2 列有内容“%3”，但这一列没有重现期"_s.arg(
                        QString::number(row.number), ColumnLetters(it.key()), it.value()));
        if (label.isEmpty())
            return Unreadable(sheet.place,
                              u"第 %1 行 %2 列没有历时"_s.arg(QString::number(row.number),
                                                              ColumnLetters(labelColumn)));
        const std::optional<double> duration = LabelNumber(label);
        if (!duration)
            return NotANumber(row.number, labelColumn, label);
        table.durations_min.append(*duration);
        table.rowNumbers.append(row.number);
        QList<double> values;
        for (int column : periodColumns) {
            const QString text = row.cells.value(column);
            if (text.isEmpty()) {
                values.append(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            const std::optional<double> value = ParseNumber(text);
            if (!value)
                return NotANumber(row.number, column, text);
            values.append(*value);
        }
        table.values.append(values);
    }
    return source;
}

Result<IntensityTableSource> ReadIntensityTableFile(const QString& path,
                                                    std::optional<IntensityUnit> unit,
                                                    const QString& sheet) {
    const Result<QList<SheetTable>> tables = ReadSheetTables(path, 1, QString(), sheet);
    if (!tables)
        return AsFitTableError(tables.error());
    return IntensityTableFromSheet(tables->first(), unit);
}

Result<IntensityTableSource> ParseIntensityTableText(const QString& text,
                                                     std::optional<IntensityUnit> unit) {
    const Result<SheetTable> sheet = ParseCsvTable(text, u"粘贴的表格"_s);
    if (!sheet)
        return AsFitTableError(sheet.error());
    return IntensityTableFromSheet(*sheet, unit);
}
