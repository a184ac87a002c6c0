#include "engine/network/network_layout.h"

#include <QHash>

#include <algorithm>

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
        if (from < 0 || to < 0 || downstream[from] >= 0)
            continue;
        downstream[from] = to;
        upstream[to] << from;
    }
    QList<QPointF> at(count, QPointF());
    QList<bool> done(count, false);
    double row = 0;
    // Depth first from each root, on a stack of its own: a chain of a hundred thousand pipes is
    // as deep as it is long, far beyond what the call stack holds. A node lies level with the
    // mean of the nodes draining into it; a head takes the next row.
    struct Visit {
        int node;
        int depth;
        qsizetype next = 0; // into upstream[node]
        double sum = 0;
        int drained = 0;
    };
    QList<Visit> stack;
    const auto place = [&](int root) {
        done[root] = true;
        stack.append({root, 0});
        while (!stack.isEmpty()) {
            Visit& v = stack.last();
            if (v.next < upstream[v.node].size()) {
                const int up = upstream[v.node][v.next++];
                if (done[up])
                    continue; // a loop: the plan only must not hang
                done[up] = true;
                const int depth = v.depth + 1;
                stack.append({up, depth});
                continue;
            }
            const double y = v.drained > 0 ? v.sum / v.drained : row++;
            at[v.node] = QPointF(-v.depth * 50.0, -y * 30.0);
            stack.removeLast();
            if (!stack.isEmpty()) {
                stack.last().sum += y;
                ++stack.last().drained;
            }
        }
    };
    for (int i = 0; i < count; ++i)
        if (downstream[i] < 0 && !done[i])
            place(i);
    for (int i = 0; i < count; ++i)
        if (!done[i])
            place(i);
    return at;
}
