#pragma once

#include "engine/network/network_design.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rain-pipe hydraulic calculation table (雨水管道水力计算表) of a designed network, as the
// engineer reads it: one row per pipe in flow order, each number rounded to its column's
// decimals the way the detailed calculation rounds its table.

struct NetworkTableColumn {
    QString group; // the header's upper line where columns share one ("汇水面积(ha)"), else empty
    QString header; // the column's own header
    int decimals;   // -1 for a text column
};

QList<NetworkTableColumn> NetworkTableColumns();

// The texts of each row, one per column; the last column holds a drop at the upstream manhole
// and the flags, joined by "；". No text holds a line break, a tab or another control character
// (each comes as U+FFFD, see VisibleText), so every output may set the rows out as they are.
QList<QStringList> NetworkTableRows(const Network& network, const NetworkDesign& design);

// The 说明 text of a pipe: its drop at the upstream manhole (where it shows at the table's three
// decimals) and its flags, joined by "；"; empty where it has neither.
QString NetworkRemarks(const DesignedPipe& pipe);

// A designed pipe's size as the table shows it: "DN400", or a ditch's "B×H 0.60×0.45".
QString DesignedSizeText(const DesignedPipe& pipe);
