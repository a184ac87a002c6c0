#include "storage/files/network_file.h"

#include "engine/hydraulics/ditch_kinds.h"

#include "common/number_text.h"
#include "common/text_codec.h"
#include "engine/network/network_limits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace network_limits;

namespace {

const QString kFormat = u"raindesk-network"_s;

Error FileFault(const QString& where, const QString& what) {
    return Error::Of(ErrorCode::NetworkFileFault, where, {where, what});
}

// Reads the keys of one object; the first fault is kept and the rest of the reading is skipped.
class ObjectReader {
public:
    ObjectReader(const QJsonObject& object, QString where)
        : object_(object), where_(std::move(where)) {}

    // A number not given is none; one given must be finite and within its quantity's range.
    std::optional<double> Number(const QString& key, const QuantityRange& range) {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            Fail(key, u"应为数值"_s);
            return std::nullopt;
        }
        if (!range.Holds(v.toDouble())) {
            Refuse(Error::Of(ErrorCode::NetworkFileNumberOutOfRange, Place(key),
                             {Place(key), FormatG(v.toDouble()), RangeText(range)}));
            return std::nullopt;
        }
        return v.toDouble();
    }
    double Number(const QString& key, const QuantityRange& range, double otherwise) {
        return Number(key, range).value_or(otherwise);
    }
    // A whole number: 1.7 where a count is meant is refused, not cut to 1.
    int Integer(const QString& key, const QuantityRange& range, int otherwise) {
        const std::optional<double> v = Number(key, range);
        if (v && *v != std::floor(*v)) {
            Refuse(Error::Of(ErrorCode::NetworkFileNotAnInteger, Place(key),
                             {Place(key), FormatG(*v)}));
            return otherwise;
        }
        return v ? int(*v) : otherwise;
    }
    // Trimmed; a text holding a line break or another control character is refused, since an
    // id or a name goes into files where it would start a line of its own.
    QString Text(const QString& key, bool required) {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                Fail(key, u"不能为空"_s);
            return {};
        }
        if (!v.isString()) {
            Fail(key, u"应为文字"_s);
            return {};
        }
        const QString text = v.toString().trimmed();
        if (required && text.isEmpty())
            Fail(key, u"不能为空"_s);
        if (const std::optional<QChar> c = FirstControlCharacter(text)) {
            Refuse(Error::Of(ErrorCode::NetworkFileControlCharacter, Place(key),
                             {Place(key), CharacterCode(*c)}));
            return {};
        }
        return text;
    }
    bool Flag(const QString& key, bool otherwise) {
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull())
            return otherwise;
        if (!v.isBool()) {
            Fail(key, u"应为 true 或 false"_s);
            return otherwise;
        }
        return v.toBool();
    }
    void Fail(const QString& key, const QString& what) { Refuse(FileFault(Place(key), what)); }
    void Refuse(const Error& error) {
        if (!fault_)
            fault_ = error;
    }
    const std::optional<Error>& Fault() const { return fault_; }

private:
    QString Place(const QString& key) const { return where_ + u'.' + key; }

    QJsonObject object_;
    QString where_;
    std::optional<Error> fault_;
};

void Put(QJsonObject& object, const QString& key, const std::optional<double>& value) {
    if (value)
        object.insert(key, *value);
}

} // namespace

Result<NetworkFile> ParseNetworkFile(const QByteArray& json) {
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return FileFault(u"第 %1 个字符"_s.arg(parsed.offset), JsonParseErrorText(parsed.error));
    if (!document.isObject())
        return FileFault(u"文件"_s, u"应为一个 JSON 对象"_s);
    const QJsonObject root = document.object();
    if (root.value(u"format"_s).toString() != kFormat)
        return FileFault(u"format"_s, u"不是管网文件（应为 \"%1\"）"_s.arg(kFormat));
    const int version = root.value(u"version"_s).toInt(0);
    if (version < 1 || version > kNetworkFileVersion)
        return FileFault(u"version"_s,
                         u"本程序只能读取第 1～%1 版，文件是第 %2 版"_s.arg(kNetworkFileVersion)
                             .arg(root.value(u"version"_s).toVariant().toString()));

    NetworkFile file;
    NetworkDesignSettings& s = file.network.settings;
    ObjectReader design(root.value(u"design"_s).toObject(), u"design"_s);
    file.province = design.Text(u"province"_s, false);
    file.city = design.Text(u"city"_s, false);
    file.formula = design.Integer(u"formula"_s, kFormulaNumber, 0);
    file.mainFormulaFirst = design.Flag(u"mainFormulaFirst"_s, false);
    s.returnPeriod_y = design.Number(u"returnPeriod_y"_s, kReturnPeriod, s.returnPeriod_y);
    s.t1_min = design.Number(u"t1_min"_s, kT1, s.t1_min);
    s.minCover_m = design.Number(u"minCover_m"_s, kMinCover, s.minCover_m);
    s.minVelocity_ms = design.Number(u"minVelocity_ms"_s, kMinVelocity, s.minVelocity_ms);
    s.maxVelocityMetal_ms =
        design.Number(u"maxVelocityMetal_ms"_s, kMaxVelocity, s.maxVelocityMetal_ms);
    s.maxVelocityOther_ms =
        design.Number(u"maxVelocityOther_ms"_s, kMaxVelocity, s.maxVelocityOther_ms);
    s.minSlopeSmall_permille =
        design.Number(u"minSlopeSmall_permille"_s, kMinSlope, s.minSlopeSmall_permille);
    s.minSlopeSmallPlastic_permille = design.Number(u"minSlopeSmallPlastic_permille"_s, kMinSlope,
                                                    s.minSlopeSmallPlastic_permille);
    s.smallDiameter_mm = design.Number(u"smallDiameter_mm"_s, kSmallDiameter, s.smallDiameter_mm);
    const QString alignment = design.Text(u"alignment"_s, false);
    if (alignment == u"water-surface"_s)
        s.alignment = ManholeAlignment::WaterSurface;
    else if (!alignment.isEmpty() && alignment != u"crown"_s)
        design.Fail(u"alignment"_s,
                    u"应为 \"crown\"（管顶平接）或 \"water-surface\"（水面平接）"_s);
    s.allowSmallerDownstream = design.Flag(u"allowSmallerDownstream"_s, false);
    s.maxDepth_m = design.Number(u"maxDepth_m"_s, kMaxDepth, s.maxDepth_m);
    s.minSlopeDitch_permille =
        design.Number(u"minSlopeDitch_permille"_s, kMinSlope, s.minSlopeDitch_permille);
    s.minVelocityDitch_ms =
        design.Number(u"minVelocityDitch_ms"_s, kMinVelocity, s.minVelocityDitch_ms);
    if (design.Fault())
        return *design.Fault();

    const QJsonArray nodes = root.value(u"nodes"_s).toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        ObjectReader r(nodes[i].toObject(), u"nodes[%1]"_s.arg(i + 1));
        NetworkNode n;
        n.id = r.Text(u"id"_s, true);
        n.ground_m = r.Number(u"ground_m"_s, kGround);
        n.x_m = r.Number(u"x_m"_s, kCoordinate);
        n.y_m = r.Number(u"y_m"_s, kCoordinate);
        n.fixedInvert_m = r.Number(u"fixedInvert_m"_s, kInvert);
        n.outfall = r.Flag(u"outfall"_s, false);
        n.lowestInvert_m = r.Number(u"lowestInvert_m"_s, kInvert);
        if (r.Fault())
            return *r.Fault();
        file.network.nodes << n;
    }
    const QJsonArray pipes = root.value(u"pipes"_s).toArray();
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        ObjectReader r(pipes[i].toObject(), u"pipes[%1]"_s.arg(i + 1));
        NetworkPipe p;
        p.id = r.Text(u"id"_s, true);
        p.from = r.Text(u"from"_s, true);
        p.to = r.Text(u"to"_s, true);
        p.length_m = r.Number(u"length_m"_s, kLength);
        p.area_ha = r.Number(u"area_ha"_s, kArea, 0);
        p.runoff = r.Number(u"runoff"_s, kRunoff, 0);
        p.material = r.Text(u"material"_s, true);
        p.addedFlow_ls = r.Number(u"addedFlow_ls"_s, kAddedFlow, 0);
        p.fixedDiameter_mm = r.Number(u"diameter_mm"_s, kDiameter);
        p.fixedSlope_permille = r.Number(u"slope_permille"_s, kSlope);
        p.ditchWidth_m = r.Number(u"ditchWidth_m"_s, kDitchWidth, 0);
        p.ditchSideSlope = r.Number(u"ditchSideSlope"_s, kDitchSideSlope, 0);
        p.ditchRoughness = r.Number(u"ditchRoughness"_s, kRoughness, 0);
        if (r.Fault())
            return *r.Fault();
        file.network.pipes << p;
    }
    return file;
}

QByteArray NetworkFileJson(const NetworkFile& file) {
    const NetworkDesignSettings& s = file.network.settings;
    QJsonObject design{
        {u"province"_s, file.province},
        {u"city"_s, file.city},
        {u"formula"_s, file.formula},
        {u"returnPeriod_y"_s, s.returnPeriod_y},
        {u"t1_min"_s, s.t1_min},
        {u"minCover_m"_s, s.minCover_m},
        {u"minVelocity_ms"_s, s.minVelocity_ms},
        {u"maxVelocityMetal_ms"_s, s.maxVelocityMetal_ms},
        {u"maxVelocityOther_ms"_s, s.maxVelocityOther_ms},
        {u"minSlopeSmall_permille"_s, s.minSlopeSmall_permille},
        {u"minSlopeSmallPlastic_permille"_s, s.minSlopeSmallPlastic_permille},
        {u"smallDiameter_mm"_s, s.smallDiameter_mm},
        {u"alignment"_s,
         s.alignment == ManholeAlignment::WaterSurface ? u"water-surface"_s : u"crown"_s},
        {u"allowSmallerDownstream"_s, s.allowSmallerDownstream},
        {u"maxDepth_m"_s, s.maxDepth_m},
        {u"minSlopeDitch_permille"_s, s.minSlopeDitch_permille},
        {u"minVelocityDitch_ms"_s, s.minVelocityDitch_ms},
    };
    // Written only where it is set, so that a file made before the key reads and writes alike.
    if (file.mainFormulaFirst)
        design.insert(u"mainFormulaFirst"_s, true);
    QJsonArray nodes;
    for (const NetworkNode& n : file.network.nodes) {
        QJsonObject o{{u"id"_s, n.id}};
        Put(o, u"ground_m"_s, n.ground_m);
        Put(o, u"x_m"_s, n.x_m);
        Put(o, u"y_m"_s, n.y_m);
        Put(o, u"fixedInvert_m"_s, n.fixedInvert_m);
        if (n.outfall)
            o.insert(u"outfall"_s, true);
        Put(o, u"lowestInvert_m"_s, n.lowestInvert_m);
        nodes.append(o);
    }
    QJsonArray pipes;
    for (const NetworkPipe& p : file.network.pipes) {
        QJsonObject o{{u"id"_s, p.id},         {u"from"_s, p.from},
                      {u"to"_s, p.to},         {u"area_ha"_s, p.area_ha},
                      {u"runoff"_s, p.runoff}, {u"material"_s, p.material}};
        Put(o, u"length_m"_s, p.length_m);
        if (p.addedFlow_ls != 0)
            o.insert(u"addedFlow_ls"_s, p.addedFlow_ls);
        Put(o, u"diameter_mm"_s, p.fixedDiameter_mm);
        Put(o, u"slope_permille"_s, p.fixedSlope_permille);
        if (IsDitch(p.material)) {
            o.insert(u"ditchWidth_m"_s, p.ditchWidth_m);
            o.insert(u"ditchSideSlope"_s, p.ditchSideSlope);
            o.insert(u"ditchRoughness"_s, p.ditchRoughness);
        }
        pipes.append(o);
    }
    const QJsonObject root{{u"format"_s, kFormat},
                           {u"version"_s, kNetworkFileVersion},
                           {u"design"_s, design},
                           {u"nodes"_s, nodes},
                           {u"pipes"_s, pipes}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Result<NetworkFile> ReadNetworkFile(const QString& path) {
    // As the data file is read: a FIFO would hang, /dev/zero exhaust the memory.
    QString why;
    const std::optional<QByteArray> bytes = ReadTextFileBytes(path, &why, kLargestDesignFile);
    if (!bytes)
        return Error::Of(ErrorCode::NetworkFileUnreadable, QString(), {path, why});
    Result<NetworkFile> file = ParseNetworkFile(*bytes);
    if (!file) {
        Error named = file.error();
        named.args[0] = path + u"："_s + named.args.value(0);
        return named;
    }
    return file;
}

Status WriteNetworkFile(const QString& path, const NetworkFile& file) {
    QString error;
    if (!WriteFileAtomically(path, NetworkFileJson(file), &error))
        return Error::Of(ErrorCode::NetworkFileUnwritable, QString(), {path, error});
    return Status();
}
