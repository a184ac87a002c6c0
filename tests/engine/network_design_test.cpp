#include "engine/network/network_design.h"
#include "engine/network/network_limits.h"
#include "engine/network/network_order.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One plastic series with inner = nominal, n = 0.013.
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

// q = 2000 / (t + 10)^0.7 L/(s·ha), whatever the city.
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

Network Chain() {
    Network n;
    n.nodes = {Node(u"Y1"_s, 10.0), Node(u"Y2"_s, 9.8), Node(u"Y3"_s, 9.7),
               Node(u"O1"_s, 9.5, true)};
    n.pipes = {Pipe(u"P1"_s, u"Y1"_s, u"Y2"_s, 50, 0.5, 0.6),
               Pipe(u"P2"_s, u"Y2"_s, u"Y3"_s, 60, 0.8, 0.7),
               Pipe(u"P3"_s, u"Y3"_s, u"O1"_s, 40, 0.3, 0.5)};
    return n;
}

const DesignedPipe& Row(const NetworkDesign& d, const Network& n, const QString& id) {
    for (const DesignedPipe& p : d.pipes)
        if (n.pipes[p.pipe].id == id)
            return p;
    throw std::runtime_error("no such pipe");
}

} // namespace

// Worked by hand (in a separate script) with the same rules: each pipe's area, ψ, times, q, Q,
// size, slope and inverts.
TEST(NetworkDesign, AChainOfThreePipesAsWorkedByHand) {
    const Network n = Chain();
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(d.ok()) << d.error().Text().toStdString();
    const struct {
        const char16_t* id;
        double area, runoff, upstreamTime, flowTime, q, flow, diameter, slope, velocity, invertUp,
            invertDown;
    } expected[] = {
        {u"P1", 0.5, 0.6, 0, 0.795057937, 245.645605223, 73.693681567, 400, 4.0, 1.048141645, 8.9,
         8.7},
        {u"P2", 1.3, 0.661538462, 0.795057937, 1.127954215, 239.033021593, 205.56839857, 600,
         1.666666667, 0.886560808, 8.5, 8.4},
        {u"P3", 1.6, 0.63125, 1.923012152, 0.43414978, 230.356164327, 232.65972597, 600, 5.0,
         1.535568363, 8.4, 8.2},
    };
    for (const auto& e : expected) {
        const DesignedPipe& p = Row(*d, n, QString::fromUtf16(e.id));
        SCOPED_TRACE(QString::fromUtf16(e.id).toStdString());
        EXPECT_NEAR(p.totalArea_ha, e.area, 1e-9);
        EXPECT_NEAR(p.runoff, e.runoff, 1e-8);
        EXPECT_NEAR(p.upstreamTime_min, e.upstreamTime, 1e-8);
        EXPECT_NEAR(p.flowTime_min, e.flowTime, 1e-8);
        EXPECT_NEAR(p.intensity_lsha, e.q, 1e-7);
        EXPECT_NEAR(p.flow_ls, e.flow, 1e-7);
        EXPECT_EQ(p.nominal_mm, e.diameter);
        EXPECT_NEAR(p.slope_permille, e.slope, 1e-8);
        EXPECT_NEAR(p.velocity_ms, e.velocity, 1e-8);
        EXPECT_NEAR(p.invertUp_m, e.invertUp, 1e-9);
        EXPECT_NEAR(p.invertDown_m, e.invertDown, 1e-9);
        EXPECT_TRUE(p.flags.isEmpty()) << p.flags.join(u"; "_s).toStdString();
    }
    // Crown alignment: P2 starts with its crown at P1's downstream crown.
    EXPECT_NEAR(Row(*d, n, u"P2"_s).crownUp_m, Row(*d, n, u"P1"_s).crownDown_m, 1e-9);
}

TEST(NetworkDesign, AJoiningPipeTakesTheLongerBranchsTimeAndEveryArea) {
    Network n;
    n.nodes = {Node(u"A1"_s, 10.0), Node(u"A2"_s, 9.9), Node(u"B1"_s, 10.0), Node(u"J"_s, 9.8),
               Node(u"O"_s, 9.6, true)};
    // Branch A is two long pipes, branch B one short one; both end at J.
    n.pipes = {Pipe(u"A-1"_s, u"A1"_s, u"A2"_s, 120, 0.4, 0.6),
               Pipe(u"A-2"_s, u"A2"_s, u"J"_s, 120, 0.4, 0.6),
               Pipe(u"B-1"_s, u"B1"_s, u"J"_s, 30, 0.6, 0.9),
               Pipe(u"J-O"_s, u"J"_s, u"O"_s, 50, 0.1, 0.5)};
    n.pipes[2].addedFlow_ls = 5;
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(d.ok());
    const DesignedPipe& a2 = Row(*d, n, u"A-2"_s);
    const DesignedPipe& b1 = Row(*d, n, u"B-1"_s);
    const DesignedPipe& joined = Row(*d, n, u"J-O"_s);
    EXPECT_DOUBLE_EQ(b1.upstreamTime_min, 0); // a head
    EXPECT_NEAR(joined.upstreamTime_min, a2.upstreamTime_min + a2.flowTime_min, 1e-12);
    EXPECT_GT(joined.upstreamTime_min, b1.flowTime_min);
    EXPECT_NEAR(joined.totalArea_ha, 1.5, 1e-12);
    EXPECT_NEAR(joined.runoff, (0.8 * 0.6 + 0.6 * 0.9 + 0.1 * 0.5) / 1.5, 1e-12);
    const double q = *Intensity(10 + joined.upstreamTime_min);
    EXPECT_NEAR(joined.flow_ls, joined.runoff * q * 1.5 + 5, 1e-9); // B's added flow carried on
    // The joining pipe starts below the lower of the two crowns and inverts.
    EXPECT_LE(joined.crownUp_m, std::min(a2.crownDown_m, b1.crownDown_m) + 1e-12);
    EXPECT_LE(joined.invertUp_m, std::min(a2.invertDown_m, b1.invertDown_m) + 1e-12);
    // Flow order: every pipe after the pipes above it.
    QList<QString> order;
    for (const DesignedPipe& p : d->pipes)
        order << n.pipes[p.pipe].id;
    EXPECT_LT(order.indexOf(u"A-1"_s), order.indexOf(u"A-2"_s));
    EXPECT_EQ(order.last(), u"J-O"_s);
}

TEST(NetworkDesign, DownstreamDoesNotShrinkUnlessAllowed) {
    // A steep second pipe would carry the flow in a smaller size.
    Network n;
    n.nodes = {Node(u"Y1"_s, 10.0), Node(u"Y2"_s, 9.95), Node(u"O"_s, 6.0, true)};
    n.pipes = {Pipe(u"P1"_s, u"Y1"_s, u"Y2"_s, 80, 1.2, 0.7),
               Pipe(u"P2"_s, u"Y2"_s, u"O"_s, 80, 0.01, 0.7)};
    const Result<NetworkDesign> kept = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(kept.ok());
    EXPECT_GE(Row(*kept, n, u"P2"_s).nominal_mm, Row(*kept, n, u"P1"_s).nominal_mm);
    n.settings.allowSmallerDownstream = true;
    const Result<NetworkDesign> smaller = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(smaller.ok());
    EXPECT_LT(Row(*smaller, n, u"P2"_s).nominal_mm, Row(*smaller, n, u"P1"_s).nominal_mm);
}

TEST(NetworkDesign, FixedInvertsAndOutfallLevelsAreKeptAndFlagged) {
    Network n = Chain();
    n.nodes[0].fixedInvert_m = 8.0;  // Y1 connects to an existing sewer
    n.nodes[3].lowestInvert_m = 8.5; // the receiving water
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(d.ok());
    EXPECT_DOUBLE_EQ(Row(*d, n, u"P1"_s).invertUp_m, 8.0);
    const DesignedPipe& last = Row(*d, n, u"P3"_s);
    ASSERT_FALSE(last.flags.isEmpty());
    EXPECT_TRUE(last.flags.last().startsWith(u"出水口 O1 处管内底标高"_s))
        << last.flags.join(u"; "_s).toStdString();
    EXPECT_GT(d->FlagCount(), 0);
}

TEST(NetworkDesign, AFlowNoSizeCarriesIsFlaggedAndTheDesignGoesOn) {
    Network n = Chain();
    n.pipes[0].area_ha = 60; // far beyond DN1000 on these slopes
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(d.ok());
    const DesignedPipe& p1 = Row(*d, n, u"P1"_s);
    EXPECT_FALSE(p1.sized);
    EXPECT_EQ(p1.nominal_mm, 1000);
    EXPECT_TRUE(p1.flags.first().contains(u"超过管径 1000 的输水能力"_s));
    EXPECT_EQ(d->pipes.size(), 3); // the pipes below are designed too
}

TEST(NetworkOrder, RefusesWhatIsNoTreeDrainingToAnOutfall) {
    const struct {
        const char* what;
        std::function<void(Network&)> spoil;
        ErrorCode code;
        const char16_t* names; // a name the message must hold
    } cases[] = {
        {"no pipes", [](Network& n) { n.pipes.clear(); }, ErrorCode::NetworkEmpty, u""},
        {"an id twice", [](Network& n) { n.pipes[1].id = u"P1"_s; }, ErrorCode::NetworkDuplicateId,
         u"P1"},
        {"a node that does not exist", [](Network& n) { n.pipes[1].to = u"Y9"_s; },
         ErrorCode::NetworkNodeMissing, u"Y9"},
        {"no ground", [](Network& n) { n.nodes[1].ground_m.reset(); },
         ErrorCode::NetworkGroundMissing, u"Y2"},
        {"ψ above 1", [](Network& n) { n.pipes[2].runoff = 1.2; },
         ErrorCode::NetworkRunoffOutOfRange, u"P3"},
        {"ψ of 0", [](Network& n) { n.pipes[2].runoff = 0; }, ErrorCode::NetworkRunoffOutOfRange,
         u"P3"},
        {"a negative length", [](Network& n) { n.pipes[0].length_m = -5; },
         ErrorCode::NetworkLengthNegative, u"P1"},
        {"no length, no coordinates", [](Network& n) { n.pipes[0].length_m.reset(); },
         ErrorCode::NetworkLengthMissing, u"P1"},
        {"a negative area", [](Network& n) { n.pipes[1].area_ha = -0.1; },
         ErrorCode::NetworkAreaNegative, u"P2"},
        {"two pipes leave a manhole",
         [](Network& n) { n.pipes << Pipe(u"P4"_s, u"Y2"_s, u"O1"_s, 10, 0.1, 0.5); },
         ErrorCode::NetworkTwoOutlets, u"P2、P4"},
        {"a pipe leaves the outfall",
         [](Network& n) { n.pipes << Pipe(u"P4"_s, u"O1"_s, u"Y1"_s, 10, 0.1, 0.5); },
         ErrorCode::NetworkOutfallHasOutlet, u"O1"},
        {"a loop",
         [](Network& n) {
             n.nodes[3].outfall = false;
             n.pipes << Pipe(u"P4"_s, u"O1"_s, u"Y2"_s, 10, 0.1, 0.5);
         },
         ErrorCode::NetworkLoop, u"P4"},
        {"no outfall", [](Network& n) { n.nodes[3].outfall = false; }, ErrorCode::NetworkNoOutfall,
         u"P1、P2、P3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Network n = Chain();
        c.spoil(n);
        const Result<NetworkOrder> order = OrderNetwork(n);
        ASSERT_FALSE(order.ok());
        EXPECT_EQ(order.error().code, c.code);
        EXPECT_TRUE(order.error().Text().contains(QString::fromUtf16(c.names)))
            << order.error().Text().toStdString();
        // Nothing is designed either.
        EXPECT_FALSE(DesignNetwork(n, Intensity, OneSeries()).ok());
    }
    // Lengths come from the coordinates where none is given.
    Network n = Chain();
    n.pipes[0].length_m.reset();
    n.nodes[0].x_m = 0;
    n.nodes[0].y_m = 0;
    n.nodes[1].x_m = 30;
    n.nodes[1].y_m = 40;
    const Result<NetworkOrder> order = OrderNetwork(n);
    ASSERT_TRUE(order.ok());
    EXPECT_DOUBLE_EQ(order->length_m[0], 50);
}

// A network put together by any reader reaches the design only with numbers a sewer has; the
// design refuses any other by its node, pipe or setting, and takes the range's bounds.
TEST(NetworkDesign, ANumberNoSewerHasIsRefusedByWhatItBelongsTo) {
    const struct {
        const char* what;
        std::function<void(Network&)> spoil;
        const char16_t* text; // nullptr: designed
    } cases[] = {
        {"ground of 1e308", [](Network& n) { n.nodes[1].ground_m = 1e308; },
         u"检查井 Y2 的地面标高为 1E308，应在 -500～9000 m 之间"},
        {"ground of -INF", [](Network& n) { n.nodes[1].ground_m = -INFINITY; },
         u"检查井 Y2 的地面标高为 -INF，应在 -500～9000 m 之间"},
        {"a NaN coordinate", [](Network& n) { n.nodes[0].x_m = NAN; },
         u"检查井 Y1 的坐标X为 NAN，应在 -100000000～100000000 m 之间"},
        {"an area of 1e308", [](Network& n) { n.pipes[0].area_ha = 1e308; },
         u"管段 P1 的汇水面积为 1E308，应在 0～100000 ha 之间"},
        {"a negative added flow", [](Network& n) { n.pipes[1].addedFlow_ls = -200; },
         u"管段 P2 的附加流量为 -200，应在 0～1000000 L/s 之间"},
        {"a return period of 1e308", [](Network& n) { n.settings.returnPeriod_y = 1e308; },
         u"设计参数「重现期P」为 1E308，应在 0.1～1000 年之间"},
        {"a minimum velocity of 0", [](Network& n) { n.settings.minVelocity_ms = 0; },
         u"设计参数「最小流速」为 0，应在 0.1～3 m/s 之间"},
        {"a negative minimum cover", [](Network& n) { n.settings.minCover_m = -0.5; },
         u"设计参数「最小覆土」为 -0.5，应在 0～5 m 之间"},
        {"a negative maximum depth", [](Network& n) { n.settings.maxDepth_m = -1; },
         u"设计参数「最大埋深」为 -1，应在 0.5～30 m 之间"},
        {"the bounds",
         [](Network& n) {
             n.nodes[0].ground_m = 9000;
             n.pipes[0].addedFlow_ls = 0;
             n.settings.returnPeriod_y = 1000;
             n.settings.minCover_m = 0;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Network n = Chain();
        c.spoil(n);
        const Result<NetworkDesign> design = DesignNetwork(n, Intensity, OneSeries());
        if (!c.text) {
            EXPECT_TRUE(design.ok()) << design.error().Text().toStdString();
            continue;
        }
        ASSERT_FALSE(design.ok());
        EXPECT_EQ(design.error().code, ErrorCode::NetworkNumberOutOfRange);
        EXPECT_EQ(design.error().Text(), QString::fromUtf16(c.text))
            << design.error().Text().toStdString();
    }
}

// The design's P is refused as the main calculation refuses it, a city's own rule included.
TEST(NetworkDesign, AReturnPeriodIsTakenAsTheMainCalculationTakesIt) {
    const struct {
        const char16_t* city;
        double P;
        const char16_t* text; // nullptr: taken
    } cases[] = {
        {u"北京", 1e308, u"设计参数「重现期P」为 1E308，应在 0.1～1000 年之间"},
        {u"北京", 0.05, u"设计参数「重现期P」为 0.05，应在 0.1～1000 年之间"},
        {u"北京", 0.5, nullptr},
        {u"北京", 1000, nullptr},
        {u"成都", 1, u"设计参数「重现期P」为 1，应大于 1 年、不超过 1000 年"},
        {u"成都", 1.5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P);
        const std::optional<Error> refused = ReturnPeriodFault(QString::fromUtf16(c.city), c.P);
        if (!c.text) {
            EXPECT_FALSE(refused.has_value());
            continue;
        }
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->Text(), QString::fromUtf16(c.text)) << refused->Text().toStdString();
    }
}

TEST(NetworkDesign, AMaterialWithoutTheSizeIsRefusedNotDesignedOnZeroElevations) {
    Network n = Chain();
    n.pipes[0].material = u"没有这种管"_s;
    EXPECT_FALSE(DesignNetwork(n, Intensity, OneSeries()).ok());
    n = Chain();
    n.pipes[1].fixedDiameter_mm = 450;
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_FALSE(d.ok());
    EXPECT_TRUE(d.error().Text().contains(u"P2"_s));
}

// A ditch at the end of the chain: the ground's slope, the shallowest depth (in steps of 1 mm)
// that carries Q by Manning on the open rectangle, and its bed never above the pipe's entering.
TEST(NetworkDesign, ADitchTakesTheDepthThatCarriesItsFlow) {
    Network n = Chain();
    NetworkPipe& ditch = n.pipes[2];
    ditch.material = u"矩形明沟"_s;
    ditch.ditchWidth_m = 0.6;
    ditch.ditchRoughness = 0.015;
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(d.ok()) << d.error().Text().toStdString();
    const DesignedPipe& p = Row(*d, n, u"P3"_s);
    ASSERT_TRUE(p.ditch);
    EXPECT_NEAR(p.slope_permille, 5.0, 1e-9); // (9.7 − 9.5) / 40
    const auto manning_ls = [](double h) {
        const double area = 0.6 * h, radius = area / (0.6 + 2 * h);
        return area * std::pow(radius, 2.0 / 3.0) * std::sqrt(0.005) / 0.015 * 1000;
    };
    EXPECT_GE(manning_ls(p.ditchDepth_m), p.flow_ls - 1e-6);
    EXPECT_LT(manning_ls(p.ditchDepth_m - 0.001), p.flow_ls);
    EXPECT_NEAR(p.capacity_ls, manning_ls(p.ditchDepth_m), 1e-6);
    const DesignedPipe& above = Row(*d, n, u"P2"_s);
    // Shallower than the pipe above, so its bed, not its surface, meets the pipe's invert.
    EXPECT_NEAR(p.invertUp_m,
                std::min(std::min(above.crownDown_m, 9.7) - p.ditchDepth_m, above.invertDown_m),
                1e-9);
    EXPECT_NEAR(p.invertUp_m, above.invertDown_m, 1e-9);
    EXPECT_NEAR(p.crownUp_m, p.invertUp_m + p.ditchDepth_m, 1e-9);
    EXPECT_TRUE(p.flags.isEmpty()) << p.flags.join(u"; "_s).toStdString();

    ditch.ditchWidth_m = 0; // a section without its width
    const Result<NetworkDesign> refused = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ErrorCode::NetworkDitchMaterial);
}

// A short pipe down steep ground: it runs at the maximum velocity's slope and drops at its
// upstream manhole instead of following the ground, and the pipes below keep their sizes.
TEST(NetworkDesign, SteepGroundGivesADropNotTheLargestSizeDownstream) {
    Network n = Chain();
    n.nodes[1].ground_m = 8.5; // P1 falls 1.5 m over 50 m (30 ‰), P2 rises
    n.pipes[0].length_m = 5;   // 300 ‰
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    ASSERT_TRUE(d.ok()) << d.error().Text().toStdString();
    const DesignedPipe& p1 = Row(*d, n, u"P1"_s);
    EXPECT_TRUE(p1.sized);
    EXPECT_TRUE(p1.flags.isEmpty()) << p1.flags.join(u"; "_s).toStdString();
    EXPECT_LE(p1.velocity_ms, 5 + 1e-9);
    EXPECT_GT(p1.dropUp_m, 0.5);
    // The drop keeps the minimum cover at the downstream end.
    EXPECT_NEAR(p1.coverDown_m, 0.7, 1e-9);
    EXPECT_NEAR(p1.invertUp_m, 10 - 0.7 - p1.inner_mm / 1000 - p1.dropUp_m, 1e-9);
    EXPECT_LT(Row(*d, n, u"P3"_s).nominal_mm, 1000);
}
