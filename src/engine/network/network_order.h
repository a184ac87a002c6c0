#pragma once

#include "common/result.h"
#include "engine/network/network.h"

#include <QList>

// The network checked to be a tree that drains to outfalls, with its pipes in flow order.
struct NetworkOrder {
    QList<int> pipesInFlowOrder; // indices into Network::pipes, every pipe after those above it
    QList<QList<int>> entering;  // per pipe: the pipes that end at its upstream node
    QList<int> fromNode, toNode; // per pipe: indices into Network::nodes
    QList<double> length_m;      // per pipe: given, or from the coordinates
};

// Refuses, naming the pipes or nodes: an empty network, an id given twice, a pipe whose node
// does not exist, a missing ground elevation, ψ outside (0, 1], a negative or missing length
// (no length and no coordinates), a negative area, an outfall with a pipe leaving it, a manhole
// with two pipes leaving it, a loop, and pipes that reach no outfall.
Result<NetworkOrder> OrderNetwork(const Network& network);
