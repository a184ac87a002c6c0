/*
 * Writes and reads the data file of the detailed calculation, a text of "key=value" lines in which
 * each segment is one numbered line of 24 fields split by "|". Saving produces the 1.20 layout.
 * Reading upgrades step by step: a 1.00 text gets the column it lacks and becomes 1.10, a 1.10
 * text is turned from grid columns into 1.20 lines, and a single parser handles the result.
 * SegmentToLine and LineToSegment must keep the same field order, which both take from RealFields
 * and the two text positions. Loading replaces the caller's data only when the whole file parsed.
 */
#include "detail/detail_data_file.h"

#include "common/number_text.h"
#include "common/text_codec.h"
#include "common/decimal_rounding.h"
#include "hydraulics/ditch_kinds.h"

#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString kFileMark = u"室外详细计算文件"_s;
// Must contain both kFileMark and kVersion120, since the reader recognises a file by searching its
// first line for them.
const QString kHeader = u"室外详细计算文件，版本号1.20，Tessaly"_s;
const QString kVersion100 = u"版本号1.00"_s;
const QString kVersion110 = u"版本号1.10"_s;
const QString kVersion120 = u"版本号1.20"_s;
// 22 numbers and 2 texts.
constexpr int kFieldCount = 24;
// Grid columns 1 to 19, one per line, from the third line of a 1.10 file.
constexpr int kFirstColumnLine = 2;
constexpr int kColumnLines = 19;
// Where the 1.10 layout holds the 附加流量 column (grid column 11).
constexpr int kAddedFlowLine = kFirstColumnLine + 10;

QString Quote(const QString& text) {
    // Quotes matter to SplitFields only at the start of a field, so a quote further in needs no
    // treatment unless a separator forces quoting. a|b becomes "a|b", and a text of a quote
    // followed by x becomes """x".
    if (!text.contains(u'|') && !text.startsWith(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Splits at every separator outside double quotes; a field that starts with a quote runs to the
// closing quote, a doubled quote inside standing for one.
QStringList SplitFields(const QString& text, QChar separator) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        QString field;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        }
        // Also picks up what follows a closing quote, so "a"b reads as ab. A quote that is never
        // closed runs to the end of the text.
        while (i < n && text[i] != separator)
            field += text[i++];
        // Added even when empty, so the result has at least one field, including for an empty
        // text.
        fields << field;
        if (i >= n)
            break;
        ++i; // past the separator; a trailing one leaves an empty last field
    }
    return fields;
}

// The doubles of a record in file order, the two texts left out.
std::array<double TDetailCalcData::*, 22> RealFields() {
    using D = TDetailCalcData;
    // The order here is the file format. Moving an entry would make existing files load into the
    // wrong members.
    return {&D::D_管段长度_m,   &D::D_本段汇水面积_ha, &D::D_转输汇水面积_ha, &D::D_重现期_y,
            &D::D_汇流时间_min, &D::D_管内时间_min,    &D::D_暴雨强度_lsha,   &D::D_径流系数,
            &D::D_平均径流系数, &D::D_单位流量lsha,    &D::D_附加流量_ls,     &D::D_设计流量_ls,
            &D::D_粗糙系数,     &D::D_沟底宽_m,        &D::D_沟深度_m,        &D::D_沟边坡系数,
            &D::D_管径mm,       &D::D_内径mm,          &D::D_坡度千分之,      &D::D_流速_ms,
            &D::D_排水能力_ls,  &D::D_管道坡降_m};
}

// Field positions (0-based) of the two texts.
constexpr int kMaterialField = 12;
// The numbers close up around the texts: field 13 is the real at index 12, and field 18 the one at
// index 16.
constexpr int kPrefixField = 17;

// The file's lines as parallel lists, key i belonging to value i.
struct KeyLines {
    QStringList keys;
    QStringList values;

    // The first match wins when a key is repeated. Case is ignored, but keys are compared
    // untrimmed, so a space before the "=" makes a key unfindable.
    std::optional<QString> Find(const QString& key) const {
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (keys[i].compare(key, Qt::CaseInsensitive) == 0)
                return values[i];
        return std::nullopt;
    }
};

QString Missing(const QString& key) {
    return u"数据文件缺少“"_s + key + u"”一项"_s;
}

// Accepts true and false in any case, or a number where anything but 0 is true, so the -1 written
// by DetailFileText reads as true. Other text gives nullopt, which the caller reports.
std::optional<bool> ReadBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> v = ParseNumber(t))
        return *v != 0;
    return std::nullopt;
}

// An edit text as the main window shows a loaded value: rounded when it is a number, else as
// written, for the window's own check to refuse.
QString EditText(const QString& text, int decimals) {
    const std::optional<double> v = ParseNumber(text);
    return v ? FormatDecimals(decimals, *v) : text;
}

// Fills `out` as it goes and may leave it half filled on an error, so the caller passes a scratch
// object.
std::optional<QString> ParseVersion120(const QStringList& lines, DetailFile& out) {
    KeyLines keyLines;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splits at the first "=" only, so a value may itself contain one. Lines without any are
        // skipped.
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq < 0)
            continue;
        keyLines.keys << lines[i].left(eq);
        keyLines.values << lines[i].mid(eq + 1);
    }
    // Copies a key's value into `target`, or returns the message for a missing key and leaves
    // `target` alone.
    const auto value = [&](const QString& key, QString& target) -> std::optional<QString> {
        const std::optional<QString> v = keyLines.Find(key);
        if (!v)
            return Missing(key);
        target = *v;
        return std::nullopt;
    };

    DetailFileSettings& s = out.settings;
    QString byInner, count;
    for (const auto& [key, target] : {std::pair{u"省"_s, &s.province},
                                      {u"市"_s, &s.city},
                                      {u"重现期"_s, &s.repeatYearText},
                                      {u"地面集水时间t1"_s, &s.t1Text},
                                      {u"默认管道材质"_s, &s.defaultMaterial},
                                      {u"按内径计算"_s, &byInner},
                                      {u"默认坡度"_s, &s.defaultSlopeText},
                                      {u"管段数"_s, &count}})
        if (auto error = value(key, *target))
            return error;
    s.repeatYearText = EditText(s.repeatYearText, 2);
    s.t1Text = EditText(s.t1Text, 2);
    s.defaultSlopeText = EditText(s.defaultSlopeText, 3);
    const std::optional<bool> inner = ReadBoolean(byInner);
    if (!inner)
        return u"“按内径计算”的值“"_s + byInner + u"”有误"_s;
    s.byInner = *inner;

    bool ok = false;
    const int n = count.trimmed().toInt(&ok);
    if (!ok || n < 0)
        return u"“管段数”的值“"_s + count + u"”有误"_s;
    // Segments are looked up by number, so their order in the file doesn't matter. A gap in the
    // numbering is an error, while numbers above the stated count are ignored.
    for (int k = 1; k <= n; ++k) {
        QString line;
        if (auto error = value(QString::number(k), line))
            return error;
        TDetailCalcData record;
        if (auto error = LineToSegment(record, line))
            return u"管段"_s + QString::number(k) + u"："_s + *error;
        out.segments.Append(record);
    }
    return std::nullopt;
}

// The number text of a grid cell of an old file: the grid left a zero blank.
QString CellNumber(const QString& cell) {
    return cell.trimmed().isEmpty() ? u"0"_s : cell.trimmed();
}

// Rebuilds a 1.10 text, whose lines hold the grid columns, as a 1.20 text.
std::optional<QString> ConvertVersion110(const QStringList& lines, QStringList& converted) {
    // Needs 21 lines: 2 ahead of the columns and 19 columns. Further lines are ignored.
    if (lines.size() < kFirstColumnLine + kColumnLines)
        return u"数据文件不完整：应有"_s + QString::number(kFirstColumnLine + kColumnLines) +
               u"行，只有"_s + QString::number(lines.size()) + u"行"_s;
    QList<QStringList> L;
    for (int c = 0; c < kColumnLines; ++c)
        L << SplitFields(lines[kFirstColumnLine + c], u',');
    // Field 0 of each line is the column's heading, so the first line sets the segment count.
    // "x,1,2" has three fields and means two segments.
    const int n = int(L[0].size()) - 1;
    // A shorter line is refused because the loops below index fields 1 to n of every column.
    // Longer lines are accepted and the surplus ignored.
    for (int c = 0; c < kColumnLines; ++c)
        if (L[c].size() < n + 1)
            return u"数据文件第"_s + QString::number(kFirstColumnLine + c + 1) + u"行应有"_s +
                   QString::number(n) + u"个管段的数据，只有"_s + QString::number(L[c].size() - 1) +
                   u"个"_s;
    // The old layout has no settings of its own here, so they are taken from segment 1, or left
    // blank when there are no segments.
    const auto first = [&](int c) { return n > 0 ? L[c][1] : QString(); };

    // The keys must match those ParseVersion120 looks up, as it stops at the first one missing.
    // Province, city and default material are written blank.
    converted = {kHeader,
                 u"省="_s,
                 u"市="_s,
                 u"重现期="_s + first(3),
                 u"地面集水时间t1="_s + first(4),
                 u"默认管道材质="_s,
                 u"按内径计算=-1"_s,
                 u"默认坡度="_s + first(15),
                 u"管段数="_s + QString::number(n)};
    for (int k = 1; k <= n; ++k) {
        QStringList f;
        // L counts from 0 and grid columns from 1, so L[12] is grid column 13. These first 12 go
        // over unchanged; either branch below adds 8 fields and the closing loop 4, which makes
        // the 24 a record needs.
        for (int c = 0; c < 12; ++c)
            f << CellNumber(L[c][k]);
        const QString c13 = L[12][k];
        const QString c14 = L[13][k];
        const QString c15 = L[14][k];
        // A ditch packs several values into its texts: the material stands before " n=", the
        // roughness after "n=", and a trapezoid's side slope after "m=". The pipe fields are
        // filled with an empty prefix and zeros.
        if (IsDitch(c13)) {
            f << Quote(ExtractBetween(c13, QString(), u" n="_s));
            f << CellNumber(ExtractBetween(c13, u"n="_s, u" "_s));
            f << CellNumber(c14);
            // The depth is what follows the "×" in this cell. A blank cell stands for 0.
            f << (c15.trimmed().isEmpty() ? u"0"_s : CellNumber(ExtractBetween(c15, u"×"_s, {})));
            f << (IsTrapezoidDitch(c13) ? CellNumber(ExtractBetween(c13, u"m="_s, u" "_s))
                                        : u"0"_s);
            f << QString() << u"0"_s << u"0"_s;
        } else {
            // A pipe's size text is split into prefix and nominal size, and the four ditch fields
            // become 0. The inner diameter comes from the next column.
            const std::optional<PipeSizeText> size = ParsePipeSizeText(c14);
            if (!size)
                return u"管段"_s + QString::number(k) + u"的管径“"_s + c14 + u"”有误"_s;
            f << Quote(c13) << u"0"_s << u"0"_s << u"0"_s << u"0"_s << Quote(size->prefix)
              << FormatG(size->nominal_mm) << CellNumber(c15);
        }
        for (int c = 15; c < kColumnLines; ++c)
            f << CellNumber(L[c][k]);
        converted << QString::number(k) + u'=' + f.join(u'|');
    }
    return std::nullopt;
}

} // namespace

// `r` advances only on numeric fields, so it trails `i` by one after the material and by two after
// the prefix.
QString SegmentToLine(const TDetailCalcData& record) {
    QStringList fields;
    const auto reals = RealFields();
    for (size_t i = 0, r = 0; i < kFieldCount; ++i) {
        if (i == kMaterialField)
            fields << Quote(record.D_管道材质);
        else if (i == kPrefixField)
            fields << Quote(record.D_管径前缀);
        else
            fields << FormatG(record.*reals[r++]);
    }
    return fields.join(u'|');
}

std::optional<QString> LineToSegment(TDetailCalcData& record, const QString& line) {
    const QStringList fields = SplitFields(line, u'|');
    // Fields beyond the 24th are tolerated and dropped.
    if (fields.size() < kFieldCount)
        return u"应有"_s + QString::number(kFieldCount) + u"项数据，只有"_s +
               QString::number(fields.size()) + u"项"_s;
    // Parsed into a local record so that `record` is unchanged when a field turns out not to be a
    // number.
    TDetailCalcData d;
    const auto reals = RealFields();
    for (int i = 0, r = 0; i < kFieldCount; ++i) {
        if (i == kMaterialField) {
            d.D_管道材质 = fields[i];
        } else if (i == kPrefixField) {
            d.D_管径前缀 = fields[i];
        } else {
            const std::optional<double> v = ParseNumber(fields[i]);
            if (!v)
                return u"第"_s + QString::number(i + 1) + u"项“"_s + fields[i] + u"”不是数字"_s;
            d.*reals[size_t(r++)] = *v;
        }
    }
    record = d;
    return std::nullopt;
}

// Each key has to be spelled as in ParseVersion120. Segments are numbered from 1, although the
// list counts from 0.
QString DetailFileText(const DetailFile& file) {
    const DetailFileSettings& s = file.settings;
    QStringList lines = {kHeader,
                         u"省="_s + s.province,
                         u"市="_s + s.city,
                         u"重现期="_s + s.repeatYearText,
                         u"地面集水时间t1="_s + s.t1Text,
                         u"默认管道材质="_s + s.defaultMaterial,
                         u"按内径计算="_s + (s.byInner ? u"-1"_s : u"0"_s),
                         u"默认坡度="_s + s.defaultSlopeText,
                         u"管段数="_s + QString::number(file.segments.size())};
    for (int k = 0; k < file.segments.size(); ++k)
        lines << QString::number(k + 1) + u'=' + SegmentToLine(file.segments[k]);
    return JoinLinesCrLf(lines);
}

std::optional<QString> SaveDetailedData(const QString& path, const DetailFile& file) {
    QString error;
    if (!WriteFileAtomically(path, EncodeText(DetailFileText(file), TextEncoding::Gbk), &error))
        return u"保存数据文件不成功："_s + error;
    return std::nullopt;
}

// Each upgrade rewrites `lines` so that the next version test matches it, which is why these are
// consecutive ifs in ascending order and not alternatives.
std::optional<QString> ReadDetailedData(const QByteArray& bytes, DetailFile& into) {
    QStringList lines = SplitLines(DecodeText(bytes).text);
    if (lines.isEmpty() || !lines[0].contains(kFileMark))
        return u"该文件不是室外详细计算数据文件！！"_s;

    if (lines[0].contains(kVersion100, Qt::CaseInsensitive)) {
        // insert() below needs at least the 12 lines that come before the new one.
        if (lines.size() <= kAddedFlowLine)
            return u"数据文件不完整：只有"_s + QString::number(lines.size()) + u"行"_s;
        const int items = int(SplitFields(lines[kFirstColumnLine], u',').size());
        // Adds the missing column with a heading and one zero per segment. If the first column has
        // 3 items, the line is the heading followed by ",0,0".
        lines.insert(kAddedFlowLine, u"附加流量L/s"_s + u",0"_s.repeated(std::max(0, items - 1)));
        lines[0].replace(kVersion100, kVersion110, Qt::CaseInsensitive);
    }
    if (lines[0].contains(kVersion110)) {
        QStringList converted;
        if (auto error = ConvertVersion110(lines, converted))
            return error;
        lines = converted;
    }
    if (!lines[0].contains(kVersion120))
        return u"不认识这个版本的室外详细计算数据文件：“"_s + lines[0] + u"”"_s;

    // A separate object, moved into `into` at the end, so a file that fails halfway leaves the
    // current data as it was.
    DetailFile file;
    if (auto error = ParseVersion120(lines, file))
        return error;
    into = std::move(file);
    return std::nullopt;
}

std::optional<QString> LoadDetailedData(const QString& path, DetailFile& into) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return u"打开数据文件不成功："_s + f.errorString();
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got even after an error, so the state is checked before a
    // truncated text can be parsed.
    if (f.error() != QFileDevice::NoError)
        return u"读取数据文件不成功："_s + f.errorString();
    return ReadDetailedData(bytes, into);
}
