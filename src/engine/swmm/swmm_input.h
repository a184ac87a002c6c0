#pragma once

#include "common/result.h"
#include "engine/hydraulics/pipe_series.h"
#include "engine/network/network.h"
#include "engine/network/network_design.h"
#include "engine/storm/chicago_storm.h"

#include <QList>
#include <QString>
#include <QStringList>

// SWMM 5 reads a line of at most 1,023 bytes with its line break; its ids have no limit of their
// own. An id here is cut to a length that keeps three of them and a row's numbers in a line.
inline constexpr qsizetype kSwmmMaxLineBytes = 1022; // without the line break
inline constexpr qsizetype kSwmmMaxIdBytes = 100;    // of UTF-8

// What a SWMM 5 model of a designed network assumes beyond the design itself. The defaults are
// those of an ordinary urban catchment; the manual lists them.
struct SwmmSettings {
    // Subcatchment width = own area / overland flow length: a pipe's own area reaches it through
    // inlets spaced along it, so the flow length is about the distance to the nearest inlet.
    double overlandFlowLength_m = 40;
    double slope_percent = 1.0;
    // Percent impervious from ψ, linear between the runoff coefficient of green land (0 %) and
    // that of roofs and paving (100 %), clamped outside.
    double runoffPervious = 0.15;
    double runoffImpervious = 0.90;
    double nImpervious = 0.012; // concrete, asphalt
    double nPervious = 0.15;    // short grass
    double storageImpervious_mm = 2.0;
    double storagePervious_mm = 5.0;
    double zeroStoragePercent = 25; // of the impervious area
    // Horton infiltration of a loam, dry at the start.
    double hortonMaxRate_mmh = 76.2;
    double hortonMinRate_mmh = 3.3;
    double hortonDecay_perh = 4.0;
    double hortonDryTime_d = 7.0;
    double hortonMaxVolume_mm = 0; // 0: no limit
    // A ditch is modelled with its design water depth plus this freeboard as its full height.
    double ditchFreeboard_m = 0.2;
    // The run lasts the storm plus this, for the network to drain.
    double tail_min = 120;
    // The dynamic wave's longest routing step; the report step is the largest whole number of
    // seconds up to a minute that divides the storm's step.
    double routingStep_s = 5;
    // Written first in the title section, one line each (a leading "[" and anything invisible are
    // replaced, a line too long is cut); SWMM shows only the first three.
    QStringList titleLines;
};

// Manning's n per pipe of the network (by index into Network::pipes): a ditch's own, a pipe's
// from its material. Refused: a material whose n is missing or not positive, and a material
// that cannot be read.
Result<QList<double>> SwmmRoughness(const Network& network, const PipeSeriesSource& series);

// The SWMM 5 input file of the designed network with the storm as its rainfall: flow units LPS,
// dynamic wave routing, one rain gage with the storm's intensities in mm/h, one subcatchment per
// pipe with an own area draining to the pipe's upstream node, junctions at the lowest invert of
// their pipes with conduit offsets as depths above it, and the outfalls free or fixed at their
// lowest invert when given. Every name of the file differs from every other without regard to
// letter case, whatever kind of object it names. An id SWMM would misread (blanks of any kind,
// semicolons, quotes, brackets, control and other invisible characters) has each of them replaced
// by "_", one longer than kSwmmMaxIdBytes is cut, and one that meets a name taken before it gets
// "_2", "_3", ...; each such id is listed in the title after the settings' lines. A pipe's
// subcatchment is "S_" and the pipe's name, the gage RG1 and its series DesignStorm (suffixed
// likewise where an id took them). No line is longer than kSwmmMaxLineBytes. Nodes no pipe
// touches are left out. The design must be of this network.
QString SwmmInputText(const Network& network, const NetworkDesign& design,
                      const ChicagoStorm& storm, const SwmmSettings& settings,
                      const QList<double>& roughness);
