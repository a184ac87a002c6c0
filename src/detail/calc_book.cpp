/*
 * Turns the results table into an xlsx workbook by filling placeholders in a template, a zip
 * archive held as a Qt resource. ExportCalcBook rejects unusable input, unpacks the template into
 * a map from part name to bytes, rewrites the shared strings, sheet and workbook parts in that
 * map, and packs it again in memory. The target file is touched only once the finished bytes
 * exist. Shared strings and sheet must agree, because each segment adds three strings and its
 * sheet row refers to them by index. ExportCalcBook and ReadTemplate return a message on failure
 * and nullopt on success.
 */
#include "detail/calc_book.h"

#include "common/delete_files.h"

#include "common/number_text.h"
#include "common/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shared strings that come before the per-segment ones. They hold indices 0 to 30, so the index
// arithmetic in ExportCalcBook has to change together with this count.
constexpr int kFixedStrings = 31;
// The last sheet row above the segments: segment 1 lands on row 14.
constexpr int kHeaderRow = 13;
const QString kSharedStrings = u"xl/sharedStrings.xml"_s;
const QString kRowSharedStrings = u"xl/Row_sharedStrings.xml"_s;
const QString kSheet = u"xl/worksheets/sheet1.xml"_s;
const QString kRowSheet = u"xl/worksheets/Row_sheet1.xml"_s;
const QString kWorkbook = u"xl/workbook.xml"_s;

// Character data for XML: the five markup characters escaped, and the control characters that
// XML 1.0 cannot carry at all dropped, so that no name breaks the workbook.
QString EscapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        switch (u) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&apos;"_s;
            break;
        default:
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // allows. Surrogate halves pass through one at a time and in order, so a pair stays
            // whole.
            if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
                break;
            out += ch;
        }
    }
    return out;
}

using Parts = QMap<QString, QByteArray>;

// Discards rather than closes: the template is opened only for reading, and this also covers the
// early returns inside the entry loop.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

std::optional<QString> ReadTemplate(Parts& parts) {
    QFile resource(u":/calcbook"_s);
    if (!resource.open(QIODevice::ReadOnly))
        return u"计算书模板无法读取"_s;
    const QByteArray bytes = resource.readAll();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the memory with the caller, so `bytes` must outlive the archive.
    // Being declared first, it is destroyed last.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    std::unique_ptr<zip_t, ZipCloser> archive(
        source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        // Only a successful open hands the source to the archive. After a failed one it still has
        // to be freed here; a null source is accepted.
        zip_source_free(source);
        zip_error_fini(&error);
        return u"计算书模板已损坏"_s;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0)
            return u"计算书模板已损坏"_s;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        // One test covers both failures: an entry that could not be opened counts as -1, and a
        // short read differs from the stated size.
        if (read != zip_int64_t(st.size))
            return u"计算书模板已损坏"_s;
        parts.insert(name, data);
    }
    return std::nullopt;
}

// Builds the archive in a growing memory buffer. The entry sources point into the byte arrays of
// `parts` without copying, and libzip reads them during zip_close, so `parts` must stay unchanged
// until then.
std::optional<QByteArray> Zip(const Parts& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return std::nullopt;
    zip_source_keep(buffer); // the archive is read back from it after closing
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    bool ok = archive != nullptr;
    for (auto it = parts.begin(); ok && it != parts.end(); ++it) {
        zip_source_t* data =
            zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        const QByteArray name = it.key().toUtf8();
        const zip_int64_t index =
            data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        // The archive takes over an entry's source only when the add succeeds.
        if (index < 0) {
            zip_source_free(data);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // A successful zip_close frees the archive, while a failed one leaves it open and it must be
    // discarded.
    if (!ok || zip_close(archive) != 0) {
        if (archive)
            zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    QByteArray bytes;
    zip_stat_t st;
    // Closing has written the finished archive into the buffer source, so its size is now known
    // and it can be read in one go.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), st.size);
        zip_source_close(buffer);
        if (read != zip_int64_t(st.size))
            bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// A value cell of the row template: a number, nothing, or the text as an inline string.
QString FillValueCell(QString row, int column, const QString& cell) {
    // The match begins at the ">" that ends the cell's opening tag, which lets a text cell slip
    // its t attribute in before it. Placeholders count from 1 and grid columns from 0, so column 1
    // fills <!--2-->.
    const QString holder = u"><v><!--"_s + QString::number(column + 1) + u"--></v>"_s;
    const QString text = cell.trimmed();
    QString filled;
    if (text.isEmpty())
        filled = u">"_s;
    else if (const std::optional<double> v = ParseNumber(text))
        filled = u"><v>"_s + FormatG(*v) + u"</v>"_s;
    else
        filled =
            u" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s + EscapeXml(cell) + u"</t></is>"_s;
    return row.replace(holder, filled);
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
    // Cuts the suffix and its dot, so `extension` must bring its own dot: "a.xls" with ".xlsx"
    // gives "a.xlsx". Only the part after the last dot counts as the suffix.
    return path.left(path.size() - suffix.size() - 1) + extension;
}

std::optional<QString> ExportCalcBook(const CalcBookInputs& in, const QString& targetPath) {
    const qsizetype n = in.rows.size();
    if (n == 0)
        return u"没有计算结果可以输出！"_s;
    // A blank column 5 in the last row is taken as a table not yet calculated. value() yields an
    // empty string for a short row, so that is refused too.
    if (in.rows.last().value(5).trimmed().isEmpty())
        return u"请先计算，然后再输出结果！"_s;

    Parts parts;
    if (auto error = ReadTemplate(parts))
        return error;
    for (const QString& name : {kSharedStrings, kRowSharedStrings, kSheet, kRowSheet, kWorkbook})
        if (!parts.contains(name))
            return u"计算书模板缺少"_s + name;

    // take() removes the part from the map. The shared strings are put back once filled, but the
    // row pattern is not, which keeps it out of the packed workbook.
    QString strings = QString::fromUtf8(parts.take(kSharedStrings));
    const QString stringRow = QString::fromUtf8(parts.take(kRowSharedStrings));
    strings.replace(u"<!--字符串数量31+3-->"_s, QString::number(kFixedStrings + 3 * n));
    // The replacements run one after another over the same text. Escaping the inserted values
    // turns "<" into "&lt;", so a value can't be mistaken for a later placeholder.
    strings.replace(u"<!--重现期-->"_s, EscapeXml(FormatG(in.returnPeriod_y)));
    strings.replace(u"<!--暴雨强度公式-->"_s, EscapeXml(in.formulaText));
    strings.replace(u"<!--地区-->"_s, EscapeXml(in.province + u'-' + in.city + u"   "_s));
    strings.replace(u"<!--默认管材-->"_s, EscapeXml(in.defaultMaterial));
    QString stringRows;
    for (const QStringList& row : in.rows) {
        QString filled = stringRow;
        filled.replace(u"<!--编号-->"_s, EscapeXml(row.value(0)));
        filled.replace(u"<!--管材-->"_s, EscapeXml(row.value(13)));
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
        filled.replace(u"<!--id13+1-->"_s, QString::number(r + kHeaderRow));
        // Indices continue after the 31 fixed strings, three per segment: r = 1 gives 31, 32, 33
        // and r = 2 gives 34, 35, 36. With two segments the count written above is 37.
        filled.replace(u"<!--字符串编号30+1-->"_s, QString::number(3 * r + 28));
        filled.replace(u"<!--字符串编号30+2-->"_s, QString::number(3 * r + 29));
        filled.replace(u"<!--字符串编号30+3-->"_s, QString::number(3 * r + 30));
        // Columns 13 and 14 are skipped because their texts, like column 0, went into the shared
        // strings.
        for (int c = 1; c <= 19; ++c)
            if (c != 13 && c != 14)
                filled = FillValueCell(filled, c, row.value(c));
        sheetRows += filled;
    }
    sheet.replace(u"<!--Row_sheet1-->"_s, sheetRows);
    parts.insert(kSheet, sheet.toUtf8());

    // The print area reaches the last segment row, so the printed book holds the table.
    QString workbook = QString::fromUtf8(parts.value(kWorkbook));
    workbook.replace(u"Sheet1!$A$1:$T$13"_s,
                     u"Sheet1!$A$1:$T$"_s + QString::number(kHeaderRow + n));
    parts.insert(kWorkbook, workbook.toUtf8());

    const std::optional<QByteArray> bytes = Zip(parts);
    if (!bytes)
        return u"计算书打包不成功"_s;
    // Packing is already done here, so a packing error leaves an existing book untouched.
    if (!DeleteFile(targetPath))
        return u"创建文件不成功，请确定文件是否被占用！"_s;
    QString error;
    if (!WriteFileAtomically(targetPath, *bytes, &error))
        return u"创建文件不成功："_s + error;
    return std::nullopt;
}
