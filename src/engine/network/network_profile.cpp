#include "engine/network/network_profile.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "engine/network/network_table.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

double ProfileManhole::Bottom_m() const {
    if (invertIn_m && invertOut_m)
        return std::min(*invertIn_m, *invertOut_m);
    return invertIn_m ? *invertIn_m : invertOut_m.value_or(ground_m);
}

Result<NetworkProfile> ProfileFrom(const Network& network, const NetworkDesign& design,
                                   const QString& nodeId) {
    QHash<QString, int> nodeIndex;
    for (int i = 0; i < network.nodes.size(); ++i)
        nodeIndex.insert(network.nodes[i].id, i);
    QHash<QString, int> outlet;
    for (int i = network.pipes.size() - 1; i >= 0; --i)
        outlet.insert(network.pipes[i].from, i);
    QHash<int, const DesignedPipe*> designed;
    for (const DesignedPipe& p : design.pipes)
        designed.insert(p.pipe, &p);

    const auto start = nodeIndex.constFind(nodeId);
    if (start == nodeIndex.cend())
        return Error::Of(ErrorCode::NetworkProfileNodeMissing, nodeId, {nodeId});
    const NetworkNode& first = network.nodes[*start];
    if (first.outfall || !outlet.contains(nodeId))
        return Error::Of(ErrorCode::NetworkProfileNoOutlet, nodeId,
                         {first.outfall ? u"出水口"_s : u"检查井"_s, nodeId});

    NetworkProfile profile;
    ProfileManhole head;
    head.id = nodeId;
    head.ground_m = first.ground_m.value_or(0);
    profile.manholes << head;
    QSet<QString> visited{nodeId};
    QString at = nodeId;
    double station_m = 0;
    for (;;) {
        const NetworkNode& node = network.nodes[nodeIndex.value(at)];
        if (node.outfall) {
            profile.manholes.last().outfall = true;
            break;
        }
        const auto out = outlet.constFind(at);
        if (out == outlet.cend())
            return Error::Of(ErrorCode::NetworkProfileNoOutlet, at, {u"检查井"_s, at});
        const NetworkPipe& pipe = network.pipes[*out];
        const DesignedPipe* d = designed.value(*out);
        if (!d)
            return Error::Of(ErrorCode::NetworkProfileNotDesigned, pipe.id, {pipe.id});
        if (!nodeIndex.contains(pipe.to))
            return Error::Of(ErrorCode::NetworkProfileNodeMissing, pipe.to, {pipe.to});
        if (visited.contains(pipe.to)) {
            QStringList ids;
            for (const ProfilePipe& p : std::as_const(profile.pipes))
                ids << p.id;
            return Error::Of(ErrorCode::NetworkLoop, QString(), {(ids << pipe.id).join(u"、"_s)});
        }
        visited.insert(pipe.to);

        ProfilePipe p;
        p.id = pipe.id;
        p.size = DesignedSizeText(*d);
        p.slope_permille = d->slope_permille;
        p.length_m = d->length_m;
        p.invertUp_m = d->invertUp_m;
        p.invertDown_m = d->invertDown_m;
        p.crownUp_m = d->crownUp_m;
        p.crownDown_m = d->crownDown_m;
        p.flags = d->flags;
        profile.pipes << p;
        // The design's ground is the node's; taken from the design so that the drawing and the
        // hydraulic table never disagree.
        profile.manholes.last().ground_m = d->groundUp_m;
        profile.manholes.last().invertOut_m = d->invertUp_m;
        station_m += d->length_m;
        ProfileManhole next;
        next.id = pipe.to;
        next.station_m = station_m;
        next.ground_m = d->groundDown_m;
        next.invertIn_m = d->invertDown_m;
        profile.manholes << next;
        at = pipe.to;
    }
    return profile;
}

QString ProfileLayerName(ProfileLayer layer) {
    switch (layer) {
    case ProfileLayer::Ground:
        return u"地面线"_s;
    case ProfileLayer::Crown:
        return u"管顶线"_s;
    case ProfileLayer::Invert:
        return u"管底线"_s;
    case ProfileLayer::Manhole:
        return u"检查井"_s;
    case ProfileLayer::Ruler:
        return u"标尺"_s;
    case ProfileLayer::Band:
        return u"数据栏"_s;
    case ProfileLayer::Text:
        return u"文字"_s;
    }
    return QString();
}

double ProfileTextWidth(const QString& text, double height_mm) {
    double ems = 0;
    for (const QChar c : text)
        ems += c.unicode() >= 0x2000 ? 1.0 : 0.7;
    return ems * height_mm;
}

namespace {

// Label centres as close to their stations as they can be while each keeps its gap to the next:
// the least-squares placement, found by pooling adjacent labels that push each other (shifted by
// the running gaps, the wanted positions must only be non-decreasing).
QList<double> SpreadLabels(const QList<double>& wanted, const QList<double>& gapAfter) {
    const qsizetype n = wanted.size();
    QList<double> shift(n, 0.0);
    for (qsizetype i = 1; i < n; ++i)
        shift[i] = shift[i - 1] + gapAfter[i - 1];
    struct Pool {
        double sum;
        int count;
        double Mean() const { return sum / count; }
    };
    QList<Pool> pools;
    for (qsizetype i = 0; i < n; ++i) {
        pools << Pool{wanted[i] - shift[i], 1};
        while (pools.size() > 1 && pools[pools.size() - 2].Mean() > pools.last().Mean()) {
            const Pool last = pools.takeLast();
            pools.last().sum += last.sum;
            pools.last().count += last.count;
        }
    }
    QList<double> placed;
    placed.reserve(n);
    for (const Pool& pool : std::as_const(pools))
        for (int k = 0; k < pool.count; ++k)
            placed << pool.Mean() + shift[placed.size()];
    return placed;
}

// The tick of the vertical ruler: the smallest of 1, 2, 5 × 10ⁿ m at least minimum_mm apart.
double RulerStep(double mmPerMetre, double minimum_mm) {
    for (double decade = 0.01;; decade *= 10)
        for (const double k : {1.0, 2.0, 5.0})
            if (k * decade * mmPerMetre >= minimum_mm - 1e-9)
                return k * decade;
}

bool Positive(double x) {
    return std::isfinite(x) && x > 0;
}

// A size or level for a message: rounded where it is a number at all.
QString Shown(int decimals, double x) {
    return std::isfinite(x) ? FormatG(RoundDecimals(decimals, x)) : FormatG(x);
}

// A level as the band prints it; one beyond any ground in the %g form, not in hundreds of digits.
QString LevelText(double level_m) {
    return std::isfinite(level_m) && std::abs(level_m) < 1e9 ? FormatDecimals(3, level_m)
                                                             : FormatG(level_m);
}

Error SettingRefused(const QString& what, double value, const QString& why) {
    return Error::Of(ErrorCode::ProfileSettingInvalid, what, {what, FormatG(value), why});
}

} // namespace

Result<ProfileDrawing> LayOutProfile(const NetworkProfile& profile,
                                     const ProfileSettings& settings) {
    if (!Positive(settings.horizontalScale))
        return SettingRefused(u"横向比例"_s, settings.horizontalScale, u"应为正数"_s);
    if (!Positive(settings.verticalScale))
        return SettingRefused(u"竖向比例"_s, settings.verticalScale, u"应为正数"_s);
    if (!Positive(settings.textHeight_mm))
        return SettingRefused(u"字高"_s, settings.textHeight_mm, u"应为正数"_s);
    if (settings.textHeight_mm < 1 || settings.textHeight_mm > 20)
        return SettingRefused(u"字高"_s, settings.textHeight_mm, u"应在 1～20 mm 之间"_s);
    if (profile.manholes.size() < 2 || profile.pipes.size() != profile.manholes.size() - 1)
        return Error::Of(ErrorCode::NetworkEmpty);
    // Refused before anything is laid out: the drawing of a long path is as long as the path.
    if (profile.pipes.size() > kMostProfilePipes)
        return Error::Of(ErrorCode::ProfileTooManyPipes, profile.manholes.first().id,
                         {profile.manholes.first().id, QString::number(profile.pipes.size()),
                          QString::number(kMostProfilePipes)});
    const double pathWidth_mm = profile.Length_m() * 1000 / settings.horizontalScale;
    if (!(pathWidth_mm <= kLongestProfile_mm))
        return Error::Of(ErrorCode::ProfileTooLong, profile.manholes.first().id,
                         {profile.manholes.first().id, profile.manholes.last().id,
                          Shown(2, profile.Length_m()), FormatG(settings.horizontalScale),
                          Shown(1, pathWidth_mm / 1000), FormatG(kLongestProfile_mm / 1000)});

    const ProfileManhole* lowestHole = &profile.manholes.first();
    const ProfileManhole* highestHole = lowestHole;
    for (const ProfileManhole& m : profile.manholes) {
        // A level that is no number at all counts as the farthest, so that it is named.
        if (!(m.Bottom_m() >= lowestHole->Bottom_m()))
            lowestHole = &m;
        if (!(m.ground_m <= highestHole->ground_m))
            highestHole = &m;
    }
    const double lowest = lowestHole->Bottom_m();
    const double highest = highestHole->ground_m;
    const auto levelsRefused = [&](double datum_m, double levels_mm) {
        const auto level = [](const ProfileManhole& m, const QString& what, double value) {
            return u"井 %1 的%2 %3 m"_s.arg(m.id, what, LevelText(value));
        };
        const bool lowInvert = lowestHole->invertIn_m || lowestHole->invertOut_m;
        return Error::Of(
            ErrorCode::ProfileLevelsTooFar, highestHole->id,
            {level(*highestHole, u"设计地面标高"_s, highest),
             settings.datum_m
                 ? u"基准标高 %1 m"_s.arg(LevelText(datum_m))
                 : level(*lowestHole, lowInvert ? u"管内底标高"_s : u"设计地面标高"_s, lowest),
             Shown(1, levels_mm / 1000), FormatG(kLevelsProfile_mm / 1000),
             FormatG(settings.verticalScale)});
    };
    if (!std::isfinite(lowest) || !std::isfinite(highest))
        return levelsRefused(settings.datum_m.value_or(lowest), qInf());
    ProfileDrawing d;
    d.horizontalScale = settings.horizontalScale;
    d.verticalScale = settings.verticalScale;
    if (settings.datum_m) {
        if (!std::isfinite(*settings.datum_m) || *settings.datum_m > lowest + 1e-9)
            return SettingRefused(u"基准标高"_s, settings.datum_m.value_or(0),
                                  u"应不高于最低管内底标高 %1 m"_s.arg(FormatDecimals(3, lowest)));
        d.datum_m = *settings.datum_m;
    } else {
        d.datum_m = std::floor(lowest - 0.5);
    }
    const double top = std::ceil(highest + 0.5);
    const double levels_mm = (top - d.datum_m) * 1000 / settings.verticalScale;
    if (!(levels_mm <= kLevelsProfile_mm))
        return levelsRefused(d.datum_m, levels_mm);

    const double h = settings.textHeight_mm;
    const double margin = 10;
    const QList<ProfileManhole>& holes = profile.manholes;
    const QList<ProfilePipe>& pipes = profile.pipes;
    const qsizetype n = holes.size();
    const auto text = [&](const QString& s, QPointF at, double height, double angle,
                          TextAnchor anchor, bool flagged = false) {
        d.texts << ProfileText{s, at, height, angle, anchor, flagged};
    };
    const auto line = [&](ProfileLayer layer, QList<QPointF> points, bool flagged = false) {
        d.lines << ProfileLine{layer, std::move(points), flagged};
    };

    // The values of each manhole, written upright at its station as profile bands have them; an
    // invert or depth that differs either side of a drop is written twice, arriving then leaving.
    struct StationRow {
        QString caption;
        QList<QStringList> values; // per manhole
    };
    const auto twoValues = [](std::optional<double> in, std::optional<double> out,
                              const auto& textOf) {
        QStringList v;
        if (in)
            v << textOf(*in);
        if (out && (v.isEmpty() || textOf(*out) != v.first()))
            v << textOf(*out);
        return v;
    };
    StationRow ground{u"设计地面标高(m)"_s, {}}, invert{u"管内底标高(m)"_s, {}},
        depth{u"埋深(m)"_s, {}}, ids{u"井号"_s, {}};
    for (const ProfileManhole& m : holes) {
        ground.values << QStringList{FormatDecimals(3, m.ground_m)};
        invert.values << twoValues(m.invertIn_m, m.invertOut_m,
                                   [](double x) { return FormatDecimals(3, x); });
        depth.values << twoValues(m.invertIn_m, m.invertOut_m,
                                  [&](double x) { return FormatDecimals(2, m.ground_m - x); });
        ids.values << QStringList{m.id};
    }

    // Each manhole's labels take a slot as wide as its widest row; slots never overlap.
    const double column = 1.4 * h; // one upright text with its spacing
    QList<double> stations, slot;
    for (qsizetype i = 0; i < n; ++i) {
        stations << holes[i].station_m * 1000 / settings.horizontalScale;
        qsizetype most = 1;
        for (const StationRow* row : {&ground, &invert, &depth, &ids})
            most = std::max(most, row->values[i].size());
        slot << most * column;
    }
    QList<double> gaps;
    for (qsizetype i = 0; i + 1 < n; ++i)
        gaps << (slot[i] + slot[i + 1]) / 2;
    const QList<double> labels = SpreadLabels(stations, gaps);

    // The pipe rows: normal text if the span holds it, smaller down to 0.6 of the height,
    // otherwise upright; upright texts of neighbouring short pipes are led apart like the
    // manholes' labels.
    struct PipeCell {
        QStringList lines;
        double height;
        bool upright;
        double width; // across the row, with its spacing
    };
    struct PipeRow {
        QList<PipeCell> cells;
        QList<double> at; // each cell's centre
        bool led = false; // upright cells: a strip at the row's top for ticks and leaders
    };
    const auto fit = [&](const QStringList& lines, double span) {
        double widest = 0;
        for (const QString& s : lines)
            widest = std::max(widest, ProfileTextWidth(s, h));
        const double room = span - 0.6 * h;
        if (widest <= room)
            return PipeCell{lines, h, false, widest + 0.6 * h};
        if (widest * 0.6 <= room)
            return PipeCell{lines, h * room / widest, false, span};
        return PipeCell{{lines.join(u' ')}, h, true, column};
    };
    PipeRow sizes, lengths;
    QList<double> spanCentres;
    for (qsizetype j = 0; j + 1 < n; ++j) {
        const double span = stations[j + 1] - stations[j];
        const ProfilePipe& p = pipes[j];
        sizes.cells << fit({p.size, FormatDecimals(2, p.slope_permille) + u"‰"_s}, span);
        lengths.cells << fit({FormatDecimals(2, p.length_m)}, span);
        spanCentres << (stations[j] + stations[j + 1]) / 2;
    }
    for (PipeRow* row : {&sizes, &lengths}) {
        QList<double> cellGaps;
        for (qsizetype j = 0; j + 1 < row->cells.size(); ++j)
            cellGaps << (row->cells[j].width + row->cells[j + 1].width) / 2;
        row->at = SpreadLabels(spanCentres, cellGaps);
        for (qsizetype j = 0; j < row->at.size(); ++j)
            row->led = row->led || row->cells[j].upright;
    }

    // Row heights from what they hold: upright texts set their row's height.
    const double leaderStrip = 1.2 * h; // at the top of a station row: the station's tick or leader
    const auto stationRowHeight = [&](const StationRow& row) {
        double longest = 0;
        for (const QStringList& v : row.values)
            for (const QString& s : v)
                longest = std::max(longest, ProfileTextWidth(s, h));
        return std::max(3 * h, longest + 0.6 * h + leaderStrip + 0.4 * h);
    };
    const auto pipeRowHeight = [&](const PipeRow& row, int lines) {
        double height = (lines * 1.6 + 0.8) * h;
        for (const PipeCell& c : row.cells)
            if (c.upright)
                height = std::max(height, ProfileTextWidth(c.lines.first(), h) + 1.2 * h);
        return height + (row.led ? leaderStrip : 0);
    };

    QStringList flagged;
    for (const ProfilePipe& p : pipes)
        if (!p.flags.isEmpty())
            flagged << u"管段 %1：%2"_s.arg(p.id, p.flags.join(u"；"_s));
    const double noteHeight = flagged.isEmpty() ? 0 : (flagged.size() + 1) * 1.6 * h + h;

    // Rows from the bottom up.
    struct Row {
        QString caption;
        double bottom, top;
    };
    const double bandBottom = margin + noteHeight;
    double y = bandBottom;
    const auto stack = [&](const QString& caption, double height) {
        const Row r{caption, y, y + height};
        y += height;
        return r;
    };
    const Row idRow = stack(ids.caption, stationRowHeight(ids));
    const Row lengthRow = stack(u"管长(m)"_s, pipeRowHeight(lengths, 1));
    const Row sizeRow = stack(u"管径/坡度(‰)"_s, pipeRowHeight(sizes, 2));
    const Row depthRow = stack(depth.caption, stationRowHeight(depth));
    const Row invertRow = stack(invert.caption, stationRowHeight(invert));
    const Row groundRow = stack(ground.caption, stationRowHeight(ground));
    d.bandTop_mm = y;

    double captionWidth = 0;
    for (const Row* r : {&idRow, &lengthRow, &sizeRow, &depthRow, &invertRow, &groundRow})
        captionWidth = std::max(captionWidth, ProfileTextWidth(r->caption, h));
    captionWidth += 3 * h;
    const double left = margin;
    const double captionRight = left + captionWidth;
    // The first station stands clear of the caption column, its labels included.
    double firstEdge = labels.first() - slot.first() / 2;
    double lastEdge = std::max(stations.last(), labels.last() + slot.last() / 2);
    for (const PipeRow* row : {&sizes, &lengths}) {
        firstEdge = std::min(firstEdge, row->at.first() - row->cells.first().width / 2);
        lastEdge = std::max(lastEdge, row->at.last() + row->cells.last().width / 2);
    }
    d.stationZero_mm = std::max(captionRight + 4 * h, captionRight + h - firstEdge);
    const double right = d.stationZero_mm + std::max(lastEdge + h, stations.last() + 4 * h);
    d.width_mm = right + margin;

    // The band: frame, rows, captions.
    line(ProfileLayer::Band, {{left, bandBottom},
                              {right, bandBottom},
                              {right, d.bandTop_mm},
                              {left, d.bandTop_mm},
                              {left, bandBottom}});
    line(ProfileLayer::Band, {{captionRight, bandBottom}, {captionRight, d.bandTop_mm}});
    for (const Row* r : {&idRow, &lengthRow, &sizeRow, &depthRow, &invertRow, &groundRow}) {
        if (r->bottom > bandBottom)
            line(ProfileLayer::Band, {{left, r->bottom}, {right, r->bottom}});
        text(r->caption, {(left + captionRight) / 2, (r->bottom + r->top) / 2}, h, 0,
             TextAnchor::Centre);
    }

    // Station rows: a leader from the station at the row's top to the label, the values upright.
    const auto stationRow = [&](const StationRow& values, const Row& r) {
        for (qsizetype i = 0; i < n; ++i) {
            const double x = d.stationZero_mm + stations[i];
            const double label = d.stationZero_mm + labels[i];
            line(ProfileLayer::Band, {{x, r.top}, {label, r.top - leaderStrip * 0.8}});
            const QStringList& v = values.values[i];
            for (qsizetype k = 0; k < v.size(); ++k) {
                const double at = label + (k - (v.size() - 1) / 2.0) * column;
                text(v[k], {at, r.bottom + 0.6 * h}, h, 90, TextAnchor::Left);
            }
        }
    };
    stationRow(ground, groundRow);
    stationRow(invert, invertRow);
    stationRow(depth, depthRow);
    stationRow(ids, idRow);

    // Pipe rows: the stations divide them, and each pipe's values stand centred on its span. A
    // station an upright value stands over only ticks the row's top, and a value led aside from
    // its span has a leader from the span's middle.
    const auto pipeRow = [&](const PipeRow& row, const Row& r) {
        const double textTop = r.top - (row.led ? leaderStrip : 0);
        const double strip = r.top - leaderStrip * 0.8;
        for (qsizetype i = 0; i < n; ++i) {
            bool covered = false;
            for (qsizetype j = 0; j < row.cells.size(); ++j)
                covered = covered ||
                          (row.cells[j].upright && std::abs(stations[i] - row.at[j]) < column / 2);
            const double x = d.stationZero_mm + stations[i];
            line(ProfileLayer::Band, {{x, covered ? strip : r.bottom}, {x, r.top}});
        }
        for (qsizetype j = 0; j < row.cells.size(); ++j) {
            const PipeCell& c = row.cells[j];
            const bool flag = !pipes[j].flags.isEmpty();
            const double x = d.stationZero_mm + row.at[j];
            if (std::abs(row.at[j] - spanCentres[j]) > 0.01)
                line(ProfileLayer::Band, {{d.stationZero_mm + spanCentres[j], r.top}, {x, strip}});
            if (c.upright) {
                text(c.lines.first(), {x, r.bottom + 0.6 * h}, c.height, 90, TextAnchor::Left,
                     flag);
                continue;
            }
            const double pitch = (textTop - r.bottom) / c.lines.size();
            for (qsizetype k = 0; k < c.lines.size(); ++k)
                text(c.lines[k], {x, textTop - pitch * (k + 0.5)}, c.height, 0, TextAnchor::Centre,
                     flag);
        }
    };
    pipeRow(sizes, sizeRow);
    pipeRow(lengths, lengthRow);

    // The profile above the band.
    QList<QPointF> groundLine;
    for (const ProfileManhole& m : holes)
        groundLine << QPointF(d.X(m.station_m), d.Y(m.ground_m));
    line(ProfileLayer::Ground, groundLine);
    for (qsizetype j = 0; j + 1 < n; ++j) {
        const ProfilePipe& p = pipes[j];
        const double x0 = d.X(holes[j].station_m), x1 = d.X(holes[j + 1].station_m);
        const bool flag = !p.flags.isEmpty();
        line(ProfileLayer::Crown, {{x0, d.Y(p.crownUp_m)}, {x1, d.Y(p.crownDown_m)}}, flag);
        line(ProfileLayer::Invert, {{x0, d.Y(p.invertUp_m)}, {x1, d.Y(p.invertDown_m)}}, flag);
    }
    for (const ProfileManhole& m : holes) {
        const double x = d.X(m.station_m);
        line(ProfileLayer::Manhole, {{x, d.Y(m.ground_m)}, {x, d.Y(m.Bottom_m())}});
    }

    // The elevation ruler along the caption column's right edge.
    const double mmPerMetre = 1000 / settings.verticalScale;
    const double step = RulerStep(mmPerMetre, 2 * h);
    line(ProfileLayer::Ruler, {{captionRight, d.bandTop_mm}, {captionRight, d.Y(top)}});
    // The levels' height bounds the ticks, at least 2 mm apart, to a thousand.
    const int ticks = int(std::floor((top - d.datum_m) / step)) + 1;
    for (int k = 0; k <= ticks; ++k) {
        const double level = d.datum_m + k * step;
        if (level > top + 1e-9)
            break;
        const double ty = d.Y(level);
        line(ProfileLayer::Ruler, {{captionRight - 0.8 * h, ty}, {captionRight, ty}});
        // Above its tick, so that the datum's label stays clear of the band's top line.
        text(FormatDecimals(step < 0.01 ? 3 : 2, level), {captionRight - h, ty + 0.6 * h}, h * 0.8,
             0, TextAnchor::Right);
    }

    // Title and scales over the band's middle.
    const double titleBase = d.Y(top) + 2.5 * h;
    const QString title = u"雨水管道纵断面图"_s;
    const QString scales = u"%1～%2　横向 1:%3　竖向 1:%4"_s.arg(holes.first().id, holes.last().id,
                                                                 FormatG(settings.horizontalScale),
                                                                 FormatG(settings.verticalScale));
    d.width_mm = std::max({d.width_mm, ProfileTextWidth(title, 1.8 * h) + 2 * margin,
                           ProfileTextWidth(scales, h) + 2 * margin});
    const double centre = (left + right) / 2;
    text(title, {centre, titleBase + 2.6 * h}, 1.8 * h, 0, TextAnchor::Centre);
    text(scales, {centre, titleBase}, h, 0, TextAnchor::Centre);
    d.height_mm = titleBase + 2.6 * h + 0.9 * h + margin;

    // The flagged pipes under the band.
    if (!flagged.isEmpty()) {
        double noteY = bandBottom - 1.6 * h;
        text(u"注："_s, {left, noteY}, h, 0, TextAnchor::Left, true);
        for (const QString& note : std::as_const(flagged)) {
            noteY -= 1.6 * h;
            text(note, {left + 2 * h, noteY}, h, 0, TextAnchor::Left, true);
            d.width_mm = std::max(d.width_mm, left + 2 * h + ProfileTextWidth(note, h) + margin);
        }
    }

    // The levels and the path are within bounds by now; a sheet still too large is made so by an
    // id or a note that is long.
    const auto longestText = [&](double angle) {
        const ProfileText* longest = nullptr;
        for (const ProfileText& t : std::as_const(d.texts))
            if (t.angle_deg == angle &&
                (!longest || ProfileTextWidth(t.text, t.height_mm) >
                                 ProfileTextWidth(longest->text, longest->height_mm)))
                longest = &t;
        const QString s = longest ? longest->text : QString();
        return s.size() > 24 ? s.left(24) + u"…"_s : s;
    };
    const QString& firstId = holes.first().id;
    if (!(d.width_mm <= kLongestProfile_mm))
        return Error::Of(ErrorCode::ProfileTextTooLong, firstId,
                         {u"长"_s, Shown(1, d.width_mm / 1000), FormatG(kLongestProfile_mm / 1000),
                          longestText(0)});
    if (!(d.height_mm <= kTallestProfile_mm))
        return Error::Of(ErrorCode::ProfileTextTooLong, firstId,
                         {u"高"_s, Shown(1, d.height_mm / 1000), FormatG(kTallestProfile_mm / 1000),
                          longestText(90)});
    return d;
}
