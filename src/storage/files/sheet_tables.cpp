#include "storage/files/sheet_tables.h"

#include "common/text_codec.h"
#include "storage/files/zip_entry_stream.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Table = SheetTable;
using TableRow = SheetTableRow;

// A table of ten thousand pipes is about a megabyte, its sheet unpacked a few; the limits only
// keep a wrong file (or a zip that unpacks to gigabytes) from exhausting the memory. Every part
// of a workbook that is read (the sheet, the shared strings, the workbook and its relations)
// counts on its own against the cap.
constexpr qint64 kLargestTableFile = 64 * 1024 * 1024;
constexpr qint64 kLargestWorkbookPartMb = 64;
constexpr qint64 kLargestWorkbookPart = kLargestWorkbookPartMb * 1024 * 1024;
constexpr int kSheetColumns = 16384; // XFD
constexpr int kSheetRows = 1048576;

Error Unreadable(const QString& place, const QString& why) {
    return TableUnreadable(place, why);
}

// ---------------------------------------------------------------------------------------- CSV

QChar GuessSeparator(const QString& text) {
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false, content = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\n' || c == u'\r') {
            // The first line that separates anything decides: a title above a table has none.
            if (content && commas + semicolons + tabs > 0)
                break;
        } else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
        else if (c == u'\t')
            ++tabs;
        if (!c.isSpace())
            content = true;
    }
    if (semicolons > commas && semicolons >= tabs)
        return u';';
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    return u',';
}

// Counts a table's filled cells against the limits as they are read.
class TableBounds {
public:
    explicit TableBounds(const QString& place) : place_(place) {}
    // Whether a filled cell at (row number, column) may be kept; fault() says why not.
    bool Admit(int row, int column) {
        if (row > kLargestTableRows)
            fault_ = Error::Of(ErrorCode::TableTooManyRows, QString(),
                               {place_, QString::number(row), QString::number(kLargestTableRows)});
        else if (column >= kLargestTableColumns)
            fault_ = Error::Of(ErrorCode::TableTooManyColumns, QString(),
                               {place_, QString::number(row), ColumnLetters(column),
                                QString::number(kLargestTableColumns)});
        else if (++cells_ > kLargestTableCells)
            fault_ = Error::Of(ErrorCode::TableTooManyCells, QString(),
                               {place_, QString::number(row), QString::number(kLargestTableCells)});
        return !fault_;
    }
    const std::optional<Error>& fault() const { return fault_; }

private:
    QString place_;
    qint64 cells_ = 0;
    std::optional<Error> fault_;
};

Result<Table> ParseCsv(const QString& text, const QString& place) {
    const QChar separator = GuessSeparator(text);
    Table table{place, {}, true};
    TableBounds bounds(place);
    TableRow row{1, {}};
    int column = 0;
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the field began with a quote: a later quote is a character
    int quoteRow = 0;
    const auto endField = [&] {
        const QString value = field.trimmed();
        if (!value.isEmpty() && bounds.Admit(row.number, column))
            row.cells.insert(column, value);
        field.clear();
        wasQuoted = false;
        ++column;
    };
    const auto endRow = [&] {
        endField();
        const int next = row.number + 1;
        if (!row.cells.isEmpty())
            table.rows.append(std::move(row));
        row = TableRow{next, {}};
        column = 0;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !bounds.fault(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < n && text[i + 1] == u'"')
                field += text[++i];
            else
                quoted = false;
        } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = wasQuoted = true;
            quoteRow = row.number;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
        }
    }
    if (bounds.fault())
        return *bounds.fault();
    if (quoted)
        return Unreadable(place, u"第 %1 行的引号没有配对"_s.arg(quoteRow));
    endRow();
    if (bounds.fault())
        return *bounds.fault();
    return table;
}

// --------------------------------------------------------------------------------------- xlsx

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

class Workbook {
public:
    Workbook(const QByteArray& bytes, QString fileName) : fileName_(std::move(fileName)) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        archive_.reset(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
        if (source && !archive_)
            zip_source_free(source);
        zip_error_fini(&error);
    }

    // The sheets in the workbook's order, each with its name; the first fault otherwise.
    Result<QList<Table>> Sheets(int count, const QString& tooFewSheets, const QString& name) {
        if (!archive_)
            return Unreadable(fileName_, u"不是 xlsx 工作簿（无法解压）"_s);
        const QString workbook = OfficeDocument();
        std::optional<QByteArray> xml = Part(workbook);
        if (!xml)
            return *fault_;
        const QHash<QString, Relation> relations = Relations(workbook);
        if (fault_)
            return *fault_;

        QList<QPair<QString, QString>> sheets; // name, relation id
        QXmlStreamReader reader(*xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"sheet") {
                // r:id, whichever prefix the writer gave the relationships' namespace
                const QXmlStreamAttributes attributes = reader.attributes();
                QString id;
                for (const QXmlStreamAttribute& a : attributes)
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        id = a.value().toString();
                sheets.append({attributes.value(u"name"_s).toString(), id});
            }
        }
        if (reader.hasError())
            return Damaged(workbook, reader);
        if (sheets.isEmpty())
            return Unreadable(fileName_, u"工作簿中没有工作表"_s);
        if (!name.isEmpty()) {
            const auto named = std::find_if(sheets.begin(), sheets.end(),
                                            [&](const auto& sheet) { return sheet.first == name; });
            if (named == sheets.end()) {
                QStringList names;
                for (const auto& sheet : sheets)
                    names.append(u"「"_s + sheet.first + u"」"_s);
                return Error::Of(ErrorCode::FitSheetMissing, QString(),
                                 {fileName_, name, names.join(u"、"_s)});
            }
            sheets = {*named};
            count = 1;
        }
        if (sheets.size() < count)
            return Unreadable(fileName_, tooFewSheets);

        for (const Relation& r : relations)
            if (r.type.endsWith(u"/sharedStrings"))
                if (!ReadSharedStrings(r.target))
                    return *fault_;

        QList<Table> tables;
        for (int i = 0; i < count; ++i) {
            const Relation r = relations.value(sheets[i].second);
            const QString place = u"%1 工作表「%2」"_s.arg(fileName_, sheets[i].first);
            if (r.target.isEmpty())
                return Unreadable(place, u"工作簿中找不到这个工作表"_s);
            Result<Table> table = ReadSheet(r.target, place);
            if (!table)
                return table.error();
            tables.append(std::move(table).value());
        }
        return tables;
    }

private:
    struct Relation {
        QString type;
        QString target; // the part's path in the package
    };

    Error Damaged(const QString& part, const QXmlStreamReader& reader) {
        return Unreadable(fileName_, u"工作簿的 %1 已损坏（%2）"_s.arg(part, reader.errorString()));
    }

    // A part is read only when its declared size is within the cap, and then no further than
    // that size: a zip can declare less than it unpacks to.
    std::optional<QByteArray> Part(const QString& name) {
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(archive_.get(), utf8.constData(), ZIP_FL_NOCASE);
        zip_stat_t st;
        if (index < 0 || zip_stat_index(archive_.get(), zip_uint64_t(index), 0, &st) != 0) {
            fault_ = Unreadable(fileName_, u"工作簿中缺少 %1"_s.arg(name));
            return std::nullopt;
        }
        // A size beyond the cap counts as just beyond it (a declared size may not fit qint64).
        const qint64 declared =
            st.valid & ZIP_STAT_SIZE
                ? qint64(std::min(st.size, zip_uint64_t(kLargestWorkbookPart) + 1))
                : kLargestWorkbookPart + 1;
        QByteArray data;
        switch (ReadZipEntry(archive_.get(), zip_uint64_t(index), declared, kLargestWorkbookPart,
                             data)) {
        case ZipEntryRead::Done:
            return data;
        case ZipEntryRead::TooLarge:
            fault_ = Unreadable(fileName_, u"工作簿中的 %1 解压后超过 %2 MB 的上限，不读取"_s.arg(
                                               name, QString::number(kLargestWorkbookPartMb)));
            return std::nullopt;
        case ZipEntryRead::Unopenable:
            fault_ = Unreadable(fileName_, u"工作簿的 %1 已损坏（无法解压）"_s.arg(name));
            return std::nullopt;
        case ZipEntryRead::Damaged:
            fault_ = Unreadable(
                fileName_,
                u"工作簿的 %1 已损坏（解压出的内容与记录的大小或校验和不符）"_s.arg(name));
            return std::nullopt;
        }
        return std::nullopt;
    }

    static QString Resolve(const QString& from, const QString& target) {
        if (target.startsWith(u'/'))
            return target.mid(1);
        QStringList path = from.split(u'/');
        path.removeLast();
        for (const QString& step : target.split(u'/')) {
            if (step == u"..")
                path.isEmpty() ? void() : path.removeLast();
            else if (step != u"." && !step.isEmpty())
                path.append(step);
        }
        return path.join(u'/');
    }

    // The relations of a part from its _rels file; none when it has no such file.
    QHash<QString, Relation> Relations(const QString& part) {
        QHash<QString, Relation> relations;
        const qsizetype slash = part.lastIndexOf(u'/');
        const QString rels = part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
        const QByteArray name = rels.toUtf8();
        if (zip_name_locate(archive_.get(), name.constData(), ZIP_FL_NOCASE) < 0)
            return relations;
        const std::optional<QByteArray> xml = Part(rels);
        if (!xml)
            return relations;
        QXmlStreamReader reader(*xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                reader.name() == u"Relationship") {
                const QXmlStreamAttributes a = reader.attributes();
                if (a.value(u"TargetMode"_s) == u"External")
                    continue;
                relations.insert(a.value(u"Id"_s).toString(),
                                 {a.value(u"Type"_s).toString(),
                                  Resolve(part, a.value(u"Target"_s).toString())});
            }
        }
        if (reader.hasError())
            fault_ = Damaged(rels, reader);
        return relations;
    }

    QString OfficeDocument() {
        for (const Relation& r : Relations(u""_s))
            if (r.type.endsWith(u"/officeDocument"))
                return r.target;
        fault_.reset(); // a package without its root relations still has the usual place
        return u"xl/workbook.xml"_s;
    }

    // The text of the element the reader stands on (an <si> or <is>), its runs joined and the
    // phonetic guides (<rPh>) left out.
    static QString RichText(QXmlStreamReader& reader) {
        QString text;
        int depth = 1;
        int phonetic = 0;
        while (depth > 0 && !reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (reader.name() == u"t" && phonetic == 0) {
                    // reads through its own end
                    text += reader.readElementText(QXmlStreamReader::IncludeChildElements);
                    break;
                }
                ++depth;
                if (reader.name() == u"rPh")
                    phonetic = depth;
                break;
            case QXmlStreamReader::EndElement:
                if (depth == phonetic)
                    phonetic = 0;
                --depth;
                break;
            default:
                break;
            }
        }
        return text;
    }

    bool ReadSharedStrings(const QString& part) {
        const std::optional<QByteArray> xml = Part(part);
        if (!xml)
            return false;
        QXmlStreamReader reader(*xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"si") {
                if (shared_.size() >= kLargestTableCells) {
                    fault_ = Unreadable(
                        fileName_,
                        u"工作簿的共享字符串超过 %1 个的上限，不读取"_s.arg(kLargestTableCells));
                    return false;
                }
                shared_.append(RichText(reader));
            }
        }
        if (reader.hasError()) {
            fault_ = Damaged(part, reader);
            return false;
        }
        return true;
    }

    // "C5" as (column 2, row 5); the row is 0 when the reference has none.
    static bool ParseReference(QStringView ref, int* column, int* row) {
        qsizetype i = 0;
        int c = 0;
        while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
            c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
            if (c > kSheetColumns)
                return false;
            ++i;
        }
        if (i == 0)
            return false;
        bool ok = true;
        const int r = i < ref.size() ? ref.mid(i).toInt(&ok) : 0;
        if (!ok || r < 0 || r > kSheetRows)
            return false;
        *column = c - 1;
        *row = r;
        return true;
    }

    Result<Table> ReadSheet(const QString& part, const QString& place) {
        const std::optional<QByteArray> xml = Part(part);
        if (!xml)
            return *fault_;
        Table table{place, {}};
        TableBounds bounds(place);
        QXmlStreamReader reader(*xml);
        TableRow row;
        int column = -1;
        bool inData = false; // <c> elsewhere (in extensions) is no cell of the table
        const auto bad = [&](const QString& what) {
            return Unreadable(place, u"第 %1 行：%2"_s.arg(row.number).arg(what));
        };
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (reader.name() == u"sheetData") {
                inData = token == QXmlStreamReader::StartElement;
                continue;
            }
            if (!inData)
                continue;
            if (token == QXmlStreamReader::EndElement && reader.name() == u"row") {
                if (!row.cells.isEmpty())
                    table.rows.append(std::exchange(row, TableRow{row.number, {}}));
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == u"row") {
                const QXmlStreamAttributes a = reader.attributes();
                const QStringView r = a.value(u"r"_s);
                bool ok = true;
                const int number = r.isEmpty() ? row.number + 1 : r.toInt(&ok);
                if (!ok || number <= row.number || number > kSheetRows)
                    return Unreadable(place, u"行号“%1”有误"_s.arg(r));
                row = TableRow{number, {}};
                column = -1;
            } else if (reader.name() == u"c") {
                const QXmlStreamAttributes a = reader.attributes();
                const QStringView ref = a.value(u"r"_s);
                int refRow = 0;
                if (ref.isEmpty())
                    ++column;
                else if (!ParseReference(ref, &column, &refRow) ||
                         (refRow != 0 && refRow != row.number))
                    return bad(u"单元格引用“%1”有误"_s.arg(ref));
                if (column >= kSheetColumns)
                    return bad(u"列数超过工作表的上限"_s);
                const QString type = a.value(u"t"_s).toString();
                QString value;
                bool inlineText = false;
                while (reader.readNextStartElement()) {
                    if (reader.name() == u"v") {
                        value = reader.readElementText();
                    } else if (reader.name() == u"is") {
                        value = RichText(reader);
                        inlineText = true;
                    } else {
                        reader.skipCurrentElement();
                    }
                }
                if (type == u"s" && !inlineText && !value.isEmpty()) {
                    bool ok = false;
                    const int index = value.trimmed().toInt(&ok);
                    if (!ok || index < 0 || index >= shared_.size())
                        return bad(u"共享字符串“%1”不存在"_s.arg(value));
                    value = shared_[index];
                } else if (type == u"b") {
                    value = value.trimmed() == u"1" ? u"TRUE"_s : u"FALSE"_s;
                }
                value = value.trimmed();
                if (value.isEmpty())
                    continue;
                if (!bounds.Admit(row.number, column))
                    return *bounds.fault();
                row.cells.insert(column, value);
            }
        }
        if (reader.hasError())
            return Damaged(part, reader);
        return table;
    }

    QString fileName_;
    std::unique_ptr<zip_t, ArchiveCloser> archive_;
    QStringList shared_;
    std::optional<Error> fault_;
};

// ----------------------------------------------------------------------------- reading a file

bool IsWorkbook(const QString& path, const QByteArray& bytes) {
    return path.endsWith(u".xlsx"_s, Qt::CaseInsensitive) ||
           path.endsWith(u".xlsm"_s, Qt::CaseInsensitive) || bytes.startsWith("PK\x03\x04");
}

} // namespace

QList<SheetTableCells::Cell>::const_iterator SheetTableCells::Find(int column) const {
    const auto at = std::lower_bound(cells_.cbegin(), cells_.cend(), column,
                                     [](const Cell& cell, int c) { return cell.first < c; });
    return at != cells_.cend() && at->first == column ? at : cells_.cend();
}

void SheetTableCells::insert(int column, const QString& text) {
    if (cells_.isEmpty() || cells_.last().first < column) {
        cells_.append({column, text});
        return;
    }
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), column,
                                     [](const Cell& cell, int c) { return cell.first < c; });
    if (at != cells_.end() && at->first == column)
        at->second = text;
    else
        cells_.insert(at, {column, text});
}

QString ColumnLetters(int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString HeaderKey(const QString& header) {
    const QString folded = header.normalized(QString::NormalizationForm_KC);
    QString key;
    QChar closing;
    for (const QChar c : folded) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == u'(' || c == u'[' || c == u'【') {
            closing = c == u'(' ? u')' : c == u'[' ? u']' : u'】';
        } else if (!c.isSpace() && c != u'_' && c != u'-' && c != u'*') {
            key += c.toLower();
        }
    }
    return key;
}

Error TableUnreadable(const QString& place, const QString& why) {
    return Error::Of(ErrorCode::NetworkTableUnreadable, QString(), {place, why});
}

Result<SheetTable> ParseCsvTable(const QString& text, const QString& place) {
    return ParseCsv(text, place);
}

Result<QList<SheetTable>> ReadSheetTables(const QString& path, int sheets,
                                          const QString& tooFewSheets, const QString& sheetName) {
    const QString& fileName = path;
    QString why;
    const std::optional<QByteArray> bytes = ReadTextFileBytes(path, &why, kLargestTableFile);
    if (!bytes)
        return Unreadable(fileName, why);
    if (bytes->startsWith("\xD0\xCF\x11\xE0"))
        return Unreadable(fileName,
                          u"这是旧版 Excel 工作簿（.xls）或加密的工作簿，请在电子表格程序中"
                          u"另存为不加密的 .xlsx 或 CSV"_s);
    if (sheets > 1 || !sheetName.isEmpty() || IsWorkbook(path, *bytes))
        return Workbook(*bytes, fileName).Sheets(sheets, tooFewSheets, sheetName);
    const DecodedText text = DecodeText(*bytes);
    if (text.replacedBytes)
        return Unreadable(fileName, u"文件中有既不是 UTF-8 也不是 GB18030 的字符"_s);
    Result<Table> table = ParseCsv(text.text, fileName);
    if (!table)
        return table.error();
    return QList<SheetTable>{std::move(table).value()};
}
