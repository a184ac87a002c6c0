#include "engine/network/network_layout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Network Of(const QStringList& nodes, const QList<QStringList>& pipes) {
    Network n;
    for (const QString& id : nodes) {
        NetworkNode node;
        node.id = id;
        node.ground_m = 10;
        n.nodes << node;
    }
    for (const QStringList& p : pipes) {
        NetworkPipe pipe;
        pipe.id = p[0] + u'>' + p[1];
        pipe.from = p[0];
        pipe.to = p[1];
        n.pipes << pipe;
    }
    return n;
}

} // namespace

// Laid out by hand: 50 m west per level, 30 m south per head, a node level with the mean of the
// nodes draining into it; the heads take their rows in the order the tree is walked from the
// outfalls, then what is left (a loop) from its first node.
TEST(NetworkLayout, TreesWithoutCoordinatesAreLaidOutFromTheirOutfalls) {
    const struct {
        const char* what;
        Network network;
        QList<QPointF> at;
    } cases[] = {
        {"chain",
         Of({u"Y1"_s, u"Y2"_s, u"Y3"_s, u"O"_s},
            {{u"Y1"_s, u"Y2"_s}, {u"Y2"_s, u"Y3"_s}, {u"Y3"_s, u"O"_s}}),
         {{-150, 0}, {-100, 0}, {-50, 0}, {0, 0}}},
        {"wye, a lone node and a loop",
         Of({u"A1"_s, u"A2"_s, u"B1"_s, u"J"_s, u"O"_s, u"X"_s, u"L1"_s, u"L2"_s},
            {{u"A1"_s, u"A2"_s},
             {u"A2"_s, u"J"_s},
             {u"B1"_s, u"J"_s},
             {u"J"_s, u"O"_s},
             {u"L1"_s, u"L2"_s},
             {u"L2"_s, u"L1"_s}}),
         {{-150, 0}, {-100, 0}, {-100, -30}, {-50, -15}, {0, -15}, {0, -60}, {0, -90}, {-50, -90}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NetworkPlanPositions(c.network), c.at);
    }
}

TEST(NetworkLayout, CoordinatesAreKeptWhereEveryNodeHasThem) {
    Network n = Of({u"A"_s, u"B"_s}, {{u"A"_s, u"B"_s}});
    n.nodes[0].x_m = 3;
    n.nodes[0].y_m = 4;
    EXPECT_EQ(NetworkPlanPositions(n), (QList<QPointF>{{-50, 0}, {0, 0}}));
    n.nodes[1].x_m = 5;
    n.nodes[1].y_m = 6;
    EXPECT_EQ(NetworkPlanPositions(n), (QList<QPointF>{{3, 4}, {5, 6}}));
}
