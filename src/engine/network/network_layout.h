#pragma once

#include "engine/network/network.h"

#include <QList>
#include <QPointF>

// Where each node of the network lies on the plan, in metres with y to the north, by index into
// Network::nodes: its coordinates where every node has them; else a tree drawn from the outfalls,
// each node 50 m west of the node it drains to, the heads 30 m apart north to south and a node
// level with the middle of the nodes draining into it. A node no pipe reaches is a head of its
// own; a loop (which the design refuses) is broken where it closes.
QList<QPointF> NetworkPlanPositions(const Network& network);
