#include "storage/books/calc_book.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/text_metric.h"
#include "common/visible_text.h"
#include "storage/books/workbook_parts.h"
#include "storage/books/xml_text.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFixedStrings = 31;
constexpr int kHeaderRow = 13;
const QString kSharedStrings = u"xl/sharedStrings.xml"_s;
const QString kRowSharedStrings = u"xl/Row_sharedStrings.xml"_s;
const QString kSheet = u"xl/worksheets/sheet1.xml"_s;
const QString kRowSheet = u"xl/worksheets/Row_sheet1.xml"_s;
const QString kWorkbook = u"xl/workbook.xml"_s;

std::optional<QString> ReadTemplate(WorkbookParts& parts) {
    QFile resource(u":/calcbook"_s);
    if (!resource.open(QIODevice::ReadOnly))
        return u"计算书模板无法读取"_s;
    std::optional<WorkbookParts> read = UnzipParts(resource.readAll());
    if (!read)
        return u"计算书模板已损坏"_s;
    parts = std::move(*read);
    return std::nullopt;
}

// The value cells of a segment row: the grid column, the decimals its cell's format shows (the
// template's styles.xml) and the record's value behind the grid's text. The grid rounds some
// values to fewer decimals than the sheet shows (a fall of 0.105 m is "0.11" there) and others
// to more (an intensity of 301.2349 is "301.235", which the sheet would show as 301.24): every
// number is written as its record's value rounded to the decimals printed, so each printed digit
// is the program's own rounding of the result. A column without a record value (the diameter,
// which the grid shows whole) rounds its text.
struct ValueColumn {
    int grid;
    int decimals;
    double (*value)(const TDetailCalcData&);
};
constexpr ValueColumn kValueColumns[] = {
    {1, 2, [](const TDetailCalcData& d) { return d.D_管段长度_m; }},
    {2, 4, [](const TDetailCalcData& d) { return d.D_本段汇水面积_ha; }},
    {3, 3, [](const TDetailCalcData& d) { return d.D_转输汇水面积_ha; }},
    {4, 1, [](const TDetailCalcData& d) { return d.D_重现期_y; }},
    {5, 3, [](const TDetailCalcData& d) { return d.D_汇流时间_min; }},
    {6, 3, [](const TDetailCalcData& d) { return d.D_管内时间_min; }},
    {7, 2, [](const TDetailCalcData& d) { return d.D_暴雨强度_lsha; }},
    {8, 3, [](const TDetailCalcData& d) { return d.D_径流系数; }},
    {9, 3, [](const TDetailCalcData& d) { return d.D_平均径流系数; }},
    {10, 2, [](const TDetailCalcData& d) { return d.D_单位流量lsha; }},
    {11, 2, [](const TDetailCalcData& d) { return d.D_附加流量_ls; }},
    {12, 2, [](const TDetailCalcData& d) { return d.D_设计流量_ls; }},
    {15, 1, nullptr}, // a pipe's diameter in mm, a ditch's W×H as text
    {16, 1, [](const TDetailCalcData& d) { return d.D_坡度千分之; }},
    {17, 2, [](const TDetailCalcData& d) { return d.D_流速_ms; }},
    {18, 3, [](const TDetailCalcData& d) { return d.D_排水能力_ls; }},
    {19, 3, [](const TDetailCalcData& d) { return d.D_管道坡降_m; }},
};

// A value cell of the row template: a number, nothing (where the grid shows nothing), or the
// grid's text as an inline string.
QString FillValueCell(QString row, const ValueColumn& column, const QString& cell,
                      const TDetailCalcData* record) {
    const QString holder = u"><v><!--"_s + QString::number(column.grid + 1) + u"--></v>"_s;
    const QString text = cell.trimmed();
    QString filled;
    if (text.isEmpty()) {
        filled = u">"_s;
    } else if (const std::optional<double> shown = ParseNumber(text)) {
        const double value = record && column.value ? column.value(*record) : *shown;
        filled = u"><v>"_s + FormatG(RoundDecimals(column.decimals, value)) + u"</v>"_s;
    } else {
        filled =
            u" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s + EscapeXml(cell) + u"</t></is>"_s;
    }
    return row.replace(holder, filled);
}

// The text cells of a segment row (grid columns) with the widths of their sheet columns, in
// characters of the sheet's default font (宋体 11 pt, 7 px a digit).
struct TextColumn {
    int grid;
    double width;
};
constexpr TextColumn kTextColumns[] = {{0, 9}, {13, 14.75}, {14, 9}, {15, 9}};

// The lines a wrapped cell needs, measured as the cells' 9 pt font draws: 6 px a narrow
// character, 12 px a wide one. Words move to the next line whole where they fit a line; a longer
// word breaks between its characters.
int WrappedLines(const QString& text, double columnWidth) {
    const int capacity = int(columnWidth * 7 + 5 - 4); // px inside the cell's padding
    const TerminalTextMetric metric;
    int lines = 1;
    int used = 0;
    for (const QString& word : text.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        const int width = metric.TextWidth(word);
        const int needed = used == 0 ? width : used + metric.TextWidth(u" "_s) + width;
        if (needed <= capacity) {
            used = needed;
            continue;
        }
        if (used > 0) {
            ++lines;
            used = 0;
        }
        for (const char32_t ch : word.toUcs4()) {
            const int w = TerminalTextMetric::IsWide(ch) ? 12 : 6;
            if (used > 0 && used + w > capacity) {
                ++lines;
                used = 0;
            }
            used += w;
        }
    }
    return lines;
}

// A row whose texts wrap gets the height of its lines; the others keep the sheet's default.
QString RowHeightAttributes(const QStringList& row) {
    int lines = 1;
    for (const TextColumn& column : kTextColumns)
        lines = qMax(lines, WrappedLines(row.value(column.grid), column.width));
    if (lines == 1)
        return QString();
    return u" ht=\"%1\" customHeight=\"1\""_s.arg(FormatG(lines * 12.0 + 2.25));
}

} // namespace

QString CalcBookFileName(const QString& province, const QString& city) {
    return province + u'-' + city + u" 室外详算结果.xlsx"_s;
}

QString WithExtension(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return path + extension;
    return path.left(path.size() - suffix.size() - 1) + extension;
}

std::optional<QString> ExportCalcBook(const CalcBookInputs& in, const QString& targetPath) {
    const qsizetype n = in.rows.size();
    if (n == 0)
        return u"没有计算结果可以输出！"_s;
    if (in.rows.last().value(5).trimmed().isEmpty())
        return u"请先计算，然后再输出结果！"_s;

    WorkbookParts parts;
    if (auto error = ReadTemplate(parts))
        return error;
    for (const QString& name : {kSharedStrings, kRowSharedStrings, kSheet, kRowSheet, kWorkbook})
        if (!parts.contains(name))
            return u"计算书模板缺少"_s + name;

    QString strings = QString::fromUtf8(parts.take(kSharedStrings));
    const QString stringRow = QString::fromUtf8(parts.take(kRowSharedStrings));
    strings.replace(u"<!--字符串数量31+3-->"_s, QString::number(kFixedStrings + 3 * n));
    strings.replace(u"<!--重现期-->"_s, EscapeXml(FormatG(in.returnPeriod_y)));
    strings.replace(u"<!--暴雨强度公式-->"_s, EscapeXml(in.formulaText));
    strings.replace(u"<!--地区-->"_s, EscapeXml(in.province + u'-' + in.city + u"   "_s));
    strings.replace(u"<!--默认管材-->"_s, EscapeXml(in.defaultMaterial));
    QString stringRows;
    for (const QStringList& row : in.rows) {
        QString filled = stringRow;
        // The label and the material are the user's: a line break in one would show as a
        // second line of the cell, a control character not at all.
        filled.replace(u"<!--编号-->"_s, EscapeXml(VisibleText(row.value(0))));
        filled.replace(u"<!--管材-->"_s, EscapeXml(VisibleText(row.value(13))));
        filled.replace(u"<!--管径-->"_s, EscapeXml(row.value(14)));
        stringRows += filled;
    }
    strings.replace(u"<!--Row_sharedStrings-->"_s, stringRows);
    parts.insert(kSharedStrings, strings.toUtf8());

    QString sheet = QString::fromUtf8(parts.take(kSheet));
    const QString sheetRow = QString::fromUtf8(parts.take(kRowSheet));
    QString sheetRows;
    for (qsizetype r = 1; r <= n; ++r) {
        const QStringList& row = in.rows[r - 1];
        QString filled = sheetRow;
        filled.replace(u"<row r=\"<!--id13+1-->\""_s,
                       u"<row r=\"<!--id13+1-->\""_s + RowHeightAttributes(row));
        filled.replace(u"<!--id13+1-->"_s, QString::number(r + kHeaderRow));
        filled.replace(u"<!--字符串编号30+1-->"_s, QString::number(3 * r + 28));
        filled.replace(u"<!--字符串编号30+2-->"_s, QString::number(3 * r + 29));
        filled.replace(u"<!--字符串编号30+3-->"_s, QString::number(3 * r + 30));
        const TDetailCalcData* record =
            r - 1 < in.segments.size() ? &in.segments[int(r - 1)] : nullptr;
        for (const ValueColumn& column : kValueColumns)
            filled = FillValueCell(filled, column, row.value(column.grid), record);
        sheetRows += filled;
    }
    sheet.replace(u"<!--Row_sheet1-->"_s, sheetRows);
    parts.insert(kSheet, sheet.toUtf8());

    // The print area reaches the last segment row, so the printed book holds the table.
    QString workbook = QString::fromUtf8(parts.value(kWorkbook));
    workbook.replace(u"Sheet1!$A$1:$T$13"_s,
                     u"Sheet1!$A$1:$T$"_s + QString::number(kHeaderRow + n));
    parts.insert(kWorkbook, workbook.toUtf8());

    const std::optional<QByteArray> bytes = ZipParts(parts);
    if (!bytes)
        return u"计算书打包不成功"_s;
    return WriteWorkbookFile(*bytes, targetPath);
}
