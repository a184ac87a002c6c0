#pragma once

#include "engine/detail/segment_table.h"
#include "engine/network/network.h"
#include "engine/network/network_design.h"

// The detailed calculation's chain as a designed network, for a simulation of it. The chain
// knows lengths, slopes and sizes but no ground: the ground is taken level at an assumed datum,
// the first pipe starts at the minimum cover below it, every pipe falls by its slope, and each
// joins the next with their crowns level (a ditch's water surface counts as its crown), never
// with the next invert above the one arriving.
struct ChainElevations {
    double ground_m = 100.0; // an assumed level ground: the elevations are relative to it
    double cover_m = 0.7;    // over the crown of the first pipe
};

struct ChainNetwork {
    Network network;
    NetworkDesign design;
};

// Manholes are named as the detailed calculation numbers them ("1" … "n+1", the last being the
// outfall, free), pipes by their segment label ("1-2"). Each segment's own area and ψ drain to
// its upstream manhole. The segments must have been calculated (sizes, depths and slopes found).
ChainNetwork ChainAsNetwork(const SegmentList& segments, const ChainElevations& rule);
