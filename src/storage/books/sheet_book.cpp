#include "storage/books/sheet_book.h"

#include "common/number_text.h"
#include "storage/books/xml_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kXmlHead = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"_s;
const QString kMainNs = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
const QString kRelNs = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
const QString kPackageRelNs = u"http://schemas.openxmlformats.org/package/2006/relationships"_s;

// Excel refuses a sheet name with these characters, an empty one or one over 31 characters.
QString SafeSheetName(const QString& name) {
    QString safe;
    for (const QChar ch : name)
        safe += QStringView(u"[]:*?/\\").contains(ch) ? u'_' : ch;
    safe = safe.trimmed().left(31);
    return safe.isEmpty() ? u"Sheet1"_s : safe;
}

// The cell formats in order of first use; index 0 is the plain default that a cell without a
// style attribute has.
class StyleTable {
public:
    StyleTable() { styles_.append(SheetCellStyle{}); }

    int IndexOf(const SheetCellStyle& style) {
        const qsizetype found = styles_.indexOf(style);
        if (found >= 0)
            return int(found);
        styles_.append(style);
        return int(styles_.size() - 1);
    }

    QString Xml() const {
        QList<int> decimals;
        for (const SheetCellStyle& s : styles_)
            if (s.decimals >= 0 && !decimals.contains(s.decimals))
                decimals.append(s.decimals);
        QString xml = kXmlHead + u"<styleSheet xmlns=\""_s + kMainNs + u"\">"_s;
        if (!decimals.isEmpty()) {
            xml += u"<numFmts count=\""_s + QString::number(decimals.size()) + u"\">"_s;
            for (qsizetype i = 0; i < decimals.size(); ++i)
                xml += u"<numFmt numFmtId=\""_s + QString::number(kFirstCustomFormat + i) +
                       u"\" formatCode=\""_s + FormatCode(decimals[i]) + u"\"/>"_s;
            xml += u"</numFmts>"_s;
        }
        xml += u"<fonts count=\"2\">"
               u"<font><sz val=\"11\"/><name val=\"宋体\"/><charset val=\"134\"/></font>"
               u"<font><b/><sz val=\"11\"/><name val=\"宋体\"/><charset val=\"134\"/></font>"
               u"</fonts>"
               u"<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
               u"<fill><patternFill patternType=\"gray125\"/></fill></fills>"
               u"<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
               u"<border><left style=\"thin\"><color auto=\"1\"/></left>"
               u"<right style=\"thin\"><color auto=\"1\"/></right>"
               u"<top style=\"thin\"><color auto=\"1\"/></top>"
               u"<bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/></border>"
               u"</borders>"
               u"<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
               u"borderId=\"0\"/></cellStyleXfs>"_s;
        xml += u"<cellXfs count=\""_s + QString::number(styles_.size()) + u"\">"_s;
        for (const SheetCellStyle& s : styles_) {
            const qsizetype format =
                s.decimals >= 0 ? kFirstCustomFormat + decimals.indexOf(s.decimals) : 0;
            xml += u"<xf numFmtId=\""_s + QString::number(format) + u"\" fontId=\""_s +
                   (s.bold ? u"1"_s : u"0"_s) + u"\" fillId=\"0\" borderId=\""_s +
                   (s.boxed ? u"1"_s : u"0"_s) + u"\" xfId=\"0\""_s;
            if (format != 0)
                xml += u" applyNumberFormat=\"1\""_s;
            if (s.bold)
                xml += u" applyFont=\"1\""_s;
            if (s.boxed)
                xml += u" applyBorder=\"1\""_s;
            if (s.centered)
                xml += u" applyAlignment=\"1\"><alignment horizontal=\"center\" "
                       u"vertical=\"center\"/></xf>"_s;
            else
                xml += u"/>"_s;
        }
        xml += u"</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
               u"builtinId=\"0\"/></cellStyles></styleSheet>"_s;
        return xml;
    }

private:
    static constexpr int kFirstCustomFormat = 164; // ids below are the built-in formats

    static QString FormatCode(int decimals) {
        return decimals == 0 ? u"0"_s : u"0."_s + QString(decimals, u'0');
    }

    QList<SheetCellStyle> styles_;
};

// Appended in place: a book of many cells would otherwise build a string for each of them.
void AppendCellXml(QString& xml, const SheetCell& cell, const QString& column, const QString& row,
                   StyleTable& styles) {
    const int style = styles.IndexOf(cell.style);
    xml += u"<c r=\""_s;
    xml += column;
    xml += row;
    xml += u'"';
    if (style != 0) {
        xml += u" s=\""_s;
        xml += QString::number(style);
        xml += u'"';
    }
    switch (cell.kind) {
    case SheetCell::Kind::Blank:
        xml += u"/>"_s;
        return;
    case SheetCell::Kind::Number:
        xml += u"><v>"_s;
        xml += FormatG(cell.number);
        xml += u"</v></c>"_s;
        return;
    case SheetCell::Kind::Text:
        xml += u" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s;
        xml += EscapeXml(cell.text);
        xml += u"</t></is></c>"_s;
        return;
    }
}

QString PaneXml(int rows, int columns) {
    if (rows <= 0 && columns <= 0)
        return {};
    const QString pane = rows > 0 && columns > 0 ? u"bottomRight"_s
                         : rows > 0              ? u"bottomLeft"_s
                                                 : u"topRight"_s;
    QString xml = u"<pane"_s;
    if (columns > 0)
        xml += u" xSplit=\""_s + QString::number(columns) + u'"';
    if (rows > 0)
        xml += u" ySplit=\""_s + QString::number(rows) + u'"';
    xml += u" topLeftCell=\""_s + ColumnName(std::max(columns, 0)) +
           QString::number(std::max(rows, 0) + 1) + u"\" activePane=\""_s + pane +
           u"\" state=\"frozen\"/><selection pane=\""_s + pane + u"\"/>"_s;
    return xml;
}

QString SheetXml(const SheetBook& book, StyleTable& styles) {
    int width = 1;
    for (const QList<SheetCell>& row : book.rows)
        width = std::max(width, int(row.size()));
    const int height = std::max(1, int(book.rows.size()));

    QString xml = kXmlHead + u"<worksheet xmlns=\""_s + kMainNs + u"\" xmlns:r=\""_s + kRelNs +
                  u"\"><sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><dimension ref=\"A1:"_s +
                  ColumnName(width - 1) + QString::number(height) +
                  u"\"/><sheetViews><sheetView workbookViewId=\"0\">"_s +
                  PaneXml(book.frozenRows, book.frozenColumns) +
                  u"</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"_s;
    if (!book.columnWidths.isEmpty()) {
        xml += u"<cols>"_s;
        for (qsizetype c = 0; c < book.columnWidths.size(); ++c)
            xml += u"<col min=\""_s + QString::number(c + 1) + u"\" max=\""_s +
                   QString::number(c + 1) + u"\" width=\""_s + FormatG(book.columnWidths[c]) +
                   u"\" customWidth=\"1\"/>"_s;
        xml += u"</cols>"_s;
    }
    // A book of many rows is one long string: grown once, not doubled over and over.
    qsizetype cells = 0;
    for (const QList<SheetCell>& row : book.rows)
        cells += row.size();
    xml.reserve(xml.size() + cells * 64 + 4096);
    QStringList columns;
    for (int c = 0; c < width; ++c)
        columns << ColumnName(c);
    xml += u"<sheetData>"_s;
    for (qsizetype r = 0; r < book.rows.size(); ++r) {
        const QString number = QString::number(r + 1);
        xml += u"<row r=\""_s + number + u"\">"_s;
        for (qsizetype c = 0; c < book.rows[r].size(); ++c)
            AppendCellXml(xml, book.rows[r][c], columns[c], number, styles);
        xml += u"</row>"_s;
    }
    xml += u"</sheetData>"_s;
    if (!book.merges.isEmpty()) {
        xml += u"<mergeCells count=\""_s + QString::number(book.merges.size()) + u"\">"_s;
        for (const QString& range : book.merges)
            xml += u"<mergeCell ref=\""_s + range + u"\"/>"_s;
        xml += u"</mergeCells>"_s;
    }
    xml += u"<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           u"header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" "_s +
           (book.landscape ? u"orientation=\"landscape\" "_s : QString()) +
           u"fitToWidth=\"1\" fitToHeight=\"0\"/></worksheet>"_s;
    return xml;
}

} // namespace

QString ColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

WorkbookParts BuildSheetBook(const SheetBook& book) {
    StyleTable styles;
    WorkbookParts parts;
    // The sheet first: it registers the styles that the style part then lists.
    parts.insert(u"xl/worksheets/sheet1.xml"_s, SheetXml(book, styles).toUtf8());
    parts.insert(u"xl/styles.xml"_s, styles.Xml().toUtf8());
    parts.insert(u"[Content_Types].xml"_s,
                 (kXmlHead +
                  u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  u"<Default Extension=\"rels\" "
                  u"ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  u"<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  u"vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  u"<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                  u"vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  u"<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                  u"vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                  u"<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                  u"vnd.openxmlformats-package.core-properties+xml\"/></Types>"_s)
                     .toUtf8());
    parts.insert(u"_rels/.rels"_s,
                 (kXmlHead + u"<Relationships xmlns=\""_s + kPackageRelNs +
                  u"\"><Relationship Id=\"rId1\" Type=\""_s + kRelNs +
                  u"/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  u"<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
                  u"2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                  u"</Relationships>"_s)
                     .toUtf8());
    parts.insert(u"xl/workbook.xml"_s,
                 (kXmlHead + u"<workbook xmlns=\""_s + kMainNs + u"\" xmlns:r=\""_s + kRelNs +
                  u"\"><bookViews><workbookView/></bookViews><sheets><sheet name=\""_s +
                  EscapeXml(SafeSheetName(book.sheetName)) +
                  u"\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"_s)
                     .toUtf8());
    parts.insert(u"xl/_rels/workbook.xml.rels"_s,
                 (kXmlHead + u"<Relationships xmlns=\""_s + kPackageRelNs +
                  u"\"><Relationship Id=\"rId1\" Type=\""_s + kRelNs +
                  u"/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                  u"Type=\""_s +
                  kRelNs + u"/styles\" Target=\"styles.xml\"/></Relationships>"_s)
                     .toUtf8());
    parts.insert(u"docProps/core.xml"_s,
                 (kXmlHead +
                  u"<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                  u"metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                  u"<dc:title>"_s +
                  EscapeXml(book.title) +
                  u"</dc:title><dc:creator>澜衡雨强通</dc:creator></cp:coreProperties>"_s)
                     .toUtf8());
    return parts;
}
