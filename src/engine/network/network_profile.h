#pragma once

#include "common/result.h"
#include "engine/network/network.h"
#include "engine/network/network_design.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// The longitudinal profile (纵断面图) of one path of a designed network: from a node down its
// outlet pipes to the outfall, and the drawing of it laid out on paper.

struct ProfileManhole {
    QString id;
    double station_m = 0; // chainage from the path's first node
    double ground_m = 0;
    std::optional<double> invertIn_m;  // the path's pipe arriving; none at the first node
    std::optional<double> invertOut_m; // the path's pipe leaving; none at the outfall
    bool outfall = false;
    // The lowest invert at the manhole, to which it is drawn.
    double Bottom_m() const;
};

// pipes[i] runs from manholes[i] to manholes[i + 1].
struct ProfilePipe {
    QString id;
    QString size; // "DN400"
    double slope_permille = 0;
    double length_m = 0;
    double invertUp_m = 0, invertDown_m = 0;
    double crownUp_m = 0, crownDown_m = 0;
    QStringList flags;
};

struct NetworkProfile {
    QList<ProfileManhole> manholes;
    QList<ProfilePipe> pipes;
    double Length_m() const { return manholes.isEmpty() ? 0 : manholes.last().station_m; }
};

// The path from nodeId down to its outfall. Refused: a node the network does not have, an outfall
// (nothing leaves it), a pipe of the path the design does not hold (a design of another network,
// or the network changed since).
Result<NetworkProfile> ProfileFrom(const Network& network, const NetworkDesign& design,
                                   const QString& nodeId);

struct ProfileSettings {
    double horizontalScale = 1000; // 1:1000
    double verticalScale = 100;    // 1:100
    // The level of the band's top line, where the vertical ruler starts. Not given: the whole
    // metre at least half a metre below the lowest invert.
    std::optional<double> datum_m;
    double textHeight_mm = 3; // the data band's values; captions and the title are scaled from it
};

// The drawing in millimetres of paper, x to the right and y upwards from the bottom left corner,
// by layer, so that every output draws the same thing and a CAD user can restyle each layer.
enum class ProfileLayer {
    Ground,  // 地面线
    Crown,   // 管顶线
    Invert,  // 管底线
    Manhole, // 检查井
    Ruler,   // 标尺: the elevation ruler's line and ticks
    Band,    // 数据栏: the data band's grid and leaders
    Text,    // 文字: every text
};
inline constexpr int kProfileLayerCount = 7;

enum class TextAnchor { Left, Centre, Right };

struct ProfileLine {
    ProfileLayer layer;
    QList<QPointF> points; // a polyline
    bool flagged = false;  // a pipe the engineer has to look at
};

struct ProfileText {
    QString text;
    QPointF at;        // the anchor point on the text's baseline middle height, see anchor
    double height_mm;  // the height of a capital letter
    double angle_deg;  // counter-clockwise; 90 reads from bottom to top
    TextAnchor anchor; // horizontally along the text's direction; vertically always the middle
    bool flagged = false;
};

struct ProfileDrawing {
    double width_mm = 0, height_mm = 0;
    double datum_m = 0; // the level of the band's top line
    QList<ProfileLine> lines;
    QList<ProfileText> texts;
    // Where a level and a station fall on the paper.
    double bandTop_mm = 0, stationZero_mm = 0;
    double verticalScale = 100, horizontalScale = 1000;
    double X(double station_m) const { return stationZero_mm + station_m * 1000 / horizontalScale; }
    double Y(double level_m) const {
        return bandTop_mm + (level_m - datum_m) * 1000 / verticalScale;
    }
};

// The layer's name as the drawing files carry it.
QString ProfileLayerName(ProfileLayer layer);

// The width of a text on paper as the drawing reckons it: a CJK character as wide as high, any
// other character 0.7 of the height (enough for the drawing standard's CAD fonts and for the
// usual system fonts).
double ProfileTextWidth(const QString& text, double height_mm);

// The largest drawing: a path of at most kMostProfilePipes pipes, on paper at most
// kLongestProfile_mm long and kTallestProfile_mm high, of which the levels from the datum to the
// ruler's top take at most kLevelsProfile_mm. The widest plotter rolls are 1.5 m, and a level typed
// in centimetres (12600 for 126.00) would otherwise make a drawing kilometres high.
inline constexpr int kMostProfilePipes = 1000;
inline constexpr double kLongestProfile_mm = 50'000;
inline constexpr double kTallestProfile_mm = 5'000;
inline constexpr double kLevelsProfile_mm = 2'000;

// Lays the profile out: the title with the scales, the elevation ruler, the ground, crown and
// invert lines, the manholes, and the data band under them with a row each for 设计地面标高,
// 管内底标高, 埋深, 管径/坡度, 管长 and 井号 (the values of a manhole at its station, led aside
// where manholes stand too close for their texts; a pipe's values centred on its span, made
// smaller or turned upright where the span is short), and a note of the flagged pipes. Refused:
// a scale that is not a positive number, a text height outside 1–20 mm, a datum above the lowest
// invert, and a drawing beyond the limits above (naming the levels, the path or the text that
// make it so).
Result<ProfileDrawing> LayOutProfile(const NetworkProfile& profile,
                                     const ProfileSettings& settings);
