#pragma once

#include <QList>
#include <QString>

#include <optional>

// A storm-sewer network as the engineer describes it: manholes and outfalls with their ground,
// pipes between them with the area each drains, and the design settings.

struct NetworkNode {
    QString id;
    std::optional<double> ground_m; // ground elevation; required
    std::optional<double> x_m;      // plan coordinates, for lengths and drawings
    std::optional<double> y_m;
    std::optional<double> fixedInvert_m;  // a connection to an existing sewer
    bool outfall = false;                 // 出水口: where the network ends
    std::optional<double> lowestInvert_m; // an outfall's lowest acceptable invert
};

struct NetworkPipe {
    QString id;
    QString from;                   // upstream node
    QString to;                     // downstream node
    std::optional<double> length_m; // from the coordinates when not given
    double area_ha = 0;             // own catchment
    double runoff = 0;              // ψ of the own catchment
    QString material;
    double addedFlow_ls = 0;
    std::optional<double> fixedDiameter_mm; // nominal
    std::optional<double> fixedSlope_permille;
    // A ditch (the material is one of the ditch kinds): its section, as the detailed calculation
    // takes it. Its depth is what the design finds.
    double ditchWidth_m = 0;   // bottom width
    double ditchSideSlope = 0; // horizontal run per unit of height; 0 for a rectangular ditch
    double ditchRoughness = 0; // Manning's n
};

enum class ManholeAlignment {
    Crown,        // 管顶平接
    WaterSurface, // 水面平接: the design water surfaces at the manhole
};

struct NetworkDesignSettings {
    double returnPeriod_y = 3;
    double t1_min = 10;
    double minCover_m = 0.7;      // over the pipe crown
    double minVelocity_ms = 0.75; // at full flow
    double maxVelocityMetal_ms = 10;
    double maxVelocityOther_ms = 5;
    double minSlopeSmall_permille = 3;        // DN ≤ 300
    double minSlopeSmallPlastic_permille = 2; // DN ≤ 300, plastic
    double smallDiameter_mm = 300;
    ManholeAlignment alignment = ManholeAlignment::Crown;
    bool allowSmallerDownstream = false;
    double maxDepth_m = 6;
    // Ditches: their slope where the ground gives less, and the velocity below which they silt.
    double minSlopeDitch_permille = 1;
    double minVelocityDitch_ms = 0.4;

    bool operator==(const NetworkDesignSettings&) const = default;
};

struct Network {
    NetworkDesignSettings settings;
    QList<NetworkNode> nodes;
    QList<NetworkPipe> pipes;
};
