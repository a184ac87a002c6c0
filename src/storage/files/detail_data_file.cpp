#include "storage/files/detail_data_file.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/text_codec.h"
#include "engine/detail/segment_limits.h"
#include "engine/hydraulics/ditch_kinds.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <deque>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kFileMark = u"室外详细计算文件"_s;
const QString kHeader = u"室外详细计算文件，版本号1.20，Tessaly"_s;
const QString kVersion100 = u"版本号1.00"_s;
const QString kVersion110 = u"版本号1.10"_s;
const QString kVersion120 = u"版本号1.20"_s;
constexpr int kFieldCount = 24;
// Grid columns 1 to 19, one per line, from the third line of a 1.10 file.
constexpr int kFirstColumnLine = 2;
constexpr int kColumnLines = 19;
// Where the 1.10 layout holds the 附加流量 column (grid column 11).
constexpr int kAddedFlowLine = kFirstColumnLine + 10;

QString Quote(const QString& text) {
    if (!text.contains(u'|') && !text.startsWith(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Hands each field to visit, split at every separator outside double quotes: a field that starts
// with a quote runs to the closing quote, a doubled quote inside standing for one. A plain field
// is handed over as a view into the text, so that a line of numbers is read without copying.
template <typename Visit> void ForEachField(QStringView text, QChar separator, Visit&& visit) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    QString quoted;
    while (true) {
        const bool isQuoted = i < n && text[i] == u'"';
        if (isQuoted) {
            quoted.clear();
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        quoted += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += text[i++];
            }
        }
        qsizetype end = text.indexOf(separator, i);
        if (end < 0)
            end = n;
        if (isQuoted) {
            quoted += text.sliced(i, end - i);
            visit(QStringView(quoted));
        } else {
            visit(text.sliced(i, end - i));
        }
        i = end;
        if (i >= n)
            break;
        ++i; // past the separator; a trailing one leaves an empty last field
    }
}

QStringList SplitFields(const QString& text, QChar separator) {
    QStringList fields;
    ForEachField(text, separator, [&fields](QStringView field) { fields << field.toString(); });
    return fields;
}

// The doubles of a record in file order, the two texts left out.
std::array<double TDetailCalcData::*, 22> RealFields() {
    using D = TDetailCalcData;
    return {&D::D_管段长度_m,   &D::D_本段汇水面积_ha, &D::D_转输汇水面积_ha, &D::D_重现期_y,
            &D::D_汇流时间_min, &D::D_管内时间_min,    &D::D_暴雨强度_lsha,   &D::D_径流系数,
            &D::D_平均径流系数, &D::D_单位流量lsha,    &D::D_附加流量_ls,     &D::D_设计流量_ls,
            &D::D_粗糙系数,     &D::D_沟底宽_m,        &D::D_沟深度_m,        &D::D_沟边坡系数,
            &D::D_管径mm,       &D::D_内径mm,          &D::D_坡度千分之,      &D::D_流速_ms,
            &D::D_排水能力_ls,  &D::D_管道坡降_m};
}

// Field positions (0-based) of the two texts.
constexpr int kMaterialField = 12;
constexpr int kPrefixField = 17;

bool HasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Control characters of a quoted text written out ("<U+0000>"), so that a message stays whole
// and shows what is in the file.
QString Shown(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += u"<U+"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') +
                     u'>';
        else
            shown += c;
    }
    return shown;
}

// The lines of a text, each a view into it, split as SplitLines splits it: at CR, LF or CR LF, a
// final line break starting no other line. Views, so that a file of many segments is not copied
// line by line.
QList<QStringView> LineViews(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start));
    return lines;
}

bool IsCaseFolded(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.toCaseFolded() == c; });
}

// The "key=value" lines of a 1.20 file: the first line of a key counts, keys compared without
// regard to case. Looked up by hash, so that a file of many segments loads in linear time; the
// keys are views into the lines where folding leaves them as they are (the segments' numbers).
class KeyLines {
public:
    explicit KeyLines(const QList<QStringView>& lines) {
        index_.reserve(lines.size());
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype eq = lines[i].indexOf(u'=');
            if (eq < 0)
                continue;
            QStringView key = lines[i].first(eq);
            if (!IsCaseFolded(key)) {
                folded_.push_back(key.toString().toCaseFolded());
                key = folded_.back();
            }
            if (!index_.contains(key))
                index_.insert(key, lines[i].sliced(eq + 1));
        }
    }
    std::optional<QStringView> Find(const QString& key) const {
        const QString folded = key.toCaseFolded();
        const auto it = index_.constFind(QStringView(folded));
        if (it == index_.cend())
            return std::nullopt;
        return *it;
    }

private:
    std::deque<QString> folded_;            // keys that folding changed; a deque never moves them
    QHash<QStringView, QStringView> index_; // folded key -> value
};

QString Missing(const QString& key) {
    return u"数据文件缺少“"_s + key + u"”一项"_s;
}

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

std::optional<QString> SegmentOfLine(TDetailCalcData& record, QStringView line);

std::optional<QString> ParseVersion120(const QList<QStringView>& lines, DetailFile& out) {
    const KeyLines keyLines(lines);
    const auto value = [&](const QString& key, QString& target) -> std::optional<QString> {
        const std::optional<QStringView> v = keyLines.Find(key);
        if (!v)
            return Missing(key);
        target = v->toString();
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
    if (HasControlCharacter(s.defaultMaterial))
        return u"“默认管道材质”的值“"_s + Shown(s.defaultMaterial) +
               u"”含有换行符或控制字符，管材名称中不能有这些字符"_s;
    // Checked as the segments' numbers are: a text the window would only refuse at the next
    // calculation would otherwise be saved back as it came. Empty is what an old file without
    // segments gives; the window then keeps its own text.
    for (const auto& [key, text] : {std::pair{u"重现期"_s, &s.repeatYearText},
                                    {u"地面集水时间t1"_s, &s.t1Text},
                                    {u"默认坡度"_s, &s.defaultSlopeText}})
        if (!text->trimmed().isEmpty() && !ParseNumber(*text))
            return u"“"_s + key + u"”的值“"_s + Shown(*text) + u"”不是数字"_s;
    // In the ranges the window's fields take, so that 1e308 is named here rather than at the
    // calculation.
    for (const auto& [key, text, range] :
         {std::tuple{u"重现期"_s, &s.repeatYearText, segment_limits::kReturnPeriod},
          {u"地面集水时间t1"_s, &s.t1Text, segment_limits::kT1},
          {u"默认坡度"_s, &s.defaultSlopeText, segment_limits::kSegmentSlope}})
        if (const std::optional<double> v = ParseNumber(*text); v && !range.Holds(*v))
            return u"“"_s + key + u"”的值“"_s + Shown(text->trimmed()) + u"”"_s + RangeText(range);
    s.repeatYearText = EditText(s.repeatYearText, 2);
    s.t1Text = EditText(s.t1Text, 2);
    s.defaultSlopeText = EditText(s.defaultSlopeText, 3);
    const std::optional<bool> inner = ReadBoolean(byInner);
    if (!inner)
        return u"“按内径计算”的值“"_s + Shown(byInner) + u"”有误"_s;
    s.byInner = *inner;

    bool ok = false;
    const int n = count.trimmed().toInt(&ok);
    if (!ok || n < 0)
        return u"“管段数”的值“"_s + Shown(count) + u"”有误"_s;
    // Room for every segment the file announces, within what its lines can hold.
    out.segments.Reserve(int(std::min<qsizetype>(n, lines.size())));
    for (int k = 1; k <= n; ++k) {
        const QString key = QString::number(k);
        const std::optional<QStringView> line = keyLines.Find(key);
        if (!line)
            return Missing(key);
        TDetailCalcData record;
        if (auto error = SegmentOfLine(record, *line))
            return u"管段"_s + key + u"："_s + *error;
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
    if (lines.size() < kFirstColumnLine + kColumnLines)
        return u"数据文件不完整：应有"_s + QString::number(kFirstColumnLine + kColumnLines) +
               u"行，只有"_s + QString::number(lines.size()) + u"行"_s;
    QList<QStringList> L;
    for (int c = 0; c < kColumnLines; ++c)
        L << SplitFields(lines[kFirstColumnLine + c], u',');
    const int n = int(L[0].size()) - 1;
    for (int c = 0; c < kColumnLines; ++c)
        if (L[c].size() < n + 1)
            return u"数据文件第"_s + QString::number(kFirstColumnLine + c + 1) + u"行应有"_s +
                   QString::number(n) + u"个管段的数据，只有"_s + QString::number(L[c].size() - 1) +
                   u"个"_s;
    const auto first = [&](int c) { return n > 0 ? L[c][1] : QString(); };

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
        for (int c = 0; c < 12; ++c)
            f << CellNumber(L[c][k]);
        const QString c13 = L[12][k];
        const QString c14 = L[13][k];
        const QString c15 = L[14][k];
        if (IsDitch(c13)) {
            f << Quote(ExtractBetween(c13, QString(), u" n="_s));
            f << CellNumber(ExtractBetween(c13, u"n="_s, u" "_s));
            f << CellNumber(c14);
            f << (c15.trimmed().isEmpty() ? u"0"_s : CellNumber(ExtractBetween(c15, u"×"_s, {})));
            f << (IsTrapezoidDitch(c13) ? CellNumber(ExtractBetween(c13, u"m="_s, u" "_s))
                                        : u"0"_s);
            f << QString() << u"0"_s << u"0"_s;
        } else {
            const std::optional<PipeSizeText> size = ParsePipeSizeText(c14);
            if (!size)
                return u"管段"_s + QString::number(k) + u"的管径“"_s + Shown(c14) + u"”有误"_s;
            f << Quote(c13) << u"0"_s << u"0"_s << u"0"_s << u"0"_s << Quote(size->prefix)
              << FormatG(size->nominal_mm) << CellNumber(c15);
        }
        for (int c = 15; c < kColumnLines; ++c)
            f << CellNumber(L[c][k]);
        converted << QString::number(k) + u'=' + f.join(u'|');
    }
    return std::nullopt;
}

std::optional<QString> SegmentOfLine(TDetailCalcData& record, QStringView line) {
    TDetailCalcData d;
    const auto reals = RealFields();
    int count = 0;
    std::optional<QString> error;
    QStringView lengthText, areaText;
    ForEachField(line, u'|', [&](QStringView field) {
        const int i = count++;
        if (error || i >= kFieldCount)
            return;
        if (i == kMaterialField) {
            d.D_管道材质 = field.toString();
        } else if (i == kPrefixField) {
            d.D_管径前缀 = field.toString();
        } else if (const std::optional<double> v = ParseNumber(field)) {
            const size_t r = size_t(i - (i > kMaterialField) - (i > kPrefixField));
            d.*reals[r] = *v;
            if (i == 0)
                lengthText = field;
            if (i == 1)
                areaText = field;
        } else {
            error = u"第"_s + QString::number(i + 1) + u"项“"_s + Shown(field.toString()) +
                    u"”不是数字"_s;
        }
    });
    if (count < kFieldCount)
        return u"应有"_s + QString::number(kFieldCount) + u"项数据，只有"_s +
               QString::number(count) + u"项"_s;
    if (error)
        return error;
    // A tab or line break in a name no pipe file can hold would reach the calculation as a
    // material found nowhere, and the table as a broken cell.
    if (HasControlCharacter(d.D_管道材质))
        return u"管道材质“"_s + Shown(d.D_管道材质) +
               u"”含有换行符或控制字符，管材名称中不能有这些字符"_s;
    // A negative length or area would make the concentration time fall downstream.
    if (d.D_管段长度_m < 0)
        return u"管段长度“"_s + lengthText.toString() + u"”为负数，应不小于0"_s;
    if (d.D_本段汇水面积_ha < 0)
        return u"本段汇水面积“"_s + areaText.toString() + u"”为负数，应不小于0"_s;
    // Every other number within what the network takes for the same quantity: a length of 1e308
    // or an added flow of -200 would otherwise reach the calculation and the grid.
    if (const std::optional<SegmentNumberFault> fault = FindSegmentNumberFault(d))
        return fault->field + u"“"_s + FormatG(fault->value) + u"”"_s + fault->accepted;
    record = d;
    return std::nullopt;
}

} // namespace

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
    return SegmentOfLine(record, line);
}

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

std::optional<QString> ReadDetailedData(const QByteArray& bytes, DetailFile& into) {
    const QString text = DecodeText(bytes).text;
    QList<QStringView> lines = LineViews(text);
    if (lines.isEmpty() || !lines[0].contains(kFileMark))
        return u"该文件不是室外详细计算数据文件！！"_s;

    // An old file is rebuilt as the text of the current version, and read as that.
    QStringList old;
    if (lines[0].contains(kVersion100, Qt::CaseInsensitive)) {
        for (const QStringView line : lines)
            old.append(line.toString());
        if (old.size() <= kAddedFlowLine)
            return u"数据文件不完整：只有"_s + QString::number(old.size()) + u"行"_s;
        const int items = int(SplitFields(old[kFirstColumnLine], u',').size());
        old.insert(kAddedFlowLine, u"附加流量L/s"_s + u",0"_s.repeated(std::max(0, items - 1)));
        old[0].replace(kVersion100, kVersion110, Qt::CaseInsensitive);
    } else if (lines[0].contains(kVersion110)) {
        for (const QStringView line : lines)
            old.append(line.toString());
    }
    QStringList converted;
    if (!old.isEmpty()) {
        if (auto error = ConvertVersion110(old, converted))
            return error;
        lines.clear();
        for (const QString& line : std::as_const(converted))
            lines.append(line);
    }
    if (!lines[0].contains(kVersion120))
        return u"不认识这个版本的室外详细计算数据文件：“"_s + Shown(lines[0].toString()) + u"”"_s;

    DetailFile file;
    if (auto error = ParseVersion120(lines, file))
        return error;
    into = std::move(file);
    return std::nullopt;
}

std::optional<QString> LoadDetailedData(const QString& path, DetailFile& into) {
    QString error;
    const std::optional<QByteArray> bytes = ReadTextFileBytes(path, &error, kLargestDesignFile);
    if (!bytes)
        return u"打开数据文件不成功："_s + error;
    return ReadDetailedData(*bytes, into);
}
