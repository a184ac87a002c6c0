#include "engine/swmm/swmm_input.h"

#include "common/error.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/network/network_layout.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QPointF>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A negative value that rounds to zero loses its sign: "-0.000" has six characters, and all but
// the minus and the point are zeros. The test relies on there being a point, so it needs at least
// one decimal; the callers here ask for two to four.
QString Fixed(double x, int decimals) {
    QString text = QString::number(x, 'f', decimals);
    if (text.startsWith(u'-') && text.count(u'0') == text.size() - 2) // "-0.000"
        text.remove(0, 1);
    return text;
}

// Rounds as the text will show the number, halves away from zero, so that sums and differences can
// be taken between written values.
double RoundTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

// SWMM reads a line of at most 1,023 bytes with its line break (MAXLINE 1024 in its source, read
// with fgets), so a longer one is split and its rest read as a line of its own; a title line is
// kept up to 1,024 bytes (MAXMSG) and only the first three are shown. Its ids have no length of
// their own: the length taken here keeps the three ids of a row, their padding and the row's
// numbers well inside a line.
constexpr qsizetype kLineBytes = kSwmmMaxLineBytes;
constexpr qsizetype kIdBytes = kSwmmMaxIdBytes;

qsizetype Utf8Bytes(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Calls take(code point, its text) along the string; a lone surrogate comes as U+FFFD with its
// own unit as the text.
template <typename Take> void EachCodePoint(QStringView text, Take take) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            take(QChar::surrogateToUcs4(text[i], text[i + 1]), text.mid(i, 2));
            ++i;
        } else if (text[i].isSurrogate()) {
            take(char32_t(0xFFFD), text.mid(i, 1));
        } else {
            take(char32_t(text[i].unicode()), text.mid(i, 1));
        }
    }
}

// What ends or splits a line, or what no one can see: breaks and blanks of every kind, control
// and format characters, lone surrogates and unassigned code points.
bool Invisible(char32_t c) {
    if (c == 0xFFFD)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The text cut to at most `bytes` bytes of UTF-8, at a whole code point.
QString CutToBytes(const QString& text, qsizetype bytes) {
    QString cut;
    qsizetype used = 0;
    bool full = false;
    EachCodePoint(text, [&](char32_t c, QStringView unit) {
        if (full || (used += Utf8Bytes(c)) > bytes) {
            full = true;
            return;
        }
        cut += unit;
    });
    return cut;
}

qsizetype BytesOf(const QString& text) {
    qsizetype bytes = 0;
    EachCodePoint(text, [&bytes](char32_t c, QStringView) { bytes += Utf8Bytes(c); });
    return bytes;
}

// SWMM splits a line at blanks, ends it at ";", takes a '"' as the start of a quoted name and a
// line starting with "[" as a new section; an id holds none of them, nor a bracket anywhere, nor
// anything invisible, and is at most kIdBytes long.
QString Clean(const QString& id) {
    if (!id.isEmpty() && id.size() <= kIdBytes && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
            return c > u' ' && c < u'\x7f' && c != u';' && c != u'"' && c != u'[' && c != u']';
        }))
        return id; // the ids of most networks, at once
    QString name;
    EachCodePoint(id, [&name](char32_t c, QStringView unit) {
        if (Invisible(c) || c == u';' || c == u'"' || c == u'[' || c == u']')
            name += u'_';
        else
            name += unit;
    });
    if (name.isEmpty())
        name = u"_"_s;
    return CutToBytes(name, kIdBytes);
}

// The file's names, one set for every kind of object: SWMM compares names without letter case and
// looks some up among two kinds at once (a subcatchment's outlet is a node or a subcatchment).
class Names {
public:
    bool Free(const QString& name) const { return !taken_.contains(Key(name)); }
    void Take(const QString& name) { taken_.insert(Key(name)); }
    // The name itself where it is free, else with "_2", "_3", ..., cut so that it stays within
    // the length.
    QString Claim(const QString& name) {
        if (Free(name)) {
            Take(name);
            return name;
        }
        // Long names are cut to a stem with room for a suffix of any length a network reaches, so
        // that the many names one stem gives share one count instead of each counting through
        // the others from "_2".
        constexpr qsizetype kSuffixRoom = 8; // "_9999999"
        const QString stem = CutToBytes(name, kIdBytes - kSuffixRoom);
        int& k = nextSuffix_[Key(stem)];
        for (k = std::max(k, 2);; ++k) {
            const QString suffix = u'_' + QString::number(k);
            const QString claimed = CutToBytes(stem, kIdBytes - suffix.size()) + suffix;
            if (Free(claimed)) {
                Take(claimed);
                ++k;
                return claimed;
            }
        }
    }

private:
    static QString Key(const QString& name) { return name.toUpper(); }
    QSet<QString> taken_;
    QHash<QString, int> nextSuffix_;
};

// The text of an id in a title note: what SWMM would misread shown as an escape, cut to a length
// that keeps the note within a line.
QString Shown(const QString& id) {
    constexpr qsizetype kShownBytes = 600;
    QString shown;
    qsizetype used = 0;
    bool cut = false;
    EachCodePoint(id, [&](char32_t c, QStringView unit) {
        if (cut)
            return;
        QString piece;
        if (c == u'\n')
            piece = u"\\n"_s;
        else if (c == u'\r')
            piece = u"\\r"_s;
        else if (c == u'\t')
            piece = u"\\t"_s;
        else if (c != u' ' && Invisible(c))
            piece = u"\\u{"_s + QString::number(c == 0xFFFD ? unit[0].unicode() : c, 16).toUpper() +
                    u'}';
        else
            piece = unit.toString();
        if ((used += BytesOf(piece)) > kShownBytes) {
            cut = true;
            return;
        }
        shown += piece;
    });
    return cut ? shown + u"…"_s : shown;
}

// A title line as SWMM reads it whole: anything invisible as a blank, no "[" to begin it (after
// blanks, which SWMM skips) and within a line.
QString TitleLine(const QString& text) {
    QString line;
    EachCodePoint(text, [&line](char32_t c, QStringView unit) {
        line += Invisible(c) ? u" "_s : unit.toString();
    });
    for (QChar& c : line) {
        if (c == u' ')
            continue;
        if (c == u'[')
            c = u'_';
        break;
    }
    if (BytesOf(line) > kLineBytes)
        line = CutToBytes(line, kLineBytes - 3) + u"…"_s; // "…" is three bytes
    return line;
}

// The names of the network's nodes and pipes: an id SWMM reads as written keeps it unless an
// earlier one took it, nodes before pipes; the others, cleaned, get "_2", "_3", ... where they
// meet a name already taken, and each is listed.
void ClaimIds(const QStringList& ids, const QString& what, QList<bool>& kept, QStringList& names,
              Names& taken, QStringList& renamed) {
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (kept[i])
            continue;
        names[i] = taken.Claim(Clean(ids[i]));
        renamed << u"%1 \"%2\" 改名为 %3"_s.arg(what, Shown(ids[i]), names[i]);
    }
}

void KeepIds(const QStringList& ids, QList<bool>& kept, QStringList& names, Names& taken) {
    kept.fill(false, ids.size());
    names = QStringList(ids.size(), QString());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (Clean(ids[i]) == ids[i] && taken.Free(ids[i])) {
            taken.Take(ids[i]);
            kept[i] = true;
            names[i] = ids[i];
        }
    }
}

QString TwoDigits(qint64 x) {
    return QString::number(x).rightJustified(2, u'0');
}

// hours:minutes where the time is whole minutes, else decimal hours (SWMM rounds to seconds).
QString HoursText(double minutes) {
    // 90 minutes give "1:30" and 2.5 minutes "0.0416666666667". The hours run on past a day, so
    // 1500 minutes are "25:00".
    const double whole = std::round(minutes);
    if (std::abs(minutes - whole) < 1e-9) {
        const qint64 m = qint64(whole);
        return QString::number(m / 60) + u':' + TwoDigits(m % 60);
    }
    return QString::number(minutes / 60.0, 'g', 12);
}

// The hours are not wrapped at 24; a caller that wants a time of day passes the remainder of the
// day.
QString ClockText(qint64 seconds) {
    return TwoDigits(seconds / 3600) + u':' + TwoDigits(seconds / 60 % 60) + u':' +
           TwoDigits(seconds % 60);
}

// The largest whole number of seconds up to a minute that divides the step, so that reports
// fall on the rain's step boundaries.
qint64 ReportStep_s(double step_min) {
    // A step of 5 min is 300 s and gives 60; one of 2.5 min is 150 s and gives 50, its largest
    // divisor up to 60. A step that rounds to zero seconds counts as one, which keeps the result
    // at least 1.
    const qint64 step = std::max<qint64>(1, std::llround(step_min * 60));
    for (qint64 s = std::min<qint64>(60, step); s > 1; --s)
        if (step % s == 0)
            return s;
    return 1;
}

// Collects the rows of one section and appends them, aligned, to a text it only refers to, which
// must outlive it. Write clears the rows, so one table serves the sections in turn, and rows must
// be added before the Write of their own section.
class Table {
public:
    explicit Table(QString& out) : out_(out) {}
    void Row(const QStringList& fields) { rows_ << fields; }
    // The columns padded to their widest field, the header as a comment.
    void Write(const QString& section, const QStringList& header) {
        out_ += u"\n["_s + section + u"]\n"_s;
        QList<qsizetype> widths(header.size(), 0);
        const auto widen = [&widths](const QStringList& fields) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                // A row may have more fields than the header, or fewer, as a free outfall has.
                if (i >= widths.size())
                    widths << 0;
                widths[i] = std::max(widths[i], fields[i].size());
            }
        };
        // The comment mark is put on before measuring, so that the first column is wide enough for
        // it.
        QStringList commented = header;
        commented[0] = u";;"_s + commented[0];
        widen(commented);
        for (const QStringList& r : rows_)
            widen(r);
        // One blank beyond the widest field keeps neighbouring columns apart, without which SWMM
        // would read two fields as one. The last field is not padded, so lines don't end in
        // blanks.
        const auto line = [&widths](const QStringList& fields) {
            QString text;
            for (qsizetype i = 0; i < fields.size(); ++i)
                text += i + 1 < fields.size() ? fields[i].leftJustified(widths[i] + 1) : fields[i];
            return text + u'\n';
        };
        out_ += line(commented);
        for (const QStringList& r : rows_)
            out_ += line(r);
        rows_.clear();
    }

private:
    QString& out_;
    QList<QStringList> rows_;
};

} // namespace

// The values follow the order of network.pipes, because SwmmInputText looks them up by pipe index.
// The first pipe without a usable value ends the search with its error.
Result<QList<double>> SwmmRoughness(const Network& network, const PipeSeriesSource& series) {
    QList<double> n;
    for (const NetworkPipe& pipe : network.pipes) {
        // A ditch carries its roughness in the pipe itself, so the series is not asked.
        if (IsDitch(pipe.material)) {
            n << pipe.ditchRoughness;
            continue;
        }
        const Result<PipeDescriptor> material = series.Series(pipe.material);
        if (!material)
            return material.error();
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(material->CrudeRadio > 0))
            return Error::Of(ErrorCode::NetworkRoughnessMissing, pipe.id, {pipe.id, pipe.material});
        n << material->CrudeRadio;
    }
    return n;
}

QString SwmmInputText(const Network& network, const NetworkDesign& design,
                      const ChicagoStorm& storm, const SwmmSettings& settings,
                      const QList<double>& roughness) {
    QStringList renamed;
    QStringList nodeIds, pipeIds;
    for (const NetworkNode& n : network.nodes)
        nodeIds << n.id;
    for (const NetworkPipe& p : network.pipes)
        pipeIds << p.id;
    Names taken;
    QList<bool> nodeKept, pipeKept;
    QStringList nodeNames, pipeNames;
    KeepIds(nodeIds, nodeKept, nodeNames, taken);
    KeepIds(pipeIds, pipeKept, pipeNames, taken);
    ClaimIds(nodeIds, u"检查井"_s, nodeKept, nodeNames, taken, renamed);
    ClaimIds(pipeIds, u"管段"_s, pipeKept, pipeNames, taken, renamed);
    // A pipe's own area is the subcatchment "S_" and the pipe's name.
    QStringList catchmentNames;
    for (qsizetype i = 0; i < network.pipes.size(); ++i)
        catchmentNames << (network.pipes[i].area_ha > 0
                               ? taken.Claim(CutToBytes(u"S_"_s + pipeNames[i], kIdBytes))
                               : QString());
    const QString gage = taken.Claim(u"RG1"_s), series = taken.Claim(u"DesignStorm"_s);
    QHash<QString, int> nodeIndex;
    for (int i = 0; i < network.nodes.size(); ++i)
        nodeIndex.insert(network.nodes[i].id, i);

    // Each node's invert is the lowest of its pipes' ends, rounded as written, so that a node's
    // elevation plus a conduit's offset gives the pipe's invert as written.
    QList<std::optional<double>> invert(network.nodes.size());
    const auto lower = [&invert](int node, double z) {
        z = RoundTo(z, 3);
        if (!invert[node] || z < *invert[node])
            invert[node] = z;
    };
    for (const DesignedPipe& d : design.pipes) {
        const NetworkPipe& p = network.pipes[d.pipe];
        lower(nodeIndex.value(p.from), d.invertUp_m);
        lower(nodeIndex.value(p.to), d.invertDown_m);
    }

    QString out = u"[TITLE]\n"_s;
    for (const QString& line : settings.titleLines)
        out += TitleLine(line) + u'\n';
    for (const QString& line : std::as_const(renamed))
        out += TitleLine(line) + u'\n';

    const double step_min =
        storm.steps.isEmpty() ? 5 : storm.steps.first().end_min - storm.steps.first().start_min;
    const double stormEnd_min = storm.steps.isEmpty() ? 0 : storm.steps.last().end_min;
    const qint64 end_s = std::llround((stormEnd_min + settings.tail_min) * 60);
    const qint64 report_s = ReportStep_s(step_min);
    const QDate start(2000, 1, 1);
    const QString startDate = start.toString(u"MM/dd/yyyy"_s);
    const QString endDate = start.addDays(end_s / 86400).toString(u"MM/dd/yyyy"_s);
    const double routing_s = std::min(settings.routingStep_s, double(report_s));

    Table table(out);
    const QList<QStringList> options{
        {u"FLOW_UNITS"_s, u"LPS"_s},
        {u"INFILTRATION"_s, u"HORTON"_s},
        {u"FLOW_ROUTING"_s, u"DYNWAVE"_s},
        {u"LINK_OFFSETS"_s, u"DEPTH"_s},
        {u"MIN_SLOPE"_s, u"0"_s},
        {u"ALLOW_PONDING"_s, u"NO"_s},
        {u"SKIP_STEADY_STATE"_s, u"NO"_s},
        {u"START_DATE"_s, startDate},
        {u"START_TIME"_s, u"00:00:00"_s},
        {u"REPORT_START_DATE"_s, startDate},
        {u"REPORT_START_TIME"_s, u"00:00:00"_s},
        {u"END_DATE"_s, endDate},
        {u"END_TIME"_s, ClockText(end_s % 86400)},
        {u"DRY_DAYS"_s, u"0"_s},
        {u"REPORT_STEP"_s, ClockText(report_s)},
        {u"WET_STEP"_s, ClockText(report_s)},
        {u"DRY_STEP"_s, u"01:00:00"_s},
        {u"ROUTING_STEP"_s, QString::number(routing_s, 'g', 6)},
        {u"INERTIAL_DAMPING"_s, u"PARTIAL"_s},
        {u"NORMAL_FLOW_LIMITED"_s, u"BOTH"_s},
        {u"FORCE_MAIN_EQUATION"_s, u"H-W"_s},
        {u"VARIABLE_STEP"_s, u"0.75"_s},
        {u"LENGTHENING_STEP"_s, u"0"_s},
        {u"MIN_SURFAREA"_s, u"0"_s},
    };
    for (const QStringList& o : options)
        table.Row(o);
    table.Write(u"OPTIONS"_s, {u"Option"_s, u"Value"_s});

    table.Row({gage, u"INTENSITY"_s, HoursText(step_min), u"1.0"_s, u"TIMESERIES"_s, series});
    table.Write(u"RAINGAGES"_s,
                {u"Name"_s, u"Format"_s, u"Interval"_s, u"SCF"_s, u"Source"_s, u"Series"_s});

    // Subcatchments in flow order.
    const double span = settings.runoffImpervious - settings.runoffPervious;
    QList<int> drained; // pipe indices with an own area
    for (const DesignedPipe& d : design.pipes)
        if (network.pipes[d.pipe].area_ha > 0)
            drained << d.pipe;
    for (int i : drained) {
        const NetworkPipe& p = network.pipes[i];
        const double impervious =
            span > 0 ? std::clamp((p.runoff - settings.runoffPervious) / span, 0.0, 1.0) * 100
                     : (p.runoff >= settings.runoffImpervious ? 100.0 : 0.0);
        const double width_m = p.area_ha * 10000 / settings.overlandFlowLength_m;
        table.Row({catchmentNames[i], gage, nodeNames[nodeIndex.value(p.from)], Fixed(p.area_ha, 4),
                   Fixed(impervious, 2), Fixed(width_m, 2), Fixed(settings.slope_percent, 2),
                   u"0"_s});
    }
    table.Write(u"SUBCATCHMENTS"_s, {u"Name"_s, u"RainGage"_s, u"Outlet"_s, u"Area"_s, u"%Imperv"_s,
                                     u"Width"_s, u"%Slope"_s, u"CurbLen"_s});
    for (int i : drained)
        table.Row({catchmentNames[i], Fixed(settings.nImpervious, 4), Fixed(settings.nPervious, 4),
                   Fixed(settings.storageImpervious_mm, 2), Fixed(settings.storagePervious_mm, 2),
                   Fixed(settings.zeroStoragePercent, 2), u"OUTLET"_s});
    table.Write(u"SUBAREAS"_s, {u"Subcatchment"_s, u"N-Imperv"_s, u"N-Perv"_s, u"S-Imperv"_s,
                                u"S-Perv"_s, u"PctZero"_s, u"RouteTo"_s});
    for (int i : drained)
        table.Row({catchmentNames[i], Fixed(settings.hortonMaxRate_mmh, 2),
                   Fixed(settings.hortonMinRate_mmh, 2), Fixed(settings.hortonDecay_perh, 2),
                   Fixed(settings.hortonDryTime_d, 2), Fixed(settings.hortonMaxVolume_mm, 2)});
    table.Write(u"INFILTRATION"_s, {u"Subcatchment"_s, u"MaxRate"_s, u"MinRate"_s, u"Decay"_s,
                                    u"DryTime"_s, u"MaxInfil"_s});

    for (int i = 0; i < network.nodes.size(); ++i) {
        const NetworkNode& n = network.nodes[i];
        if (n.outfall || !invert[i])
            continue;
        const double depth =
            std::max(0.0, RoundTo(n.ground_m.value_or(*invert[i]), 3) - *invert[i]);
        table.Row({nodeNames[i], Fixed(*invert[i], 3), Fixed(depth, 3), u"0"_s, u"0"_s, u"0"_s});
    }
    table.Write(u"JUNCTIONS"_s, {u"Name"_s, u"Elevation"_s, u"MaxDepth"_s, u"InitDepth"_s,
                                 u"SurDepth"_s, u"Aponded"_s});
    for (int i = 0; i < network.nodes.size(); ++i) {
        const NetworkNode& n = network.nodes[i];
        if (!n.outfall || !invert[i])
            continue;
        if (n.lowestInvert_m)
            table.Row({nodeNames[i], Fixed(*invert[i], 3), u"FIXED"_s, Fixed(*n.lowestInvert_m, 3),
                       u"NO"_s});
        else
            table.Row({nodeNames[i], Fixed(*invert[i], 3), u"FREE"_s, u"NO"_s});
    }
    table.Write(u"OUTFALLS"_s, {u"Name"_s, u"Elevation"_s, u"Type"_s, u"Stage"_s, u"Gated"_s});

    for (const DesignedPipe& d : design.pipes) {
        const NetworkPipe& p = network.pipes[d.pipe];
        const int from = nodeIndex.value(p.from), to = nodeIndex.value(p.to);
        const double z1 = RoundTo(d.invertUp_m, 3) - *invert[from];
        const double z2 = RoundTo(d.invertDown_m, 3) - *invert[to];
        table.Row({pipeNames[d.pipe], nodeNames[from], nodeNames[to], Fixed(d.length_m, 3),
                   Fixed(roughness.value(d.pipe), 4), Fixed(z1, 3), Fixed(z2, 3), u"0"_s, u"0"_s});
    }
    table.Write(u"CONDUITS"_s, {u"Name"_s, u"FromNode"_s, u"ToNode"_s, u"Length"_s, u"Roughness"_s,
                                u"InOffset"_s, u"OutOffset"_s, u"InitFlow"_s, u"MaxFlow"_s});

    for (const DesignedPipe& d : design.pipes) {
        const NetworkPipe& p = network.pipes[d.pipe];
        if (!d.ditch) {
            table.Row({pipeNames[d.pipe], u"CIRCULAR"_s, Fixed(d.inner_mm / 1000, 3), u"0"_s,
                       u"0"_s, u"0"_s, u"1"_s});
            continue;
        }
        const QString height = Fixed(d.ditchDepth_m + settings.ditchFreeboard_m, 3);
        const QString width = Fixed(d.ditchWidth_m, 3);
        if (d.ditchSideSlope > 0) // SWMM has no covered trapezoid: the cover is left out
            table.Row({pipeNames[d.pipe], u"TRAPEZOIDAL"_s, height, width,
                       Fixed(d.ditchSideSlope, 3), Fixed(d.ditchSideSlope, 3), u"1"_s});
        else
            table.Row({pipeNames[d.pipe],
                       IsOpenDitch(p.material) ? u"RECT_OPEN"_s : u"RECT_CLOSED"_s, height, width,
                       u"0"_s, u"0"_s, u"1"_s});
    }
    table.Write(u"XSECTIONS"_s, {u"Link"_s, u"Shape"_s, u"Geom1"_s, u"Geom2"_s, u"Geom3"_s,
                                 u"Geom4"_s, u"Barrels"_s});

    // A flow added to a pipe from outside the network enters at its upstream node, steady, as
    // the design adds it; a node takes the sum of its pipes'.
    QMap<int, double> addedAt;
    for (const DesignedPipe& d : design.pipes)
        if (const NetworkPipe& p = network.pipes[d.pipe]; p.addedFlow_ls > 0)
            addedAt[nodeIndex.value(p.from)] += p.addedFlow_ls;
    if (!addedAt.isEmpty()) {
        for (auto a = addedAt.cbegin(); a != addedAt.cend(); ++a)
            table.Row({nodeNames[a.key()], u"FLOW"_s, u"\"\""_s, u"FLOW"_s, u"1.0"_s, u"1.0"_s,
                       Fixed(a.value(), 3)});
        table.Write(u"INFLOWS"_s, {u"Node"_s, u"Constituent"_s, u"TimeSeries"_s, u"Type"_s,
                                   u"Mfactor"_s, u"Sfactor"_s, u"Baseline"_s});
    }

    // The rain: each value holds from its time to the next; a last zero closes the storm.
    for (const StormStep& s : storm.steps)
        table.Row({series, HoursText(s.start_min), Fixed(s.intensity_mmmin * 60, 4)});
    if (!storm.steps.isEmpty())
        table.Row({series, HoursText(stormEnd_min), u"0"_s});
    table.Write(u"TIMESERIES"_s, {u"Name"_s, u"Time"_s, u"Value"_s});

    table.Row({u"INPUT"_s, u"NO"_s});
    table.Row({u"CONTROLS"_s, u"NO"_s});
    table.Row({u"SUBCATCHMENTS"_s, u"ALL"_s});
    table.Row({u"NODES"_s, u"ALL"_s});
    table.Row({u"LINKS"_s, u"ALL"_s});
    table.Write(u"REPORT"_s, {u"Reporting"_s, u"Options"_s});

    const QList<QPointF> at = NetworkPlanPositions(network);
    for (int i = 0; i < network.nodes.size(); ++i)
        if (invert[i])
            table.Row({nodeNames[i], Fixed(at[i].x(), 3), Fixed(at[i].y(), 3)});
    table.Write(u"COORDINATES"_s, {u"Node"_s, u"X-Coord"_s, u"Y-Coord"_s});
    return out;
}
