#include "common/decimal_rounding.h"
#include "engine/network/network_design.h"
#include "engine/network/network_profile.h"
#include "engine/network/network_table.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Stands in for a pipe catalogue so that the design depends on nothing outside this file. It gives
// the same six sizes for any material name and refuses none.
class OneSeries final : public PipeSeriesSource {
public:
    Result<PipeDescriptor> Series(const QString& name) const override {
        PipeDescriptor d;
        d.PipeName = name;
        d.NominalDiameters = {u"300"_s, u"400"_s, u"500"_s, u"600"_s, u"800"_s, u"1000"_s};
        // Inner equals nominal, so DN300 is calculated as exactly 300 mm.
        d.InnerDiameters = d.NominalDiameters;
        d.Prefix = u"DN"_s;
        d.CrudeRadio = 0.013;
        d.PipeType = u"塑料管"_s;
        return d;
    }
    // The flag is ignored: for this source a series is usable whenever it exists.
    Result<PipeDescriptor> UsableSeries(const QString& name, bool) const override {
        return Series(name);
    }
    DownpipeChoice SmallestDownpipe(const QString&, double) const override { return {}; }
    bool ServesAsDownpipe(const QString&) const override { return true; }
};

// Intensity falls as the time grows, so a pipe reached later sees weaker rain: about 399 at 0
// minutes and 246 at 10. The offset of 10 keeps the base of the power above zero at t = 0.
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
                 double area) {
    NetworkPipe p;
    p.id = id;
    p.from = from;
    p.to = to;
    p.length_m = length;
    p.area_ha = area;
    // Runoff and material are the same for every pipe made here; a test that needs another
    // material changes the pipe afterwards, as the ditch test does.
    p.runoff = 0.7;
    p.material = u"HDPE"_s;
    return p;
}

// Branch A (two long pipes) and branch B (one short pipe, far more area) join at J; B's pipe is
// smaller than the joining pipe, so crown alignment drops the invert at J.
Network Y() {
    Network n;
    n.nodes = {Node(u"A1"_s, 10.0), Node(u"A2"_s, 9.9), Node(u"B1"_s, 10.0), Node(u"J"_s, 9.8),
               Node(u"O"_s, 9.6, true)};
    // The order matters: the ditch test reaches J-O as index 3. From B1 the path is 30 + 50 = 80 m
    // long, from A1 it is 120 + 120 + 50 = 290 m.
    n.pipes = {Pipe(u"A-1"_s, u"A1"_s, u"A2"_s, 120, 0.4),
               Pipe(u"A-2"_s, u"A2"_s, u"J"_s, 120, 0.4), Pipe(u"B-1"_s, u"B1"_s, u"J"_s, 30, 0.6),
               Pipe(u"J-O"_s, u"J"_s, u"O"_s, 50, 1.5)};
    return n;
}

// Keeps a design together with the network it was made from, because a DesignedPipe knows its pipe
// only by index into network.pipes. Pairing it with another network would resolve the ids wrongly.
struct Designed {
    Network network;
    NetworkDesign design;
    // Finds a pipe by id through that index, so the order of design.pipes does not matter. The
    // reference points into this object and lives no longer than it does. An unknown id throws,
    // which gtest reports as a failure of the running test.
    const DesignedPipe& Of(const QString& id) const {
        for (const DesignedPipe& p : design.pipes)
            if (network.pipes[p.pipe].id == id)
                return p;
        throw std::runtime_error("no such pipe");
    }
};

Designed Design(const Network& n) {
    const Result<NetworkDesign> d = DesignNetwork(n, Intensity, OneSeries());
    // A failed design throws with its own error text, so a broken fixture shows up as such and not
    // as a wrong profile.
    if (!d.ok())
        throw std::runtime_error(d.error().Text().toStdString());
    return {n, *d};
}

// The paper a text covers, as the drawing reckons its width.
QRectF Box(const ProfileText& t) {
    // The anchor fixes where the text starts along its own direction: a centred text 10 mm wide
    // runs from -5 to 5, a right-anchored one from -10 to 0. Across that direction the text is
    // centred on the anchor point.
    const double w = ProfileTextWidth(t.text, t.height_mm);
    const double x0 = t.anchor == TextAnchor::Left     ? 0
                      : t.anchor == TextAnchor::Centre ? -w / 2
                                                       : -w;
    const double a = t.angle_deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // Turns the four corners about the anchor point and keeps their extremes, which start beyond
    // any real coordinate. A centred text of 10 by 2 mm at 90 degrees gives a box 2 wide and 10
    // high. For slanted angles the box is larger than the text itself.
    double left = 1e300, bottom = 1e300, right = -1e300, top = -1e300;
    for (const double u : {x0, x0 + w})
        for (const double v : {-t.height_mm / 2, t.height_mm / 2}) {
            const double x = t.at.x() + u * c - v * s, y = t.at.y() + u * s + v * c;
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
    // y grows upwards here, so QRectF's "top" receives the smallest y. Containing and intersecting
    // work the same either way.
    return QRectF(left, bottom, right - left, top - bottom);
}

} // namespace

TEST(NetworkProfile, FollowsTheOutletsFromABranchHeadToTheOutfall) {
    const Designed y = Design(Y());
    const Result<NetworkProfile> p = ProfileFrom(y.network, y.design, u"B1"_s);
    ASSERT_TRUE(p.ok()) << p.error().Text().toStdString();
    ASSERT_EQ(p->manholes.size(), 3);
    ASSERT_EQ(p->pipes.size(), 2);
    const struct {
        const char16_t* id;
        double station, ground;
        bool outfall;
    } holes[] = {{u"B1", 0, 10.0, false}, {u"J", 30, 9.8, false}, {u"O", 80, 9.6, true}};
    // SCOPED_TRACE adds the index to a failure message, which would otherwise not say which
    // manhole differed.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->manholes[i].id, QString::fromUtf16(holes[i].id));
        EXPECT_DOUBLE_EQ(p->manholes[i].station_m, holes[i].station);
        EXPECT_DOUBLE_EQ(p->manholes[i].ground_m, holes[i].ground);
        EXPECT_EQ(p->manholes[i].outfall, holes[i].outfall);
    }
    const DesignedPipe& b = y.Of(u"B-1"_s);
    const DesignedPipe& j = y.Of(u"J-O"_s);
    EXPECT_EQ(p->pipes[0].id, u"B-1"_s);
    EXPECT_EQ(p->pipes[1].id, u"J-O"_s);
    EXPECT_EQ(p->pipes[1].size, u"DN%1"_s.arg(j.nominal_mm));
    EXPECT_DOUBLE_EQ(p->pipes[1].slope_permille, j.slope_permille);
    EXPECT_DOUBLE_EQ(p->pipes[0].crownDown_m, b.crownDown_m);
    // The start has no pipe arriving, the outfall none leaving; J drops between them.
    EXPECT_FALSE(p->manholes[0].invertIn_m);
    EXPECT_DOUBLE_EQ(p->manholes[0].invertOut_m.value(), b.invertUp_m);
    EXPECT_DOUBLE_EQ(p->manholes[1].invertIn_m.value(), b.invertDown_m);
    EXPECT_DOUBLE_EQ(p->manholes[1].invertOut_m.value(), j.invertUp_m);
    // Proves that J really has a drop of more than 5 cm. Without it the arriving and leaving
    // inverts could be equal, and a profile that swapped them would still pass.
    EXPECT_LT(j.invertUp_m, b.invertDown_m - 0.05);
    EXPECT_DOUBLE_EQ(p->manholes[1].Bottom_m(), j.invertUp_m);
    EXPECT_FALSE(p->manholes[2].invertOut_m);

    // From the middle of the longer branch the chainage starts again at 0.
    const Result<NetworkProfile> mid = ProfileFrom(y.network, y.design, u"A2"_s);
    ASSERT_TRUE(mid.ok());
    QStringList ids;
    for (const ProfileManhole& m : mid->manholes)
        ids << m.id;
    EXPECT_EQ(ids, (QStringList{u"A2"_s, u"J"_s, u"O"_s}));
    // 120 m of A-2 plus 50 m of J-O; A-1 lies upstream of the start and does not count.
    EXPECT_DOUBLE_EQ(mid->manholes[2].station_m, 170);
}

TEST(NetworkProfile, RefusesAPathItCannotDraw) {
    const Designed y = Design(Y());
    NetworkDesign partial = y.design;
    // Only the copy loses J-O. The indices in the remaining pipes stay valid because they refer to
    // the network, which is left whole.
    partial.pipes.removeIf(
        [&](const DesignedPipe& p) { return y.network.pipes[p.pipe].id == u"J-O"_s; });
    // One row for each way to fail: a node that does not exist, a start with nowhere to go, and a
    // path whose second pipe has no design. In the last row B-1 is still designed, so the refusal
    // must come from further down the path and name J-O.
    const struct {
        const char16_t* node;
        const NetworkDesign* design;
        ErrorCode code;
        QStringList args;
    } cases[] = {
        {u"Y9", &y.design, ErrorCode::NetworkProfileNodeMissing, {u"Y9"_s}},
        {u"O", &y.design, ErrorCode::NetworkProfileNoOutlet, {u"出水口"_s, u"O"_s}},
        {u"B1", &partial, ErrorCode::NetworkProfileNotDesigned, {u"J-O"_s}},
    };
    for (const auto& c : cases) {
        const Result<NetworkProfile> p =
            ProfileFrom(y.network, *c.design, QString::fromUtf16(c.node));
        ASSERT_FALSE(p.ok()) << QString::fromUtf16(c.node).toStdString();
        EXPECT_EQ(p.error().code, c.code);
        EXPECT_EQ(p.error().args, c.args);
    }
}

TEST(NetworkProfile, LaysTheLinesOutAtTheScalesAboveARoundDatum) {
    const Designed y = Design(Y());
    const NetworkProfile p = *ProfileFrom(y.network, y.design, u"B1"_s);
    ProfileSettings s;
    // One metre becomes 1000 / 500 = 2 mm across and 1000 / 50 = 20 mm up, the factors used below.
    // J at 30 m thus lies 60 mm right of the start.
    s.horizontalScale = 500;
    s.verticalScale = 50;
    const Result<ProfileDrawing> d = LayOutProfile(p, s);
    ASSERT_TRUE(d.ok()) << d.error().Text().toStdString();
    const double lowest = y.Of(u"J-O"_s).invertDown_m;
    // With no datum set, the layout takes a whole metre at least 0.5 m below the lowest invert,
    // which is at the outfall. An invert of 7.8 gives 7, one of 7.2 gives 6.
    EXPECT_DOUBLE_EQ(d->datum_m, std::floor(lowest - 0.5));
    QList<QPointF> ground;
    for (const ProfileLine& l : d->lines)
        if (l.layer == ProfileLayer::Ground)
            ground = l.points;
    ASSERT_EQ(ground.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Measured from the first point, so the left margin does not enter the check.
        EXPECT_NEAR(ground[i].x() - ground[0].x(), p.manholes[i].station_m * 2, 1e-9); // 1:500
        // The top edge of the band stands at the datum level; heights are counted from there.
        EXPECT_NEAR(ground[i].y() - d->bandTop_mm, (p.manholes[i].ground_m - d->datum_m) * 20,
                    1e-9); // 1:50
    }
    // The drop at J is written twice in the band: arriving, then leaving.
    QStringList texts;
    for (const ProfileText& t : d->texts)
        texts << t.text;
    for (const double invert : {y.Of(u"B-1"_s).invertDown_m, y.Of(u"J-O"_s).invertUp_m})
        EXPECT_TRUE(texts.contains(FormatDecimals(3, invert))) << invert;
    // Everything is on the paper.
    for (const ProfileText& t : d->texts)
        EXPECT_TRUE(QRectF(0, 0, d->width_mm, d->height_mm).contains(Box(t)))
            << t.text.toStdString();
}

// Manholes a metre or two apart at 1:1000 and a long id: no text may cover another.
TEST(NetworkProfile, TextsDoNotOverlapAtShortPipes) {
    Network n;
    // Y2, YS-103 and Y4 lie only 1.5 m and 2 m apart, which at 1:1000 is 1.5 mm and 2 mm of paper,
    // less than the texts of neighbouring manholes need side by side.
    n.nodes = {Node(u"Y1"_s, 10.0), Node(u"Y2"_s, 9.9), Node(u"YS-103"_s, 9.9), Node(u"Y4"_s, 9.85),
               Node(u"O"_s, 9.6, true)};
    n.pipes = {
        Pipe(u"P1"_s, u"Y1"_s, u"Y2"_s, 40, 0.4), Pipe(u"P2"_s, u"Y2"_s, u"YS-103"_s, 1.5, 0.1),
        Pipe(u"P3"_s, u"YS-103"_s, u"Y4"_s, 2, 2.0), Pipe(u"P4"_s, u"Y4"_s, u"O"_s, 60, 0.1)};
    const Designed net = Design(n);
    const NetworkProfile p = *ProfileFrom(net.network, net.design, u"Y1"_s);
    const Result<ProfileDrawing> d = LayOutProfile(p, ProfileSettings());
    ASSERT_TRUE(d.ok());
    // Starting k at i + 1 compares each pair once and no text with itself. Boxes that merely touch
    // do not count as intersecting.
    for (qsizetype i = 0; i < d->texts.size(); ++i)
        for (qsizetype k = i + 1; k < d->texts.size(); ++k)
            EXPECT_FALSE(Box(d->texts[i]).intersects(Box(d->texts[k])))
                << d->texts[i].text.toStdString() << " / " << d->texts[k].text.toStdString();
}

TEST(NetworkProfile, RefusesSettingsThatCannotBeDrawn) {
    const Designed y = Design(Y());
    const NetworkProfile p = *ProfileFrom(y.network, y.design, u"B1"_s);
    // Starts from the defaults and changes one setting, so a refusal can only come from the field
    // that the row names.
    const auto with = [](auto change) {
        ProfileSettings s;
        change(s);
        return s;
    };
    const struct {
        ProfileSettings settings;
        const char16_t* field;
    } cases[] = {
        {with([](ProfileSettings& s) { s.horizontalScale = 0; }), u"横向比例"},
        {with([](ProfileSettings& s) { s.verticalScale = -100; }), u"竖向比例"},
        {with([](ProfileSettings& s) { s.verticalScale = std::nan(""); }), u"竖向比例"},
        {with([](ProfileSettings& s) { s.textHeight_mm = 0; }), u"字高"},
        {with([](ProfileSettings& s) { s.datum_m = 9.0; }), u"基准标高"}, // above the inverts
    };
    for (const auto& c : cases) {
        const Result<ProfileDrawing> d = LayOutProfile(p, c.settings);
        ASSERT_FALSE(d.ok()) << QString::fromUtf16(c.field).toStdString();
        // The code is the same for every bad setting; only the field tells the user which one to
        // correct.
        EXPECT_EQ(d.error().code, ErrorCode::ProfileSettingInvalid);
        EXPECT_EQ(d.error().field, QString::fromUtf16(c.field));
    }
}

// A ditch has no diameter: the profile names its section as the table does, never a size of 0.
TEST(NetworkProfile, ADitchIsNamedByItsSection) {
    Network n = Y();
    // A reference into n, so the changes below reach the network that is designed. Index 3 is J-O;
    // B-1 stays a round pipe.
    NetworkPipe& ditch = n.pipes[3];
    ditch.material = u"矩形明沟"_s;
    ditch.ditchWidth_m = 0.8;
    ditch.ditchRoughness = 0.025;
    const Designed y = Design(n);
    const Result<NetworkProfile> p = ProfileFrom(y.network, y.design, u"B1"_s);
    ASSERT_TRUE(p.ok()) << p.error().Text().toStdString();
    EXPECT_EQ(p->pipes[1].size, DesignedSizeText(y.Of(u"J-O"_s)));
    // Comparing with DesignedSizeText alone would pass if both gave the same wrong text, so the
    // start is pinned too. The depth after the × is left open because the design chooses it.
    EXPECT_TRUE(p->pipes[1].size.startsWith(u"B×H 0.80×"_s)) << p->pipes[1].size.toStdString();
}

// A level typed in centimetres (1000 for 10.00 m) or a number far beyond any ground would make a
// drawing hundreds of metres high: refused, naming the manhole and its level, before anything is
// laid out. So is a path longer than any paper at the scale, a path of more pipes than a drawing
// holds, and a sheet that a long id makes too tall; the nearest cases within the limits pass.
TEST(NetworkProfile, RefusesDrawingsBeyondAnyPaperNamingTheCause) {
    // The design refuses a ground level beyond any real one; the drawing must still guard itself
    // against a level it is handed, so the absurd ones are set in the profile after the design.
    const auto designed = [](double groundA1) {
        Network n = Y();
        n.nodes[0].ground_m = std::min(groundA1, 1000.0);
        return Design(n);
    };
    const auto with = [](auto change) {
        ProfileSettings s;
        change(s);
        return s;
    };
    const struct {
        const char* name;
        double groundA1;
        ProfileSettings settings;
        ErrorCode code; // Message: drawn
        const char16_t* named;
    } cases[] = {
        {"metres", 10.0, {}, ErrorCode::Message, nullptr},
        {"centimetres",
         1000,
         {},
         ErrorCode::ProfileLevelsTooFar,
         u"井 A1 的设计地面标高 1000.000 m"},
        {"1.26e6",
         1.26e6,
         {},
         ErrorCode::ProfileLevelsTooFar,
         u"井 A1 的设计地面标高 1260000.000 m"},
        {"1e300", 1e300, {}, ErrorCode::ProfileLevelsTooFar, u"井 A1 的设计地面标高 1E300 m"},
        {"a datum far below", 10.0, with([](ProfileSettings& s) { s.datum_m = -1000; }),
         ErrorCode::ProfileLevelsTooFar, u"基准标高 -1000.000 m"},
        {"a tall scale", 10.0, with([](ProfileSettings& s) { s.verticalScale = 1; }),
         ErrorCode::ProfileLevelsTooFar, u"竖向比例 1:1 时图高 4 m"},
        {"a tall scale that fits", 10.0, with([](ProfileSettings& s) { s.verticalScale = 2; }),
         ErrorCode::Message, nullptr},
        {"a long scale", 10.0, with([](ProfileSettings& s) { s.horizontalScale = 4; }),
         ErrorCode::ProfileTooLong, u"路径长 290 m，横向比例 1:4"},
        {"a long scale that fits", 10.0, with([](ProfileSettings& s) { s.horizontalScale = 6; }),
         ErrorCode::Message, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Designed y = designed(c.groundA1);
        const Result<NetworkProfile> p = ProfileFrom(y.network, y.design, u"A1"_s);
        ASSERT_TRUE(p.ok()) << p.error().Text().toStdString();
        NetworkProfile profile = *p;
        profile.manholes[0].ground_m = c.groundA1;
        const Result<ProfileDrawing> d = LayOutProfile(profile, c.settings);
        if (c.code == ErrorCode::Message) {
            ASSERT_TRUE(d.ok()) << d.error().Text().toStdString();
            EXPECT_LE(d->width_mm, kLongestProfile_mm);
            EXPECT_LE(d->height_mm, kTallestProfile_mm);
            continue;
        }
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.error().code, c.code);
        EXPECT_EQ(d.error().field, u"A1"_s);
        EXPECT_TRUE(d.error().Text().contains(QString::fromUtf16(c.named)))
            << d.error().Text().toStdString();
    }
}

// A profile from the top of a chain of a hundred thousand pipes is refused at once, naming the
// pipes and the limit, instead of laying out kilometres of drawing; a chain of as many pipes as
// a drawing holds is drawn. An id long enough to make the sheet too tall is named.
TEST(NetworkProfile, ALongPathOrALongIdIsBounded) {
    const auto chain = [](int pipes, const QString& headId) {
        NetworkProfile p;
        for (int i = 0; i <= pipes; ++i) {
            ProfileManhole m;
            m.id = i == 0 ? headId : u"J%1"_s.arg(i);
            m.station_m = 20.0 * i;
            m.ground_m = 10;
            if (i > 0)
                m.invertIn_m = 8;
            if (i < pipes)
                m.invertOut_m = 8;
            m.outfall = i == pipes;
            p.manholes << m;
        }
        for (int i = 0; i < pipes; ++i) {
            ProfilePipe pipe;
            pipe.id = u"P%1"_s.arg(i);
            pipe.size = u"DN400"_s;
            pipe.length_m = 20;
            pipe.invertUp_m = pipe.invertDown_m = 8;
            pipe.crownUp_m = pipe.crownDown_m = 8.4;
            p.pipes << pipe;
        }
        return p;
    };
    const Result<ProfileDrawing> huge = LayOutProfile(chain(100'000, u"J0"_s), ProfileSettings());
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().code, ErrorCode::ProfileTooManyPipes);
    EXPECT_EQ(huge.error().args, (QStringList{u"J0"_s, u"100000"_s, u"1000"_s}));
    const Result<ProfileDrawing> most =
        LayOutProfile(chain(kMostProfilePipes, u"J0"_s), ProfileSettings());
    ASSERT_TRUE(most.ok()) << most.error().Text().toStdString();
    EXPECT_LE(most->width_mm, kLongestProfile_mm);

    EXPECT_TRUE(LayOutProfile(chain(2, QString(2000, u'W')), ProfileSettings()).ok());
    const Result<ProfileDrawing> tall =
        LayOutProfile(chain(2, QString(3000, u'W')), ProfileSettings());
    ASSERT_FALSE(tall.ok());
    EXPECT_EQ(tall.error().code, ErrorCode::ProfileTextTooLong);
    EXPECT_EQ(tall.error().args.value(0), u"高"_s);
    EXPECT_EQ(tall.error().args.value(3), QString(24, u'W') + u"…"_s);
}
