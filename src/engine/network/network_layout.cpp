/*
 * Gives back the stored coordinates when the set is complete; otherwise a depth-first walk from
 * the nodes with no way out hands a row to each head and averages rows on the way back down. The
 * walk and the second pass share the done marks, so a node is placed once.
 */
#include "engine/network/network_layout.h"

#include <QHash>

#include <algorithm>
#include <functional>

QList<QPointF> NetworkPlanPositions(const Network& network) {
    const qsizetype count = network.nodes.size();
    if (count > 0 && std::all_of(network.nodes.cbegin(), network.nodes.cend(),
                                 [](const NetworkNode& n) { return n.x_m && n.y_m; })) {
        QList<QPointF> at;
        for (const NetworkNode& n : network.nodes)
            at << QPointF(*n.x_m, *n.y_m);
        return at;
    }
    QHash<QString, int> index;
    for (int i = 0; i < count; ++i)
        index.insert(network.nodes[i].id, i);
    QList<QList<int>> upstream(count);
    QList<int> downstream(count, -1);
    for (const NetworkPipe& p : network.pipes) {
        const int from = index.value(p.from, -1), to = index.value(p.to, -1);
        // Also passes over a second pipe leaving a node, so that no node is listed under two
        // others.
        if (from < 0 || to < 0 || downstream[from] >= 0)
            continue;
        downstream[from] = to;
        upstream[to] << from;
    }
    QList<QPointF> at(count, QPointF());
    QList<bool> done(count, false);
    double row = 0;
    std::function<double(int, int)> place = [&](int node, int depth) -> double {
        done[node] = true;
        double sum = 0;
        int drained = 0;
        for (int up : upstream[node]) {
            if (done[up])
                continue; // a loop: the plan only must not hang
            sum += place(up, depth + 1);
            ++drained;
        }
        // Two heads on rows 0 and 1 put their junction on row 0.5, at y = -15.
        const double y = drained > 0 ? sum / drained : row++;
        at[node] = QPointF(-depth * 50.0, -y * 30.0);
        return y;
    };
    for (int i = 0; i < count; ++i)
        if (downstream[i] < 0 && !done[i])
            place(i, 0);
    // What is still unplaced lies on a loop or drains into one.
    for (int i = 0; i < count; ++i)
        if (!done[i])
            place(i, 0);
    return at;
}
