#include "storage/formulas/formula_table.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_codec.h"
#include "common/visible_text.h"
#include "engine/curves/intensity_table_text.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "storage/books/sheet_book.h"
#include "storage/files/sheet_tables.h"
#include "storage/formulas/user_formula_entries.h"
#include "storage/formulas/user_formula_lines.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

enum Field {
    Origin,
    Id,
    Province,
    City,
    Title,
    Unit,
    Style,
    Log,
    Type,
    A1,
    C,
    A1c,
    B,
    N,
    Condition,
    SourceRange,
    Area,
    Source,
    Url,
    FieldCount
};

struct Column {
    QString header; // as the export writes it
    QStringList aliases;
    bool required = false;
};

const QList<Column>& Columns() {
    static const QList<Column> columns{
        {u"所属 (origin)"_s, {u"所属"_s, u"origin"_s}},
        {u"编号 (id)"_s, {u"编号"_s, u"公式编号"_s, u"id"_s}},
        {u"省/直辖市 (province)"_s, {u"省/直辖市"_s, u"省"_s, u"省份"_s, u"province"_s}, true},
        {u"市/地 (city)"_s, {u"市/地"_s, u"市"_s, u"城市"_s, u"city"_s}, true},
        {u"标题 (title)"_s, {u"标题"_s, u"公式标题"_s, u"title"_s}},
        {u"单位 (unit)"_s, {u"单位"_s, u"unit"_s}},
        {u"样式 (style)"_s, {u"样式"_s, u"style"_s}},
        {u"对数 (log)"_s, {u"对数"_s, u"log"_s, u"logarithm"_s}},
        {u"类型 (type)"_s, {u"类型"_s, u"公式类型"_s, u"type"_s, u"formulatype"_s}},
        {u"a1 (167A1 或 A1)"_s, {u"a1"_s}, true},
        {u"c"_s, {u"c"_s}},
        {u"a1c"_s, {u"a1c"_s}},
        {u"b"_s, {u"b"_s}, true},
        {u"n"_s, {u"n"_s}, true},
        {u"适用条件 (conditions)"_s, {u"适用条件"_s, u"条件"_s, u"conditions"_s, u"condition"_s}},
        {u"资料范围 (range)"_s, {u"资料范围"_s, u"range"_s}},
        {u"适用地区 (area)"_s, {u"适用地区"_s, u"地区"_s, u"area"_s}},
        {u"出处 (source)"_s, {u"出处"_s, u"source"_s, u"citation"_s}},
        {u"网址 (url)"_s, {u"网址"_s, u"链接"_s, u"url"_s}},
    };
    return columns;
}

const QString kDatabase = u"数据库"_s;
const QString kUser = u"自定义"_s;
const QString kUserTitle = u"自定义"_s;

// The unit, symbol, style and logarithm bits; the editor's values for each unit.
constexpr qint32 kUnitAndSymbol = 0x33;
constexpr qint32 kStyleBits = FormulaBits::StyleOne | FormulaBits::StyleTwo;
constexpr qint32 kLogBits = FormulaBits::CommonLog | FormulaBits::NaturalLog;
constexpr qint32 kUnitValues[] = {0x11, 0x22, 0x32};
const QString kUnitTexts[] = {u"L/(s·ha)"_s, u"mm/min"_s, u"mm/h"_s};

int UnitIndex(qint32 type) {
    switch (type & FormulaBits::UnitMask) {
    case FormulaBits::UnitLSha:
        return 0;
    case FormulaBits::UnitMmMin:
        return 1;
    case FormulaBits::UnitMmH:
        return 2;
    default:
        return -1;
    }
}
int StyleIndex(qint32 type) {
    return type & FormulaBits::StyleTwo ? 1 : type & FormulaBits::StyleOne ? 0 : -1;
}
int LogIndex(qint32 type) {
    return type & FormulaBits::CommonLog ? 0 : type & FormulaBits::NaturalLog ? 1 : -1;
}

QString UnitName(qint32 type) {
    const int i = UnitIndex(type);
    return i < 0 ? QString() : kUnitTexts[i];
}
QString StyleName(qint32 type) {
    const int i = StyleIndex(type);
    return i < 0 ? QString() : i == 0 ? u"样式一"_s : u"样式二"_s;
}
QString LogName(qint32 type) {
    const int i = LogIndex(type);
    return i < 0 ? QString() : i == 0 ? u"lg"_s : u"ln"_s;
}

// A word of a cell as it is compared: no case, no blanks, no dots or brackets ("L/(s·ha)",
// "L/s.ha" and "l/s·ha" are one unit).
QString WordKey(const QString& text) {
    QString key;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace() && c != u'(' && c != u')' && c != u'.' && c != u'·' && c != u'*')
            key += c.toLower();
    return key;
}

std::optional<int> UnitFromCell(const QString& text) {
    const std::optional<IntensityUnit> unit = UnitFromText(text);
    if (!unit)
        return std::nullopt;
    switch (*unit) {
    case IntensityUnit::LSha:
        return 0;
    case IntensityUnit::MmMin:
        return 1;
    case IntensityUnit::MmH:
        return 2;
    }
    return std::nullopt;
}
std::optional<int> StyleFromCell(const QString& text) {
    const QString key = WordKey(text);
    if (key == u"样式一"_s || key == u"1"_s || key == u"one"_s)
        return 0;
    if (key == u"样式二"_s || key == u"2"_s || key == u"two"_s)
        return 1;
    return std::nullopt;
}
std::optional<int> LogFromCell(const QString& text) {
    const QString key = WordKey(text);
    if (key == u"lg"_s || key == u"log10"_s)
        return 0;
    if (key == u"ln"_s)
        return 1;
    return std::nullopt;
}
std::optional<bool> OriginFromCell(const QString& text) {
    const QString key = WordKey(text);
    if (key.isEmpty() || key == WordKey(kUser) || key == u"user"_s)
        return true;
    if (key == WordKey(kDatabase) || key == u"database"_s)
        return false;
    return std::nullopt;
}

constexpr int kEmpty = -1;
constexpr int kUnknown = -2;

int WordChoice(const QString& text, std::optional<int> (*read)(const QString&)) {
    if (text.isEmpty())
        return kEmpty;
    return read(text).value_or(kUnknown);
}

// A parameter as formulas are compared: a number by its value, an expression as written.
QString Canonical(const QString& text) {
    const QString trimmed = text.trimmed();
    if (const std::optional<double> v = ParseNumber(trimmed))
        return FormatG(*v);
    return trimmed;
}

QString IdentityKey(const QString& province, const QString& city, const TFormulaObject& f) {
    QStringList parts{province.trimmed(), city.trimmed(), QString::number(f.Formula_Type)};
    for (const auto member : FormulaParameters)
        parts.append(Canonical(f.*member));
    return parts.join(QChar(0));
}

QString CellOf(const FormulaTableEntry& e, int field) {
    const TFormulaObject& f = e.formula;
    switch (field) {
    case Origin:
        return e.fromUser ? kUser : kDatabase;
    case Id:
        return f.id;
    case Province:
        return e.province;
    case City:
        return e.city;
    case Title:
        return f.A_title;
    case Unit:
        return UnitName(f.Formula_Type);
    case Style:
        return StyleName(f.Formula_Type);
    case Log:
        return LogName(f.Formula_Type);
    case Type:
        return QString::number(f.Formula_Type);
    case A1:
        return f.a1;
    case C:
        return f.c;
    case A1c:
        return f.a1c;
    case B:
        return f.b;
    case N:
        return f.n;
    case Condition:
        return f.A_condition;
    case SourceRange:
        return f.A_range;
    case Area:
        return f.A_Area;
    case Source:
        return f.A_source;
    case Url:
        return f.A_url;
    default:
        return QString();
    }
}

QString CsvField(const QString& text) {
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r') || text.contains(u';') || text.contains(u'\t') ||
        text != text.trimmed())
        return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
    return text;
}

bool IsNumericColumn(int field) {
    return field == Id || field == Type || (field >= A1 && field <= N);
}

// ------------------------------------------------------------------------------- conditions

struct Range {
    std::optional<double> low, high;
};

// The extreme P and t a condition text allows; nullopt where an item cannot be read.
std::optional<std::pair<Range, Range>> ConditionRanges(const QString& condition) {
    Range p, t;
    if (condition.trimmed().isEmpty())
        return std::pair{p, t};
    for (const QString& raw : condition.split(u'|')) {
        const QString item = raw.trimmed().toUpper();
        if (item.size() < 3 || (item[0] != u'P' && item[0] != u'T'))
            return std::nullopt;
        const std::optional<double> bound = ParseNumber(item.mid(2));
        if (!bound || !std::isfinite(*bound))
            return std::nullopt;
        Range& r = item[0] == u'P' ? p : t;
        const QChar op = item[1];
        if (op == u'≥' || op == u'>' || op == u'=')
            r.low = r.low ? std::max(*r.low, *bound) : *bound;
        if (op == u'≤' || op == u'<' || op == u'=')
            r.high = r.high ? std::min(*r.high, *bound) : *bound;
        if (op != u'≥' && op != u'>' && op != u'=' && op != u'≤' && op != u'<')
            return std::nullopt;
    }
    return std::pair{p, t};
}

// Both ends of a range, the usual ones where the conditions state none.
std::pair<double, double> Ends(const Range& r, double low, double high) {
    const double lo = r.low.value_or(r.high ? std::min(low, *r.high) : low);
    const double hi = r.high.value_or(std::max(high, lo));
    return {lo, hi};
}

double IntensityAt(TFormulaObject f, double P, double t) {
    if (HasParameterExpressions(f)) {
        for (size_t i = 0; i < FormulaParameters.size(); ++i)
            if (ParameterIsEvaluated(f, i))
                f.*FormulaParameters[i] =
                    EvaluateParameterExpression(f.*FormulaParameters[i], P, t);
    }
    BuildFormulaTexts(f);
    return CompiledFormula(f.A_计算公式, CompiledFormula::Variables::TThenP).Evaluate(P, t);
}

QString FileLine(const QString& id, const FormulaTableEntry& e) {
    const TFormulaObject& f = e.formula;
    return QStringList{id,    e.province, e.city, QString::number(f.Formula_Type), f.a1, f.c,
                       f.a1c, f.b,        f.n}
        .join(u'|');
}

QStringList Differences(const UserFormulaEntry& old, const FormulaTableEntry& e) {
    QStringList differences;
    const qint32 was = old.formulaType;
    const qint32 now = e.formula.Formula_Type;
    if (was != now) {
        const std::pair<QString, QString> parts[] = {
            {u"单位"_s, UnitName(was) + u" → "_s + UnitName(now)},
            {u"样式"_s, StyleName(was) + u" → "_s + StyleName(now)},
            {u"对数"_s, LogName(was) + u" → "_s + LogName(now)}};
        const bool readable[] = {UnitName(was) != UnitName(now), StyleName(was) != StyleName(now),
                                 LogName(was) != LogName(now)};
        bool any = false;
        for (int i = 0; i < 3; ++i)
            if (readable[i]) {
                differences.append(parts[i].first + u"："_s + parts[i].second);
                any = true;
            }
        if (!any)
            differences.append(u"类型：%1 → %2"_s.arg(was).arg(now));
    }
    const char16_t* names[] = {u"a1", u"c", u"a1c", u"b", u"n"};
    for (size_t i = 0; i < FormulaParameters.size(); ++i) {
        const QString before = old.fields[qsizetype(4 + i)];
        const QString after = e.formula.*FormulaParameters[i];
        if (Canonical(before) != Canonical(after))
            differences.append(QString::fromUtf16(names[i]) + u"："_s +
                               (before.isEmpty() ? u"（空）"_s : before) + u" → "_s +
                               (after.isEmpty() ? u"（空）"_s : after));
    }
    return differences;
}

bool HasControlCharacter(const QString& text) {
    return FirstControlCharacter(text).has_value();
}

// The cell as a message shows it: each control character as <U+0009>.
bool IsPositiveInteger(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok && v > 0;
}

} // namespace

QStringList FormulaTableHeader() {
    QStringList header;
    for (const Column& c : Columns())
        header.append(c.header);
    return header;
}

QList<QStringList> FormulaTableCells(const QList<FormulaTableEntry>& entries) {
    QList<QStringList> rows;
    for (const FormulaTableEntry& e : entries) {
        QStringList cells;
        for (int field = 0; field < FieldCount; ++field)
            cells.append(CellOf(e, field));
        rows.append(cells);
    }
    return rows;
}

Status SaveFormulaTable(const QList<FormulaTableEntry>& entries, const QString& path) {
    const QList<QStringList> cells = FormulaTableCells(entries);
    QByteArray bytes;
    if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive)) {
        SheetBook book;
        book.sheetName = u"公式"_s;
        book.title = u"暴雨强度公式"_s;
        book.frozenRows = 1;
        SheetCellStyle bold;
        bold.bold = true;
        QList<SheetCell> header;
        for (const QString& h : FormulaTableHeader())
            header.append(SheetCell::Text(h, bold));
        book.rows.append(header);
        for (const QStringList& row : cells) {
            QList<SheetCell> sheetRow;
            for (int field = 0; field < row.size(); ++field) {
                const QString& text = row[field];
                const std::optional<double> v =
                    IsNumericColumn(field) ? ParseNumber(text) : std::nullopt;
                if (text.isEmpty())
                    sheetRow.append(SheetCell::Blank());
                else if (v && FormatG(*v) == text)
                    sheetRow.append(SheetCell::Number(*v));
                else
                    sheetRow.append(SheetCell::Text(text));
            }
            book.rows.append(sheetRow);
        }
        book.columnWidths = {8, 8, 12, 16, 30, 10, 8, 6, 8, 10, 8, 8, 8, 8, 22, 30, 40, 30};
        const std::optional<QByteArray> zip = ZipParts(BuildSheetBook(book));
        if (!zip)
            return Error::Of(ErrorCode::FormulaTableUnwritable, QString(),
                             {path, u"无法生成工作簿"_s});
        bytes = *zip;
    } else {
        QStringList lines;
        lines.append(FormulaTableHeader().join(u','));
        for (const QStringList& row : cells) {
            QStringList fields;
            for (const QString& text : row)
                fields.append(CsvField(text));
            lines.append(fields.join(u','));
        }
        bytes = "\xEF\xBB\xBF" + JoinLinesCrLf(lines).toUtf8();
    }
    QString why;
    if (!WriteFileAtomically(path, bytes, &why))
        return Error::Of(ErrorCode::FormulaTableUnwritable, QString(), {path, why});
    return {};
}

namespace {

// The first sheet or the CSV file, a fault told as the formula table's own.
Result<QList<SheetTable>> ReadFormulaSheets(const QString& path) {
    Result<QList<SheetTable>> read = ReadSheetTables(path, 1);
    if (!read) {
        Error fault = read.error();
        fault.code = ErrorCode::FormulaTableUnreadable;
        return fault;
    }
    return read;
}

} // namespace

Result<FormulaTableRows> ReadFormulaTable(const QString& path) {
    const Result<QList<SheetTable>> read = ReadFormulaSheets(path);
    if (!read)
        return read.error();
    const SheetTable& table = read->first();
    if (table.rows.isEmpty())
        return Error::Of(ErrorCode::FormulaTableUnreadable, QString(),
                         {table.place, u"表格是空的，没有表头"_s});

    const QList<Column>& columns = Columns();
    QHash<QString, int> byKey;
    for (int i = 0; i < columns.size(); ++i) {
        byKey.insert(HeaderKey(columns[i].header), i);
        for (const QString& h : columns[i].aliases)
            byKey.insert(HeaderKey(h), i);
    }
    const SheetTableRow& header = table.rows.first();
    QList<int> at(columns.size(), -1);
    QList<QString> heading(columns.size());
    for (auto it = header.cells.begin(); it != header.cells.end(); ++it) {
        const int i = byKey.value(HeaderKey(it.value()), -1);
        if (i < 0)
            continue;
        if (at[i] >= 0)
            return Error::Of(ErrorCode::FormulaTableColumnTwice, it.value(),
                             {table.place, QString::number(header.number), heading[i], it.value()});
        at[i] = it.key();
        heading[i] = it.value();
    }
    for (int i = 0; i < columns.size(); ++i) {
        const bool missing = columns[i].required ? at[i] < 0
                             : i == Unit         ? at[Unit] < 0 && at[Type] < 0
                                                 : false;
        if (missing)
            return Error::Of(ErrorCode::FormulaTableColumnMissing, columns[i].header,
                             {table.place, columns[i].header, columns[i].aliases.join(u"、")});
    }
    if (table.rows.size() < 2)
        return Error::Of(ErrorCode::FormulaTableNoRows, QString(), {table.place});

    FormulaTableRows rows{table.place, {}};
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const SheetTableRow& row = table.rows[r];
        const QString number = QString::number(row.number);
        for (auto it = row.cells.begin(); it != row.cells.end(); ++it)
            if (table.cellsBeyondHeaderAreFaults && !header.cells.contains(it.key()))
                return Error::Of(ErrorCode::FormulaTableCellOutsideHeader, QString(),
                                 {table.place, number, ColumnLetters(it.key()), it.value()});
        const auto cell = [&](int field) {
            return at[field] >= 0 ? row.cells.value(at[field]) : QString();
        };
        FormulaImportRow imported;
        imported.row = row.number;
        FormulaTableEntry& e = imported.entry;
        TFormulaObject& f = e.formula;
        e.province = cell(Province);
        e.city = cell(City);
        f.id = cell(Id);
        f.A_title = cell(Title);
        f.a1 = cell(A1);
        f.c = cell(C);
        f.a1c = cell(A1c);
        f.b = cell(B);
        f.n = cell(N);
        f.A_condition = cell(Condition);
        f.A_range = cell(SourceRange);
        f.A_Area = cell(Area);
        f.A_source = cell(Source);
        f.A_url = cell(Url);

        const auto invalid = [&](int field, const QString& allowed) {
            return Error::Of(ErrorCode::FormulaRowCellInvalid, heading[field],
                             {table.place, number, heading[field], cell(field), allowed});
        };
        std::optional<Error> reason;
        const std::optional<bool> fromUser = OriginFromCell(cell(Origin));
        e.fromUser = fromUser.value_or(true);
        std::optional<qint32> type;
        if (!cell(Type).isEmpty()) {
            bool ok = false;
            type = cell(Type).toInt(&ok, 10);
            if (!ok)
                reason = invalid(Type, u"应为整数"_s);
        }
        // The item of each word column: kEmpty, kUnknown or its index.
        const int unit = WordChoice(cell(Unit), UnitFromCell);
        const int style = WordChoice(cell(Style), StyleFromCell);
        const int log = WordChoice(cell(Log), LogFromCell);
        for (const int field : {Province, City, A1, B, N})
            if (!reason && at[field] >= 0 && cell(field).isEmpty())
                reason = Error::Of(ErrorCode::FormulaRowCellEmpty, heading[field],
                                   {table.place, number, heading[field]});
        if (reason) {
        } else if (!fromUser) {
            reason = invalid(Origin, u"应为 数据库 或 自定义"_s);
        } else if (!f.id.isEmpty() && !IsPositiveInteger(f.id)) {
            reason = invalid(Id, u"应为正整数"_s);
        } else if (unit == kUnknown) {
            reason = invalid(Unit, u"应为 L/(s·ha)、mm/min 或 mm/h"_s);
        } else if (style == kUnknown) {
            reason = invalid(Style, u"应为 样式一 或 样式二"_s);
        } else if (log == kUnknown) {
            reason = invalid(Log, u"应为 lg 或 ln"_s);
        }
        if (!reason) {
            // The readable columns win over the stored type where they differ: they are what a
            // person edits in the spreadsheet.
            qint32 t = type.value_or(0);
            if (unit >= 0 && UnitIndex(t) != unit)
                t = (t & ~kUnitAndSymbol) | kUnitValues[unit];
            if (style >= 0 ? StyleIndex(t) != style : StyleIndex(t) < 0)
                t = (t & ~kStyleBits) |
                    (style == 1 ? FormulaBits::StyleTwo : FormulaBits::StyleOne);
            if (log >= 0 ? LogIndex(t) != log : LogIndex(t) < 0)
                t = (t & ~kLogBits) | (log == 1 ? FormulaBits::NaturalLog : FormulaBits::CommonLog);
            f.Formula_Type = t;
            if (UnitIndex(t) < 0)
                reason =
                    Error::Of(ErrorCode::FormulaRowUnitMissing, QString(), {table.place, number});
        }
        // The file has no quoting: a field separator, a quote or a line break would break it.
        for (const int field : {Province, City, A1, C, A1c, B, N}) {
            const QString text = cell(field);
            if (!reason && (text.contains(u'|') || text.contains(u'"') || text.contains(u'\n') ||
                            text.contains(u'\r')))
                reason = invalid(field, u"不能含有 |、双引号或换行"_s);
        }
        // Nor may it hold a NUL or another control character: the file would keep it unseen, and
        // a place whose name differs by one is a second place.
        for (const int field : {Province, City, A1, C, A1c, B, N}) {
            const QString text = cell(field);
            if (!reason && HasControlCharacter(text))
                reason = Error::Of(ErrorCode::FormulaRowCellInvalid, heading[field],
                                   {table.place, number, heading[field], ControlsShown(text),
                                    u"不能含有控制字符（如 NUL、制表符）"_s});
        }
        // A parameter is a number, or an expression of P and t in brackets; anything else would
        // only fail later at the evaluation, without the cell's name.
        for (const int field : {A1, C, A1c, B, N}) {
            const QString text = cell(field);
            if (!reason && !text.isEmpty() && !text.contains(u'(') && text != u"@"_s &&
                !ParseNumber(text))
                reason = invalid(field, u"应为数，或写在括号中的 P、t 的表达式"_s);
        }
        // A single-period formula A/(t+b)^n has no C: an empty one is no term of lgP.
        if (!reason && f.c.trimmed().isEmpty() && f.a1 != u"@"_s &&
            !(f.Formula_Type & FormulaBits::StyleTwo))
            f.c = u"0"_s;
        if (!reason && !ConditionRanges(f.A_condition))
            reason = invalid(Condition, u"应写成 P≥3|P<10|T≤180 这样的条件"_s);
        imported.reason = reason;
        rows.rows.append(imported);
    }
    return rows;
}

QList<FormulaImportRow> JudgeFormulaRows(const FormulaTableRows& table,
                                         const QStringList& userLines,
                                         const CityFormulaLookup& cityFormulas) {
    QList<FormulaImportRow> rows = table.rows;
    const UserFormulaEntries user = ReadUserFormulaEntries(userLines);
    QSet<QString> usedIds;
    for (const QString& line : userLines)
        if (ClassifyUserLine(line) == UserLineKind::Formula)
            usedIds.insert(SplitUserLineTrimmed(line).value(0));
    QHash<QString, int> seen;                 // identity, row
    QHash<QString, int> changedIds;           // id, row
    std::map<QString, CityFormulaList> known; // province NUL city

    for (FormulaImportRow& row : rows) {
        row.verdict = RowVerdict::LeftOut;
        if (row.reason)
            continue;
        FormulaTableEntry& e = row.entry;
        const QString number = QString::number(row.row);
        const auto ranges = ConditionRanges(e.formula.A_condition);
        const auto [pLow, pHigh] = Ends(ranges->first, 1, 100);
        const auto [tLow, tHigh] = Ends(ranges->second, 5, 180);
        for (const double P : {pLow, pHigh}) {
            for (const double t : {tLow, tHigh}) {
                if (row.reason)
                    break;
                QString why;
                try {
                    const double q = IntensityAt(e.formula, P, t);
                    if (!(q > 0) || !std::isfinite(q))
                        why = u"暴雨强度为 "_s + FormatG(q) + u"，不是正数"_s;
                } catch (const RainError& error) {
                    why = error.message();
                }
                if (!why.isEmpty())
                    row.reason = Error::Of(ErrorCode::FormulaRowNotEvaluable, QString(),
                                           {table.place, number, FormatG(P), FormatG(t), why});
            }
        }
        if (row.reason)
            continue;

        const QString key = IdentityKey(e.province, e.city, e.formula);
        if (seen.contains(key)) {
            row.reason = Error::Of(ErrorCode::FormulaRowDuplicateRow, QString(),
                                   {table.place, number, QString::number(seen[key])});
            continue;
        }
        const UserFormulaEntry* match = nullptr;
        QList<const UserFormulaEntry*> sameCity;
        for (const UserFormulaEntry& u : user.formulas)
            if (u.Province() == e.province && u.City() == e.city)
                sameCity.append(&u);
        for (const UserFormulaEntry* u : sameCity)
            if (!e.formula.id.isEmpty() && u->Id() == e.formula.id)
                match = u;
        const QString title = e.formula.A_title.isEmpty() ? kUserTitle : e.formula.A_title;
        if (!match && title == kUserTitle && sameCity.size() == 1)
            match = sameCity.first();

        const QString placeKey = e.province + QChar(0) + e.city;
        if (!known.contains(placeKey))
            known.emplace(placeKey, cityFormulas(e.province, e.city));
        std::optional<std::pair<QString, QString>> same; // which, id
        if (match && IdentityKey(e.province, e.city, *match->MakeFormula()) == key)
            same = std::pair{kUser, match->Id()};
        for (const auto& f : known[placeKey])
            if (!same && IdentityKey(e.province, e.city, *f) == key)
                same = std::pair{IsUserFormula(*f) ? kUser : kDatabase, f->id};
        if (same) {
            row.reason = Error::Of(ErrorCode::FormulaRowDuplicateFormula, QString(),
                                   {table.place, number, same->first, same->second});
            continue;
        }
        if (match && changedIds.contains(match->Id())) {
            row.reason = Error::Of(ErrorCode::FormulaRowDuplicateRow, QString(),
                                   {table.place, number, QString::number(changedIds[match->Id()])});
            continue;
        }
        seen.insert(key, row.row);
        if (match) {
            row.verdict = RowVerdict::Changed;
            row.changedId = match->Id();
            row.differences = Differences(*match, e);
            row.replacedLines = UserLinesOfId(userLines, match->Id());
            changedIds.insert(match->Id(), row.row);
            row.line = FileLine(match->Id(), e);
            continue;
        }
        QString id = e.formula.id;
        if (!e.fromUser || !IsPositiveInteger(id) || usedIds.contains(id)) {
            int next = 50001;
            while (usedIds.contains(QString::number(next)))
                ++next;
            id = QString::number(next);
        }
        usedIds.insert(id);
        row.verdict = RowVerdict::Added;
        row.line = FileLine(id, e);
        // "湖北省" beside the database's "湖北" would become a second place of its own.
        const bool userHasPlace =
            std::any_of(user.formulas.cbegin(), user.formulas.cend(), [&](const auto& u) {
                return u.Province() == e.province && u.City() == e.city;
            });
        if (!userHasPlace && cityFormulas(e.province, e.city).empty())
            row.differences = {
                u"新的地点：公式库中没有“%1-%2”，请核对省、市的写法"_s.arg(e.province, e.city)};
    }
    return rows;
}

QStringList ApplyFormulaImport(const QList<FormulaImportRow>& rows, QStringList userLines) {
    for (const FormulaImportRow& row : rows) {
        if (row.verdict == RowVerdict::Added) {
            userLines.append(row.line);
        } else if (row.verdict == RowVerdict::Changed) {
            bool replaced = false;
            for (qsizetype i = 0; i < userLines.size(); ++i) {
                if (ClassifyUserLine(userLines[i]) != UserLineKind::Formula ||
                    SplitUserLineTrimmed(userLines[i]).value(0) != row.changedId)
                    continue;
                // A second line of the id would bring the old formula back.
                if (replaced)
                    userLines.removeAt(i--);
                else
                    userLines[i] = row.line;
                replaced = true;
            }
        }
    }
    return userLines;
}

namespace {

// What differs between the lines of a formula the preview was judged on and those the file holds
// now: the first field that differs, by its name, with both values; nullopt where each field
// still reads the same (a blank around a "|" is no change).
struct FieldChange {
    QString field, before, now;
};
std::optional<FieldChange> ChangedField(const QStringList& seen, const QStringList& now) {
    static const char16_t* const kNames[] = {u"编号", u"省/直辖市", u"市/地", u"类型", u"a1",
                                             u"c",    u"a1c",       u"b",     u"n"};
    const auto shown = [](const QString& text) { return text.isEmpty() ? u"（空）"_s : text; };
    for (qsizetype i = 0; i < std::max(seen.size(), now.size()); ++i) {
        const QStringList a = SplitUserLineTrimmed(seen.value(i));
        const QStringList b = SplitUserLineTrimmed(now.value(i));
        for (qsizetype f = 0; f < std::max(a.size(), b.size()); ++f) {
            if (a.value(f) == b.value(f))
                continue;
            const QString name = f < qsizetype(std::size(kNames)) ? QString::fromUtf16(kNames[f])
                                                                  : u"第 %1 项"_s.arg(f + 1);
            if (i >= seen.size() || i >= now.size())
                return FieldChange{u"的行数"_s, QString::number(seen.size()),
                                   QString::number(now.size())};
            return FieldChange{name, shown(a.value(f)), shown(b.value(f))};
        }
    }
    return std::nullopt;
}

} // namespace

Result<QStringList> ApplyPreviewedImport(const FormulaTableRows& table,
                                         const QList<FormulaImportRow>& preview,
                                         const QStringList& now,
                                         const CityFormulaLookup& cityFormulas,
                                         const QString& filePath, QList<FormulaImportRow>* again) {
    QList<FormulaImportRow> judged = JudgeFormulaRows(table, now, cityFormulas);
    std::optional<Error> conflict;
    for (qsizetype i = 0; i < preview.size() && !conflict; ++i) {
        const FormulaImportRow& shown = preview[i];
        const QString place = shown.entry.province + u'-' + shown.entry.city;
        if (shown.verdict == RowVerdict::Changed) {
            // The "before" of the preview is checked first: a row that still reads as a change
            // with the very same new line would otherwise overwrite another's value unseen.
            const QStringList lines = UserLinesOfId(now, shown.changedId);
            if (lines.isEmpty())
                conflict =
                    Error::Of(ErrorCode::FormulaImportFormulaRemoved, QString(),
                              {filePath, QString::number(shown.row), place, shown.changedId});
            else if (const auto change = ChangedField(shown.replacedLines, lines))
                conflict = Error::Of(ErrorCode::FormulaImportValueChanged, change->field,
                                     {filePath, QString::number(shown.row), place, shown.changedId,
                                      change->field, change->before, change->now});
        }
        if (!conflict && i < judged.size() &&
            (judged[i].verdict != shown.verdict || judged[i].line != shown.line))
            conflict = Error::Of(ErrorCode::FormulaImportJudgedOtherwise, QString(),
                                 {filePath, FormulaImportRowText(judged[i])});
    }
    if (again)
        *again = judged;
    if (conflict)
        return *conflict;
    return ApplyFormulaImport(judged, now);
}

QString VerdictText(RowVerdict verdict) {
    switch (verdict) {
    case RowVerdict::Added:
        return u"添加"_s;
    case RowVerdict::Changed:
        return u"修改"_s;
    case RowVerdict::LeftOut:
        break;
    }
    return u"不导入"_s;
}

QString ControlsShown(const QString& text) {
    QString shown;
    for (const QChar c : text)
        shown += IsInvisibleCharacter(c.unicode())
                     ? u"<U+%1>"_s.arg(int(c.unicode()), 4, 16, QChar(u'0')).toUpper()
                     : QString(c);
    return shown;
}

QString FormulaImportRowText(const FormulaImportRow& row) {
    const FormulaTableEntry& e = row.entry;
    QString text = u"第 %1 行 %2-%3"_s.arg(row.row).arg(e.province, e.city);
    if (!e.formula.A_title.isEmpty())
        text += u' ' + e.formula.A_title;
    text += u"："_s + VerdictText(row.verdict);
    if (row.verdict == RowVerdict::Added)
        text += u"（编号 "_s + row.line.section(u'|', 0, 0) +
                (row.differences.isEmpty() ? QString() : u"，"_s + row.differences.join(u"；"_s)) +
                u"）"_s;
    else if (row.verdict == RowVerdict::Changed)
        text += u"（编号 "_s + row.changedId + u"，"_s +
                (row.differences.isEmpty() ? u"相同"_s : row.differences.join(u"；"_s)) + u"）"_s;
    else if (row.reason) {
        // The file and the row are on the line already.
        QString why = row.reason->Text();
        const QString lead = u" 第 %1 行"_s.arg(row.row);
        const qsizetype at = why.indexOf(lead);
        if (at >= 0)
            why = why.mid(at + lead.size());
        if (why.startsWith(u'：'))
            why.remove(0, 1);
        text += u"："_s + why;
    }
    // A cell's line break would start a line of its own: one row stays one line.
    return ControlsShown(text);
}
