/*
 * Checks a network and works out its flow order in stages: ids, ends and values pipe by pipe, then
 * the ways out of the nodes, then a walk downstream from each pipe, and last a topological sort.
 * The first stage to find a fault returns it, and each later stage leans on the earlier ones: the
 * walk needs a single outlet per node, and the sort needs a network without loops. The per-pipe
 * lists in the result are filled in step with the network's pipes, so one index serves them all.
 */
#include "engine/network/network_order.h"

#include <QHash>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString Joined(const QStringList& ids) {
    return ids.join(u"、"_s);
}

// Twelve significant digits, so that a refused value just outside its range, such as 1.0000001,
// does not read as 1.
QString Number(double value) {
    return QString::number(value, 'g', 12);
}

} // namespace

Result<NetworkOrder> OrderNetwork(const Network& network) {
    const QList<NetworkNode>& nodes = network.nodes;
    const QList<NetworkPipe>& pipes = network.pipes;
    if (pipes.isEmpty())
        return Error::Of(ErrorCode::NetworkEmpty);

    QHash<QString, int> nodeIndex;
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodeIndex.contains(nodes[i].id))
            return Error::Of(ErrorCode::NetworkDuplicateId, nodes[i].id,
                             {u"检查井"_s, nodes[i].id});
        nodeIndex.insert(nodes[i].id, i);
    }
    QSet<QString> pipeIds;
    NetworkOrder order;
    for (const NetworkPipe& pipe : pipes) {
        if (pipeIds.contains(pipe.id))
            return Error::Of(ErrorCode::NetworkDuplicateId, pipe.id, {u"管段"_s, pipe.id});
        pipeIds.insert(pipe.id);
        // Both ends pass through the same checks; into refers to the list of the result that takes
        // the index found.
        const struct {
            const QString& node;
            QString end;
            QList<int>& into;
        } ends[] = {{pipe.from, u"起点"_s, order.fromNode}, {pipe.to, u"终点"_s, order.toNode}};
        for (const auto& end : ends) {
            const int index = nodeIndex.value(end.node, -1);
            if (index < 0)
                return Error::Of(ErrorCode::NetworkNodeMissing, pipe.id,
                                 {pipe.id, end.end, end.node});
            // Tested per pipe end, so a node no pipe touches may lack a ground elevation.
            if (!nodes[index].ground_m)
                return Error::Of(ErrorCode::NetworkGroundMissing, end.node, {end.node});
            end.into.append(index);
        }
        // The range is tested and then negated so that NaN, which fails every comparison, is
        // refused as well.
        if (!(pipe.runoff > 0 && pipe.runoff <= 1))
            return Error::Of(ErrorCode::NetworkRunoffOutOfRange, pipe.id,
                             {pipe.id, Number(pipe.runoff)});
        // NaN is not below zero, hence the separate test for a finite value.
        if (pipe.area_ha < 0 || !std::isfinite(pipe.area_ha))
            return Error::Of(ErrorCode::NetworkAreaNegative, pipe.id,
                             {pipe.id, Number(pipe.area_ha)});
        const NetworkNode& a = nodes[order.fromNode.last()];
        const NetworkNode& b = nodes[order.toNode.last()];
        if (pipe.length_m) {
            if (!(*pipe.length_m > 0))
                return Error::Of(ErrorCode::NetworkLengthNegative, pipe.id,
                                 {pipe.id, Number(*pipe.length_m)});
            // A given length wins over the coordinates, which may differ from it.
            order.length_m.append(*pipe.length_m);
        } else if (a.x_m && a.y_m && b.x_m && b.y_m) {
            order.length_m.append(std::hypot(*b.x_m - *a.x_m, *b.y_m - *a.y_m));
        } else {
            return Error::Of(ErrorCode::NetworkLengthMissing, pipe.id, {pipe.id});
        }
    }

    // One way out of every manhole and none out of an outfall.
    QHash<int, QStringList> leaving;
    QHash<int, int> outlet; // node → the pipe leaving it
    // outlet keeps one pipe per node; the check below refuses a node with two, so from there on
    // the entry is the only one.
    for (int p = 0; p < pipes.size(); ++p) {
        leaving[order.fromNode[p]].append(pipes[p].id);
        outlet.insert(order.fromNode[p], p);
    }
    for (auto it = leaving.cbegin(); it != leaving.cend(); ++it) {
        const NetworkNode& node = nodes[it.key()];
        if (node.outfall)
            return Error::Of(ErrorCode::NetworkOutfallHasOutlet, node.id,
                             {node.id, Joined(it.value())});
        if (it.value().size() > 1)
            return Error::Of(ErrorCode::NetworkTwoOutlets, node.id, {node.id, Joined(it.value())});
    }

    // Following each pipe downstream must end at an outfall; with one way out of every node, a
    // walk that comes back to a pipe it passed is a loop. Each pipe is settled once: a walk stops
    // at a pipe an earlier walk settled.
    enum class Fate { Unknown, Walking, Drains, Stranded };
    QList<Fate> fate(pipes.size(), Fate::Unknown);
    QStringList stranded;
    for (int p = 0; p < pipes.size(); ++p) {
        QList<int> walked;
        int at = p;
        Fate end = Fate::Unknown;
        while (end == Fate::Unknown) {
            // Earlier walks have settled all their pipes, so a Walking mark belongs to this walk.
            // The list starts at the pipe met again: a walk 0, 1, 2 that returns to 1 names 1 and
            // 2 and leaves out 0, which only leads into the loop.
            if (fate[at] == Fate::Walking) {
                QStringList loop;
                for (qsizetype i = walked.indexOf(at); i < walked.size(); ++i)
                    loop << pipes[walked[i]].id;
                return Error::Of(ErrorCode::NetworkLoop, QString(), {Joined(loop)});
            }
            if (fate[at] != Fate::Unknown) {
                end = fate[at];
                break;
            }
            fate[at] = Fate::Walking;
            walked << at;
            const int down = order.toNode[at];
            if (nodes[down].outfall)
                end = Fate::Drains;
            else if (!outlet.contains(down))
                end = Fate::Stranded;
            else
                at = outlet.value(down);
        }
        // All the pipes of one walk lie on the same path, so they share its end.
        for (int w : std::as_const(walked))
            fate[w] = end;
    }
    // Collected over the whole network, so that one error names all the stranded pipes in their
    // listed order.
    for (int p = 0; p < pipes.size(); ++p)
        if (fate[p] == Fate::Stranded)
            stranded << pipes[p].id;
    if (!stranded.isEmpty())
        return Error::Of(ErrorCode::NetworkNoOutfall, QString(), {Joined(stranded)});

    // Flow order: a pipe once every pipe entering its upstream node is placed, the heads in the
    // order the engineer listed them.
    order.entering.resize(pipes.size());
    QHash<int, QList<int>> endingAt;
    for (int p = 0; p < pipes.size(); ++p)
        endingAt[order.toNode[p]].append(p);
    // How many entering pipes are not yet placed. With two pipes ending where a third begins, the
    // third starts at 2 and becomes ready when the second of them is placed.
    QList<int> waiting(pipes.size());
    QList<int> ready;
    for (int p = 0; p < pipes.size(); ++p) {
        order.entering[p] = endingAt.value(order.fromNode[p]);
        waiting[p] = int(order.entering[p].size());
        if (waiting[p] == 0)
            ready << p;
    }
    // ready is the queue and grows inside the loop, so it is walked by index; an iterator could be
    // invalidated by the append. With loops refused above, every pipe gets its turn.
    for (qsizetype next = 0; next < ready.size(); ++next) {
        const int p = ready[next];
        order.pipesInFlowOrder << p;
        const int down = order.toNode[p];
        if (outlet.contains(down) && --waiting[outlet.value(down)] == 0)
            ready << outlet.value(down);
    }
    return order;
}
