#include "engine/network/network_design.h"
#include "engine/swmm/chain_network.h"
#include "engine/swmm/swmm_input.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One plastic series with inner = nominal, n = 0.013; any other material is unknown (n = 0).
class OneSeries final : public PipeSeriesSource {
public:
    Result<PipeDescriptor> Series(const QString& name) const override {
        PipeDescriptor d;
        if (name != u"HDPE"_s)
            return d;
        d.PipeName = name;
        d.NominalDiameters = {u"300"_s, u"400"_s, u"500"_s, u"600"_s, u"800"_s, u"1000"_s};
        d.InnerDiameters = d.NominalDiameters;
        d.Prefix = u"DN"_s;
        d.CrudeRadio = 0.013;
        d.PipeType = u"塑料管"_s;
        return d;
    }
    Result<PipeDescriptor> UsableSeries(const QString& name, bool) const override {
        return Series(name);
    }
    DownpipeChoice SmallestDownpipe(const QString&, double) const override { return {}; }
    bool ServesAsDownpipe(const QString&) const override { return true; }
};

Result<double> Intensity(double t_min) {
    return 2000.0 / std::pow(t_min + 10.0, 0.7);
}

NetworkNode Node(const QString& id, double ground, bool outfall = false) {
    NetworkNode n;
    n.id = id;
    n.ground_m = ground;
    n.outfall = outfall;
    return n;
}

NetworkPipe Pipe(const QString& id, const QString& from, const QString& to, double length,
                 double area, double runoff) {
    NetworkPipe p;
    p.id = id;
    p.from = from;
    p.to = to;
    p.length_m = length;
    p.area_ha = area;
    p.runoff = runoff;
    p.material = u"HDPE"_s;
    return p;
}

// Three pipes in a row, no coordinates: the file lays the plan out itself.
Network Chain() {
    Network n;
    n.nodes = {Node(u"Y1"_s, 10.0), Node(u"Y2"_s, 9.8), Node(u"Y3"_s, 9.7),
               Node(u"O1"_s, 9.5, true)};
    n.pipes = {Pipe(u"P1"_s, u"Y1"_s, u"Y2"_s, 50, 0.5, 0.6),
               Pipe(u"P2"_s, u"Y2"_s, u"Y3"_s, 60, 0.8, 0.7),
               Pipe(u"P3"_s, u"Y3"_s, u"O1"_s, 40, 0.3, 0.5)};
    return n;
}

// Two branches joining at J, on plan coordinates, the outfall at a fixed water level; the last
// pipe has no own area.
Network Wye() {
    Network n;
    n.nodes = {Node(u"A1"_s, 10.0), Node(u"A2"_s, 9.9), Node(u"B1"_s, 10.0), Node(u"J"_s, 9.8),
               Node(u"O"_s, 9.6, true)};
    const double xy[][2] = {{0, 100}, {100, 100}, {200, 150}, {200, 100}, {250, 100}};
    for (int i = 0; i < n.nodes.size(); ++i) {
        n.nodes[i].x_m = xy[i][0];
        n.nodes[i].y_m = xy[i][1];
    }
    n.nodes[4].lowestInvert_m = 7.5;
    n.pipes = {Pipe(u"A-1"_s, u"A1"_s, u"A2"_s, 120, 0.4, 0.6),
               Pipe(u"A-2"_s, u"A2"_s, u"J"_s, 120, 0.4, 0.6),
               Pipe(u"B-1"_s, u"B1"_s, u"J"_s, 30, 0.6, 0.9),
               Pipe(u"J-O"_s, u"J"_s, u"O"_s, 50, 0, 0.5)};
    return n;
}

// i = 12 / (t + 10)^0.7 mm/min, 60 minutes in steps of 5, peak at 0.4.
ChicagoStorm Storm(double duration = 60, double step = 5) {
    ChicagoStormInputs in;
    in.duration_min = duration;
    in.step_min = step;
    in.peak = 0.4;
    Result<ChicagoStorm> storm =
        MakeChicagoStorm(in, [](double t) -> Result<double> { return 12 / std::pow(t + 10, 0.7); });
    EXPECT_TRUE(storm.ok());
    return *storm;
}

// A SWMM input file read as SWMM reads it: "[" starts a section, ";" a comment, blanks part the
// fields; the title's lines are kept whole.
struct Inp {
    QStringList title;
    QMap<QString, QList<QStringList>> sections;

    const QList<QStringList>& Rows(const QString& section) const {
        static const QList<QStringList> none;
        const auto it = sections.find(section);
        return it == sections.end() ? none : *it;
    }
    // The rows of a section by their first field; a name given twice fails.
    QMap<QString, QStringList> ByName(const QString& section) const {
        QMap<QString, QStringList> rows;
        for (const QStringList& r : Rows(section)) {
            EXPECT_FALSE(rows.contains(r[0])) << section.toStdString() << " " << r[0].toStdString();
            rows.insert(r[0], r);
        }
        return rows;
    }
};

Inp Parse(const QString& text) {
    Inp inp;
    QString section;
    for (QString line : text.split(u'\n')) {
        if (section != u"TITLE"_s && line.contains(u';'))
            line.truncate(line.indexOf(u';'));
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            section = line.mid(1, line.indexOf(u']') - 1).toUpper();
            EXPECT_FALSE(inp.sections.contains(section)) << section.toStdString();
            inp.sections[section];
            continue;
        }
        if (section == u"TITLE"_s)
            inp.title << line;
        else
            inp.sections[section] << line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    }
    return inp;
}

double Num(const QString& text) {
    bool ok = false;
    const double x = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return x;
}

double Minutes(const QString& hours) { // "h:mm" or decimal hours
    const qsizetype colon = hours.indexOf(u':');
    if (colon < 0)
        return Num(hours) * 60;
    return Num(hours.left(colon)) * 60 + Num(hours.mid(colon + 1));
}

struct Exported {
    Network network;
    NetworkDesign design;
    ChicagoStorm storm;
    QString text;
};

Exported Export(const Network& network, const ChicagoStorm& storm,
                const SwmmSettings& settings = {}) {
    Exported e{network, {}, storm, {}};
    const Result<NetworkDesign> d = DesignNetwork(network, Intensity, OneSeries());
    EXPECT_TRUE(d.ok()) << d.error().Text().toStdString();
    e.design = *d;
    const Result<QList<double>> n = SwmmRoughness(network, OneSeries());
    EXPECT_TRUE(n.ok());
    e.text = SwmmInputText(network, e.design, storm, settings, *n);
    return e;
}

// Every section against the network, the design and the storm, through the file alone.
void CheckAgainstNetwork(const Exported& e, const SwmmSettings& s) {
    const Inp inp = Parse(e.text);
    const Network& n = e.network;

    const auto options = inp.ByName(u"OPTIONS"_s);
    EXPECT_EQ(options.value(u"FLOW_UNITS"_s).value(1), u"LPS"_s);
    EXPECT_EQ(options.value(u"FLOW_ROUTING"_s).value(1), u"DYNWAVE"_s);
    EXPECT_EQ(options.value(u"INFILTRATION"_s).value(1), u"HORTON"_s);
    EXPECT_EQ(options.value(u"LINK_OFFSETS"_s).value(1), u"DEPTH"_s);
    const double stormEnd = e.storm.steps.last().end_min;
    EXPECT_DOUBLE_EQ(Minutes(options.value(u"END_TIME"_s).value(1).chopped(3)),
                     stormEnd + s.tail_min);

    // The rain: one gage, the series at the step starts in mm/h, then a zero at the end.
    ASSERT_EQ(inp.Rows(u"RAINGAGES"_s).size(), 1);
    const QStringList gage = inp.Rows(u"RAINGAGES"_s).first();
    EXPECT_EQ(gage[1], u"INTENSITY"_s);
    EXPECT_DOUBLE_EQ(Minutes(gage[2]), 5);
    EXPECT_EQ(gage[4], u"TIMESERIES"_s);
    const QList<QStringList>& rain = inp.Rows(u"TIMESERIES"_s);
    ASSERT_EQ(rain.size(), e.storm.steps.size() + 1);
    double depth = 0;
    for (qsizetype k = 0; k < e.storm.steps.size(); ++k) {
        EXPECT_EQ(rain[k][0], gage[5]);
        EXPECT_DOUBLE_EQ(Minutes(rain[k][1]), e.storm.steps[k].start_min);
        EXPECT_NEAR(Num(rain[k][2]), e.storm.steps[k].intensity_mmmin * 60, 5e-5);
        depth += Num(rain[k][2]) * 5 / 60;
    }
    EXPECT_NEAR(depth, e.storm.totalDepth_mm, 1e-3);
    EXPECT_DOUBLE_EQ(Minutes(rain.last()[1]), stormEnd);
    EXPECT_EQ(Num(rain.last()[2]), 0);

    // Nodes: every node with a pipe once, at the lowest invert of its pipes.
    const auto junctions = inp.ByName(u"JUNCTIONS"_s);
    const auto outfalls = inp.ByName(u"OUTFALLS"_s);
    QMap<QString, double> lowest;
    for (const DesignedPipe& d : e.design.pipes) {
        const NetworkPipe& p = n.pipes[d.pipe];
        lowest[p.from] = std::min(lowest.value(p.from, 1e9), d.invertUp_m);
        lowest[p.to] = std::min(lowest.value(p.to, 1e9), d.invertDown_m);
    }
    EXPECT_EQ(junctions.size() + outfalls.size(), lowest.size());
    for (const NetworkNode& node : n.nodes) {
        SCOPED_TRACE(node.id.toStdString());
        const QStringList row = node.outfall ? outfalls.value(node.id) : junctions.value(node.id);
        ASSERT_FALSE(row.isEmpty());
        EXPECT_NEAR(Num(row[1]), lowest[node.id], 5e-4);
        if (!node.outfall) {
            EXPECT_NEAR(Num(row[2]), *node.ground_m - lowest[node.id], 1e-3);
        } else if (node.lowestInvert_m) {
            EXPECT_EQ(row[2], u"FIXED"_s);
            EXPECT_NEAR(Num(row[3]), *node.lowestInvert_m, 5e-4);
        } else {
            EXPECT_EQ(row[2], u"FREE"_s);
        }
    }
    const auto nodeElevation = [&](const QString& name) {
        return Num((junctions.contains(name) ? junctions : outfalls).value(name).value(1));
    };

    // Links: the node ends, length, n, the offsets giving back the pipe inverts, the section.
    const auto conduits = inp.ByName(u"CONDUITS"_s);
    const auto sections = inp.ByName(u"XSECTIONS"_s);
    EXPECT_EQ(conduits.size(), n.pipes.size());
    for (const DesignedPipe& d : e.design.pipes) {
        const NetworkPipe& p = n.pipes[d.pipe];
        SCOPED_TRACE(p.id.toStdString());
        const QStringList c = conduits.value(p.id);
        ASSERT_EQ(c.size(), 9);
        EXPECT_EQ(c[1], p.from);
        EXPECT_EQ(c[2], p.to);
        EXPECT_NEAR(Num(c[3]), d.length_m, 5e-4);
        EXPECT_NEAR(Num(c[4]), 0.013, 1e-9);
        EXPECT_GE(Num(c[5]), 0);
        EXPECT_GE(Num(c[6]), 0);
        EXPECT_NEAR(nodeElevation(c[1]) + Num(c[5]), d.invertUp_m, 1e-3);
        EXPECT_NEAR(nodeElevation(c[2]) + Num(c[6]), d.invertDown_m, 1e-3);
        const QStringList x = sections.value(p.id);
        ASSERT_EQ(x.size(), 7);
        EXPECT_EQ(x[1], u"CIRCULAR"_s);
        EXPECT_NEAR(Num(x[2]), d.inner_mm / 1000, 1e-9);
    }

    // Subcatchments: one per pipe with an own area, into its upstream node.
    const auto catchments = inp.ByName(u"SUBCATCHMENTS"_s);
    const auto subareas = inp.ByName(u"SUBAREAS"_s);
    const auto infiltration = inp.ByName(u"INFILTRATION"_s);
    int drained = 0;
    for (const NetworkPipe& p : n.pipes) {
        SCOPED_TRACE(p.id.toStdString());
        const QString catchment = u"S_"_s + p.id;
        if (p.area_ha <= 0) {
            EXPECT_FALSE(catchments.contains(catchment));
            continue;
        }
        ++drained;
        const QStringList c = catchments.value(catchment);
        ASSERT_EQ(c.size(), 8);
        EXPECT_EQ(c[1], gage[0]);
        EXPECT_EQ(c[2], p.from);
        EXPECT_NEAR(Num(c[3]), p.area_ha, 5e-5);
        const double imperv = std::clamp(
            (p.runoff - s.runoffPervious) / (s.runoffImpervious - s.runoffPervious), 0.0, 1.0);
        EXPECT_NEAR(Num(c[4]), 100 * imperv, 5e-3);
        EXPECT_NEAR(Num(c[5]), p.area_ha * 1e4 / s.overlandFlowLength_m, 5e-3);
        EXPECT_NEAR(Num(c[6]), s.slope_percent, 5e-3);
        EXPECT_EQ(subareas.value(catchment).size(), 7);
        EXPECT_EQ(infiltration.value(catchment).size(), 6);
    }
    EXPECT_EQ(catchments.size(), drained);
    EXPECT_EQ(subareas.size(), drained);
    EXPECT_EQ(infiltration.size(), drained);

    EXPECT_EQ(inp.ByName(u"COORDINATES"_s).size(), lowest.size());
    EXPECT_EQ(inp.ByName(u"REPORT"_s).value(u"LINKS"_s).value(1), u"ALL"_s);
}

QString DataFile(const QString& name) {
    return QStringLiteral(RAINDESK_ENGINE_TEST_DATA) + u"/swmm/"_s + name;
}

} // namespace

TEST(SwmmInput, EverySectionAgreesWithTheNetworkItModels) {
    SwmmSettings wider;
    wider.overlandFlowLength_m = 25;
    wider.slope_percent = 2.5;
    wider.runoffPervious = 0.2;
    wider.runoffImpervious = 0.8;
    wider.tail_min = 30;
    const struct {
        const char* what;
        Network network;
        SwmmSettings settings;
    } cases[] = {
        {"chain", Chain(), {}}, {"wye", Wye(), {}}, {"chain, own settings", Chain(), wider}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckAgainstNetwork(Export(c.network, Storm(), c.settings), c.settings);
    }
}

// The golden files were checked by hand (the design's inverts are those of the network design's
// own hand-worked chain):
// - subcatchment S_P2 of the chain (pipe P2): 0.8 ha, ψ 0.7 → (0.7 − 0.15) / (0.9 − 0.15) =
//   73.33 % impervious, width 8000 m² / 40 m = 200 m, into Y2;
// - conduit P1 of the chain: DN400 from 8.9 to 8.7; Y2's lowest invert is P2's 8.5 (DN600,
//   crowns aligned at 9.1), so P1 enters Y2 0.2 m above its invert: offsets 0 and 0.2;
// - the rain from 20 to 25 min (peak at 24): depth 0.6·H(1/0.6) + 0.4·H(10) with
//   H(t) = 12 t / (t + 10)^0.7, = 0.6·3.58234 + 0.4·14.73874 = 8.04490 mm, 96.5388 mm/h.
TEST(SwmmInput, ChainAndWyeAsGolden) {
    const struct {
        const char* file;
        Network network;
    } cases[] = {{"chain.inp", Chain()}, {"wye.inp", Wye()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SwmmSettings s;
        s.titleLines = {u"golden "_s + QString::fromLatin1(c.file)};
        const QString text = Export(c.network, Storm(), s).text;
        QFile golden(DataFile(QString::fromLatin1(c.file)));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
        const QString expected = QString::fromUtf8(golden.readAll());
        if (text != expected) {
            QFile actual(QString::fromLatin1(c.file) + u".actual"_s);
            if (actual.open(QIODevice::WriteOnly))
                actual.write(text.toUtf8());
        }
        EXPECT_EQ(text.toStdString(), expected.toStdString());
    }
}

TEST(SwmmInput, NamesSwmmWouldMisreadAreReplacedUniqueAndListed) {
    Network n = Chain();
    const QStringList nodes{u"Y 1"_s, u"Y_1"_s, u"[Y3"_s, u"O;1"_s};
    const QStringList pipes{u"P 1"_s, u"p_1"_s, u"P\"3"_s};
    for (int i = 0; i < 4; ++i) {
        for (NetworkPipe& p : n.pipes) {
            if (p.from == n.nodes[i].id)
                p.from = nodes[i];
            if (p.to == n.nodes[i].id)
                p.to = nodes[i];
        }
        n.nodes[i].id = nodes[i];
    }
    for (int i = 0; i < 3; ++i)
        n.pipes[i].id = pipes[i];
    const Inp inp = Parse(Export(n, Storm()).text);

    // "Y 1" meets the untouched "Y_1" and takes a suffix, as "P 1" does "p_1" (SWMM ignores letter
    // case); each replacement is in the title.
    const QStringList nodeNames{u"Y_1_2"_s, u"Y_1"_s, u"_Y3"_s, u"O_1"_s};
    const QStringList pipeNames{u"P_1_2"_s, u"p_1"_s, u"P_3"_s};
    const auto junctions = inp.ByName(u"JUNCTIONS"_s);
    EXPECT_EQ(QStringList(junctions.keys()), (QStringList{u"Y_1"_s, u"Y_1_2"_s, u"_Y3"_s}));
    EXPECT_TRUE(inp.ByName(u"OUTFALLS"_s).contains(u"O_1"_s));
    const auto conduits = inp.ByName(u"CONDUITS"_s);
    for (int i = 0; i < 3; ++i) {
        const QStringList c = conduits.value(pipeNames[i]);
        ASSERT_EQ(c.size(), 9) << i;
        EXPECT_EQ(c[1], nodeNames[i]);
        EXPECT_EQ(c[2], nodeNames[i + 1]);
        EXPECT_EQ(inp.ByName(u"SUBCATCHMENTS"_s).value(u"S_"_s + pipeNames[i]).value(2),
                  nodeNames[i]);
    }
    const QStringList renamed{
        u"检查井 \"Y 1\" 改名为 Y_1_2"_s, u"检查井 \"[Y3\" 改名为 _Y3"_s,
        u"检查井 \"O;1\" 改名为 O_1"_s,   u"管段 \"P 1\" 改名为 P_1_2"_s,
        u"管段 \"P\"3\" 改名为 P_3"_s,
    };
    EXPECT_EQ(inp.title, renamed);
}

TEST(SwmmInput, DitchesTakeTheirShapeTheirNAndAFreeboard) {
    const struct {
        const char16_t* material;
        double sideSlope;
        const char16_t* shape;
    } cases[] = {
        {u"矩形明沟", 0, u"RECT_OPEN"},
        {u"矩形暗沟", 0, u"RECT_CLOSED"},
        {u"梯形明沟", 1.5, u"TRAPEZOIDAL"},
        {u"梯形暗沟", 1.0, u"TRAPEZOIDAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.material).toStdString());
        Network n = Chain();
        NetworkPipe& ditch = n.pipes[2];
        ditch.material = QString::fromUtf16(c.material);
        ditch.ditchWidth_m = 0.6;
        ditch.ditchSideSlope = c.sideSlope;
        ditch.ditchRoughness = 0.025;
        const Exported e = Export(n, Storm());
        const DesignedPipe& d = e.design.pipes.last();
        ASSERT_TRUE(d.ditch);
        const Inp inp = Parse(e.text);
        const QStringList x = inp.ByName(u"XSECTIONS"_s).value(u"P3"_s);
        ASSERT_EQ(x.size(), 7);
        EXPECT_EQ(x[1], QString::fromUtf16(c.shape));
        EXPECT_NEAR(Num(x[2]), d.ditchDepth_m + 0.2, 1e-3);
        EXPECT_NEAR(Num(x[3]), 0.6, 1e-9);
        EXPECT_NEAR(Num(x[4]), c.sideSlope, 1e-9);
        EXPECT_NEAR(Num(x[5]), c.sideSlope, 1e-9);
        EXPECT_NEAR(Num(inp.ByName(u"CONDUITS"_s).value(u"P3"_s).value(4)), 0.025, 1e-9);
    }
}

TEST(SwmmInput, AMaterialWithoutNIsRefused) {
    Network n = Chain();
    n.pipes[1].material = u"无糙率管"_s;
    const Result<QList<double>> refused = SwmmRoughness(n, OneSeries());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::NetworkRoughnessMissing);
    EXPECT_EQ(refused.error().field, u"P2"_s);
}

// The report step divides the rain's step; a run past midnight ends on the next day.
TEST(SwmmInput, StepsAndTheEndFollowTheStorm) {
    const struct {
        double duration, step;
        const char16_t *reportStep, *gageInterval, *endDate, *endTime;
    } cases[] = {
        {60, 5, u"00:01:00", u"0:05", u"01/01/2000", u"03:00:00"},
        {60, 2.5, u"00:00:50", u"0.0416666666667", u"01/01/2000", u"03:00:00"},
        {1440, 10, u"00:01:00", u"0:10", u"01/02/2000", u"02:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const Inp inp = Parse(Export(Chain(), Storm(c.duration, c.step)).text);
        const auto options = inp.ByName(u"OPTIONS"_s);
        EXPECT_EQ(options.value(u"REPORT_STEP"_s).value(1), QString::fromUtf16(c.reportStep));
        EXPECT_EQ(options.value(u"END_DATE"_s).value(1), QString::fromUtf16(c.endDate));
        EXPECT_EQ(options.value(u"END_TIME"_s).value(1), QString::fromUtf16(c.endTime));
        EXPECT_LE(Num(options.value(u"ROUTING_STEP"_s).value(1)), 5);
        EXPECT_EQ(inp.Rows(u"RAINGAGES"_s).value(0).value(2), QString::fromUtf16(c.gageInterval));
    }
}

namespace {

TDetailCalcData Segment(double length, double area, double runoff, double inner_mm,
                        double slope_permille, double addedFlow = 0) {
    TDetailCalcData s;
    s.D_管段长度_m = length;
    s.D_本段汇水面积_ha = area;
    s.D_径流系数 = runoff;
    s.D_管道材质 = u"HDPE"_s;
    s.D_管径mm = inner_mm;
    s.D_内径mm = inner_mm;
    s.D_坡度千分之 = slope_permille;
    s.D_附加流量_ls = addedFlow;
    return s;
}

} // namespace

// The chain has no ground: it is laid under a level datum, crowns level at the manholes, and a
// smaller pipe after a larger one starts at the arriving invert, not above it. Its file is then a
// network's like any other, the added flow entering the upstream manhole.
TEST(SwmmInput, TheDetailedChainIsLaidUnderALevelGroundAndWritten) {
    SegmentList segments;
    segments.Append(Segment(50, 0.5, 0.6, 300, 4));
    segments.Append(Segment(60, 0.8, 0.7, 400, 3));
    segments.Append(Segment(40, 0.3, 0.5, 300, 5, 12.5));
    const ChainNetwork chain = ChainAsNetwork(segments, ChainElevations());

    // By hand: crown 99.300, so invert 99.000, down 99.000 − 0.004·50 = 98.800; the DN400 crown
    // level with the arriving 99.100: invert 98.700, down 98.520; the DN300 crown 98.920 would put
    // its invert above 98.520, so it starts at 98.520 and ends at 98.320.
    const double inverts[][2] = {{99.0, 98.8}, {98.7, 98.52}, {98.52, 98.32}};
    ASSERT_EQ(chain.design.pipes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(chain.design.pipes[i].invertUp_m, inverts[i][0], 1e-9) << i;
        EXPECT_NEAR(chain.design.pipes[i].invertDown_m, inverts[i][1], 1e-9) << i;
    }
    EXPECT_EQ(chain.network.pipes[1].id, u"2-3"_s);
    EXPECT_TRUE(chain.network.nodes.last().outfall);

    const Result<QList<double>> n = SwmmRoughness(chain.network, OneSeries());
    ASSERT_TRUE(n.ok());
    const Inp inp = Parse(SwmmInputText(chain.network, chain.design, Storm(), SwmmSettings(), *n));
    const QMap<QString, QStringList> junctions = inp.ByName(u"JUNCTIONS"_s);
    EXPECT_EQ(junctions.value(u"1"_s).value(1), u"99.000"_s);
    EXPECT_EQ(junctions.value(u"3"_s).value(1), u"98.520"_s); // the lower of 98.520 and 98.520
    EXPECT_EQ(junctions.value(u"3"_s).value(2), u"1.480"_s);  // to the 100.000 datum
    const QStringList conduit = inp.ByName(u"CONDUITS"_s).value(u"1-2"_s);
    EXPECT_EQ(conduit.value(5), u"0.000"_s);
    EXPECT_EQ(conduit.value(6), u"0.100"_s); // 98.800 over the junction's 98.700
    EXPECT_EQ(inp.ByName(u"OUTFALLS"_s).value(u"4"_s).value(2), u"FREE"_s);
    EXPECT_EQ(inp.Rows(u"INFLOWS"_s), (QList<QStringList>{{u"3"_s, u"FLOW"_s, u"\"\""_s, u"FLOW"_s,
                                                           u"1.0"_s, u"1.0"_s, u"12.500"_s}}));
    EXPECT_EQ(inp.ByName(u"SUBCATCHMENTS"_s).value(u"S_3-4"_s).value(2), u"3"_s);
}

namespace {

// What SWMM needs of a file whatever its ids (it reads a line with fgets, splits it at blanks, ends
// it at ";", begins a section at a "[" and compares names ignoring case, a subcatchment's outlet
// among the nodes and the subcatchments at once): no line longer than it reads, nothing
// invisible, a "[" beginning a line only for a section written, every name of every kind unlike
// every other and within the length, and each name referred to defined.
void ExpectSwmmReadsItAsWritten(const QString& text) {
    static const QSet<QString> headers{u"[TITLE]"_s,         u"[OPTIONS]"_s,    u"[RAINGAGES]"_s,
                                       u"[SUBCATCHMENTS]"_s, u"[SUBAREAS]"_s,   u"[INFILTRATION]"_s,
                                       u"[JUNCTIONS]"_s,     u"[OUTFALLS]"_s,   u"[CONDUITS]"_s,
                                       u"[XSECTIONS]"_s,     u"[INFLOWS]"_s,    u"[TIMESERIES]"_s,
                                       u"[REPORT]"_s,        u"[COORDINATES]"_s};
    ASSERT_TRUE(text.endsWith(u'\n'));
    EXPECT_TRUE(text.isValidUtf16());
    const QStringList lines = text.chopped(1).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        SCOPED_TRACE(i + 1);
        EXPECT_LE(line.toUtf8().size(), kSwmmMaxLineBytes);
        for (const QChar c : line) {
            const QChar::Category kind = c.category();
            EXPECT_FALSE(kind == QChar::Other_Control || kind == QChar::Other_Format ||
                         kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph ||
                         (kind == QChar::Separator_Space && c != u' '))
                << "U+" << QString::number(c.unicode(), 16).toStdString();
        }
        const QString start = line.trimmed();
        if (start.startsWith(u'[')) {
            EXPECT_TRUE(headers.contains(start)) << start.left(80).toStdString();
        }
    }

    const Inp inp = Parse(text);
    const auto firsts = [&inp](const QString& section) {
        QSet<QString> names;
        for (const QStringList& r : inp.Rows(section))
            names.insert(r[0]);
        return names;
    };
    const QSet<QString> nodes = firsts(u"JUNCTIONS"_s) + firsts(u"OUTFALLS"_s);
    const QSet<QString> links = firsts(u"CONDUITS"_s), catchments = firsts(u"SUBCATCHMENTS"_s),
                        gages = firsts(u"RAINGAGES"_s), series = firsts(u"TIMESERIES"_s);
    QSet<QString> seen;
    qsizetype count = 0;
    for (const QSet<QString>* kind : {&nodes, &links, &catchments, &gages, &series}) {
        for (const QString& name : *kind) {
            ++count;
            seen.insert(name.toUpper());
            EXPECT_LE(name.toUtf8().size(), kSwmmMaxIdBytes) << name.left(80).toStdString();
            EXPECT_FALSE(name.contains(QRegularExpression(u"[;\"\\[\\]]"_s))) << name.toStdString();
        }
    }
    EXPECT_EQ(seen.size(), count) << "names alike but for letter case";
    EXPECT_EQ(nodes.size(), inp.Rows(u"JUNCTIONS"_s).size() + inp.Rows(u"OUTFALLS"_s).size());
    EXPECT_EQ(links.size(), inp.Rows(u"CONDUITS"_s).size());
    EXPECT_EQ(catchments.size(), inp.Rows(u"SUBCATCHMENTS"_s).size());

    for (const QStringList& r : inp.Rows(u"CONDUITS"_s))
        EXPECT_TRUE(r.size() == 9 && nodes.contains(r[1]) && nodes.contains(r[2]))
            << r[0].toStdString();
    for (const QStringList& r : inp.Rows(u"SUBCATCHMENTS"_s))
        EXPECT_TRUE(r.size() == 8 && gages.contains(r[1]) && nodes.contains(r[2]))
            << r[0].toStdString();
    EXPECT_EQ(firsts(u"SUBAREAS"_s), catchments);
    EXPECT_EQ(firsts(u"INFILTRATION"_s), catchments);
    EXPECT_EQ(firsts(u"XSECTIONS"_s), links);
    EXPECT_EQ(firsts(u"COORDINATES"_s), nodes);
    for (const QStringList& r : inp.Rows(u"INFLOWS"_s))
        EXPECT_TRUE(nodes.contains(r[0])) << r[0].toStdString();
    for (const QStringList& r : inp.Rows(u"RAINGAGES"_s))
        EXPECT_TRUE(r.size() == 6 && series.contains(r[5])) << r[0].toStdString();
}

} // namespace

// Ids as a network file or a pasted table may hold them, and title lines likewise: the file keeps
// the chain a chain, between names SWMM reads as written, and lists each id it changed.
TEST(SwmmInput, HostileIdsAndTitlesMakeAFileSwmmReadsAsWritten) {
    const QString nul(QChar(u'\0'));
    const QString lone(QChar(0xD800));
    const struct {
        const char* what;
        QStringList nodes; // Y1, Y2, Y3 and the outfall of the chain
        QStringList pipes;
        int renamed;
    } cases[] = {
        {"alike but for letter case across kinds",
         {u"A1"_s, u"A2"_s, u"A3"_s, u"rg1"_s},
         {u"a1"_s, u"a2"_s, u"DESIGNSTORM"_s},
         2},
        {"names a subcatchment would take",
         {u"Y1"_s, u"Y2"_s, u"Y3"_s, u"s_p1_3"_s},
         {u"P1"_s, u"S_P1"_s, u"s_p1_2"_s},
         0},
        {"line breaks carrying sections",
         {u"Y1\n[INFLOWS]\nY1 FLOW \"\" FLOW 1.0 1.0 5000"_s, u"Y2\r\n[OPTIONS]"_s,
          u"Y3\u2028[X]"_s, u"O1\u0085"_s},
         {u"P1\n"_s, u"[P2]"_s, u" [P3"_s},
         7},
        {"control and invisible characters",
         {u"Y"_s + nul + u"1"_s, u"Y\x1b"_s, u"\uFEFFY"_s, u"Y\u200B"_s},
         {u"P\t1"_s, u"P\x7f"_s, u"P"_s + lone},
         7},
        {"2,000 characters",
         {QString(2000, u'A'), QString(2000, u'A') + u'B', QString(1000, u'雨'),
          QString(2000, u'a')},
         {QString(2000, u'P'), QString(1999, u'p') + u'\n', QString(700, u'管')},
         7},
        {"empty and blank", {QString(), u" "_s, u"_"_s, u"O"_s}, {QString(), u"  "_s, u"_"_s}, 5},
    };
    SwmmSettings hostileTitle;
    hostileTitle.titleLines = {u"[OPTIONS]"_s, u"  [INFLOWS]"_s, u"a\nb\r\n[REPORT]"_s,
                               QString(2000, u'x')};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Network n = Chain();
        for (int i = 0; i < 4; ++i) {
            if (i < 3) {
                n.pipes[i].id = c.pipes[i];
                n.pipes[i].from = c.nodes[i];
            }
            if (i > 0)
                n.pipes[i - 1].to = c.nodes[i];
            n.nodes[i].id = c.nodes[i];
        }
        const QString text = Export(n, Storm(), hostileTitle).text;
        ExpectSwmmReadsItAsWritten(text);

        const Inp inp = Parse(text);
        const QList<QStringList>& conduits = inp.Rows(u"CONDUITS"_s);
        ASSERT_EQ(conduits.size(), 3);
        EXPECT_EQ(conduits[0][2], conduits[1][1]);
        EXPECT_EQ(conduits[1][2], conduits[2][1]);
        EXPECT_EQ(inp.Rows(u"OUTFALLS"_s).value(0).value(0), conduits[2][2]);
        ASSERT_EQ(inp.title.size(), 4 + c.renamed);
        EXPECT_EQ(inp.title[0], u"_OPTIONS]"_s);
        EXPECT_EQ(inp.title[1], u"_INFLOWS]"_s);     // Parse trims it
        EXPECT_EQ(inp.title[2], u"a b  [REPORT]"_s); // no longer at the start of a line
        for (qsizetype i = 4; i < inp.title.size(); ++i)
            EXPECT_TRUE(inp.title[i].contains(u"改名为"_s)) << inp.title[i].toStdString();
    }
}

// A chain as deep as it is long, without coordinates: designed, laid out and written without
// overflowing the stack, each manhole 50 m west of the next.
TEST(SwmmInput, AHundredThousandPipeChainWithoutCoordinatesIsWritten) {
    constexpr int kPipes = 100000;
    Network n;
    for (int i = 0; i <= kPipes; ++i)
        n.nodes << Node(u"J"_s + QString::number(i), 1000 - 0.0005 * i, i == kPipes);
    for (int i = 0; i < kPipes; ++i)
        n.pipes << Pipe(u"P"_s + QString::number(i), n.nodes[i].id, n.nodes[i + 1].id, 0.1,
                        i == 0 ? 0.5 : 0, 0.6);
    const Exported e = Export(n, Storm());
    ASSERT_EQ(e.design.pipes.size(), kPipes);
    // The file is too long for Parse to be quick: its sections are found by their headers.
    const auto rows = [&e](const QString& section) {
        const qsizetype start = e.text.indexOf(u"\n["_s + section + u"]\n"_s);
        EXPECT_GE(start, 0) << section.toStdString();
        const qsizetype end = e.text.indexOf(u"\n\n"_s, start + 1);
        return QStringView(e.text).mid(start, end < 0 ? -1 : end - start).trimmed().split(u'\n');
    };
    EXPECT_EQ(rows(u"CONDUITS"_s).size(), 2 + kPipes); // the header and its comment
    const QList<QStringView> at = rows(u"COORDINATES"_s);
    ASSERT_EQ(at.size(), 2 + kPipes + 1);
    const QRegularExpression blanks(u"\\s+"_s);
    EXPECT_EQ(at[2].toString().split(blanks),
              (QStringList{u"J0"_s, u"-5000000.000"_s, u"0.000"_s}));
    EXPECT_EQ(at.last().toString().split(blanks),
              (QStringList{u"J100000"_s, u"0.000"_s, u"0.000"_s}));
}
