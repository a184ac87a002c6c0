#pragma once

#include "common/result.h"
#include "engine/network/network.h"

#include <QByteArray>
#include <QString>

// A storm-sewer network as the engineer saves it: the network, and the city and formula whose
// intensity it is designed with. The file is JSON:
//   {"format": "raindesk-network", "version": 1,
//    "design": {"province", "city", "formula" (number from 1, 0: the city's own choice),
//               "mainFormulaFirst" (总公式优先: the formula picked holds where the city's
//               formula is otherwise chosen by P and t; written only when true),
//               "returnPeriod_y", "t1_min", "minCover_m", "minVelocity_ms",
//               "maxVelocityMetal_ms", "maxVelocityOther_ms", "minSlopeSmall_permille",
//               "minSlopeSmallPlastic_permille", "smallDiameter_mm",
//               "alignment" ("crown" | "water-surface"), "allowSmallerDownstream",
//               "maxDepth_m", "minSlopeDitch_permille", "minVelocityDitch_ms"},
//                                         every key optional, the defaults otherwise
//    "nodes": [{"id", "ground_m", "x_m", "y_m", "fixedInvert_m", "outfall", "lowestInvert_m"}],
//    "pipes": [{"id", "from", "to", "length_m", "area_ha", "runoff", "material",
//               "addedFlow_ls", "diameter_mm", "slope_permille",
//               "ditchWidth_m", "ditchSideSlope", "ditchRoughness" (ditches)}]}
// A key that is absent or null is not given; a newer version is refused rather than half read.
struct NetworkFile {
    QString province;
    QString city;
    int formula = 0;
    Network network;
    bool mainFormulaFirst = false; // 总公式优先
};

inline constexpr int kNetworkFileVersion = 1;

// The file's content, or what is wrong with it, named by its place ("pipes[3].area_ha").
Result<NetworkFile> ParseNetworkFile(const QByteArray& json);
QByteArray NetworkFileJson(const NetworkFile& file);

Result<NetworkFile> ReadNetworkFile(const QString& path);
// Written whole or not at all: a crash mid-write leaves the old file.
Status WriteNetworkFile(const QString& path, const NetworkFile& file);
