#include "storage/files/network_tables.h"

#include "common/number_text.h"
#include "common/text_codec.h"
#include "engine/network/network_limits.h"
#include "storage/files/sheet_tables.h"

#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;
using namespace network_limits;

namespace {

using Table = SheetTable;
using TableRow = SheetTableRow;

Error Unreadable(const QString& place, const QString& why) {
    return TableUnreadable(place, why);
}

Result<QList<Table>> ReadTables(const QString& path, int sheets) {
    return ReadSheetTables(
        path, sheets, u"工作簿只有 1 个工作表；应有 2 个，第 1 个是检查井表，第 2 个是管段表"_s);
}

// ----------------------------------------------------------------------------------- columns

enum class Kind { Text, Number, Outfall };

struct Column {
    const char16_t* name; // as a missing column is named
    Kind kind;
    bool required;
    QStringList headers;
    const QuantityRange* range = nullptr; // of a number
};

const QList<Column>& NodeColumns() {
    static const QList<Column> columns{
        {u"井号",
         Kind::Text,
         true,
         {u"井号"_s, u"编号"_s, u"井编号"_s, u"检查井"_s, u"检查井编号"_s, u"节点"_s, u"节点编号"_s,
          u"id"_s, u"node"_s, u"node id"_s, u"name"_s}},
        {u"地面标高",
         Kind::Number,
         true,
         {u"地面标高"_s, u"地面高程"_s, u"设计地面标高"_s, u"ground"_s, u"ground_m"_s,
          u"ground elevation"_s},
         &kGround},
        {u"X", Kind::Number, false, {u"x"_s, u"x_m"_s, u"坐标x"_s, u"x坐标"_s}, &kCoordinate},
        {u"Y", Kind::Number, false, {u"y"_s, u"y_m"_s, u"坐标y"_s, u"y坐标"_s}, &kCoordinate},
        {u"固定管内底标高",
         Kind::Number,
         false,
         {u"固定管内底标高"_s, u"固定内底标高"_s, u"接管内底标高"_s, u"fixedInvert"_s,
          u"fixedInvert_m"_s},
         &kInvert},
        {u"出水口",
         Kind::Outfall,
         false,
         {u"出水口"_s, u"是否出水口"_s, u"outfall"_s, u"is outfall"_s, u"类型"_s, u"节点类型"_s,
          u"井类型"_s, u"type"_s, u"kind"_s}},
        {u"最低管内底标高",
         Kind::Number,
         false,
         {u"最低管内底标高"_s, u"最低内底标高"_s, u"lowestInvert"_s, u"lowestInvert_m"_s},
         &kInvert},
    };
    return columns;
}
enum NodeColumn { NodeId, Ground, X, Y, FixedInvert, Outfall, LowestInvert };

const QList<Column>& PipeColumns() {
    static const QList<Column> columns{
        {u"管段编号",
         Kind::Text,
         true,
         {u"管段编号"_s, u"管段"_s, u"编号"_s, u"id"_s, u"pipe"_s, u"pipe id"_s}},
        {u"起点",
         Kind::Text,
         true,
         {u"起点"_s, u"起点井"_s, u"起点井号"_s, u"上游"_s, u"上游井"_s, u"上游节点"_s, u"from"_s,
          u"upstream"_s}},
        {u"终点",
         Kind::Text,
         true,
         {u"终点"_s, u"终点井"_s, u"终点井号"_s, u"下游"_s, u"下游井"_s, u"下游节点"_s, u"to"_s,
          u"downstream"_s}},
        {u"管长",
         Kind::Number,
         false,
         {u"管长"_s, u"管长L"_s, u"长度"_s, u"管段长度"_s, u"length"_s, u"length_m"_s},
         &kLength},
        {u"汇水面积",
         Kind::Number,
         true,
         {u"汇水面积"_s, u"本段汇水面积"_s, u"面积"_s, u"area"_s, u"area_ha"_s},
         &kArea},
        {u"径流系数",
         Kind::Number,
         true,
         {u"径流系数"_s, u"径流系数ψ"_s, u"本段径流系数"_s, u"ψ"_s, u"runoff"_s,
          u"runoff coefficient"_s, u"psi"_s},
         &kRunoff},
        {u"材质", Kind::Text, true, {u"材质"_s, u"管材"_s, u"材料"_s, u"material"_s}},
        {u"附加流量",
         Kind::Number,
         false,
         {u"附加流量"_s, u"addedFlow"_s, u"addedFlow_ls"_s},
         &kAddedFlow},
        {u"管径",
         Kind::Number,
         false,
         {u"管径"_s, u"管径D"_s, u"固定管径"_s, u"diameter"_s, u"diameter_mm"_s, u"DN"_s},
         &kDiameter},
        {u"坡度",
         Kind::Number,
         false,
         {u"坡度"_s, u"坡度i"_s, u"固定坡度"_s, u"slope"_s, u"slope_permille"_s},
         &kSlope},
        // A ditch's section; its depth is what the design finds.
        {u"沟底宽",
         Kind::Number,
         false,
         {u"沟底宽"_s, u"底宽"_s, u"沟宽"_s, u"ditchWidth"_s, u"ditchWidth_m"_s},
         &kDitchWidth},
        {u"边坡系数",
         Kind::Number,
         false,
         {u"边坡系数"_s, u"边坡"_s, u"ditchSideSlope"_s, u"side slope"_s},
         &kDitchSideSlope},
        {u"粗糙系数",
         Kind::Number,
         false,
         {u"粗糙系数"_s, u"粗糙系数n"_s, u"ditchRoughness"_s, u"roughness"_s},
         &kRoughness},
    };
    return columns;
}
enum PipeColumn {
    PipeId,
    From,
    To,
    Length,
    Area,
    Runoff,
    Material,
    AddedFlow,
    Diameter,
    Slope,
    DitchWidth,
    DitchSideSlope,
    DitchRoughness
};

std::optional<bool> OutfallMarker(const QString& text) {
    static const QStringList yes{u"出水口"_s, u"是"_s,   u"outfall"_s, u"yes"_s,
                                 u"y"_s,      u"true"_s, u"1"_s};
    static const QStringList no{u"检查井"_s, u"否"_s,    u"manhole"_s, u"no"_s,
                                u"n"_s,      u"false"_s, u"0"_s};
    const QString key = HeaderKey(text);
    if (key.isEmpty() || no.contains(key))
        return false;
    if (yes.contains(key))
        return true;
    return std::nullopt;
}

// Each row's cells in the order of the columns (empty where not given), every cell checked.
Result<QList<QStringList>> ReadColumns(const Table& table, const QList<Column>& columns) {
    if (table.rows.isEmpty())
        return Unreadable(table.place, u"表格是空的，没有表头"_s);
    const TableRow& header = table.rows.first();
    QHash<QString, int> byKey;
    for (int i = 0; i < columns.size(); ++i)
        for (const QString& h : columns[i].headers)
            byKey.insert(HeaderKey(h), i);

    QList<int> at(columns.size(), -1); // the sheet column of each column
    QList<QString> heading(columns.size());
    for (auto it = header.cells.begin(); it != header.cells.end(); ++it) {
        const int i = byKey.value(HeaderKey(it.value()), -1);
        if (i < 0)
            continue;
        if (at[i] >= 0)
            return Error::Of(ErrorCode::NetworkTableColumnTwice, it.value(),
                             {table.place, QString::number(header.number), heading[i], it.value()});
        at[i] = it.key();
        heading[i] = it.value();
    }
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].required && at[i] < 0)
            return Error::Of(
                ErrorCode::NetworkTableColumnMissing, QString::fromUtf16(columns[i].name),
                {table.place, QString::fromUtf16(columns[i].name), columns[i].headers.join(u"、")});

    QList<QStringList> values;
    values.reserve(table.rows.size() - 1);
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const TableRow& row = table.rows[r];
        const QString number = QString::number(row.number);
        for (auto it = row.cells.begin(); it != row.cells.end(); ++it)
            if (table.cellsBeyondHeaderAreFaults && !header.cells.contains(it.key()))
                return Error::Of(ErrorCode::NetworkTableCellOutsideHeader, QString(),
                                 {table.place, number, ColumnLetters(it.key()), it.value()});
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            const QString text = at[i] >= 0 ? row.cells.value(at[i]) : QString();
            const QStringList where{table.place, number, heading[i], text};
            if (text.isEmpty() && columns[i].required)
                return Error::Of(ErrorCode::NetworkTableCellEmpty, heading[i], where.mid(0, 3));
            if (!text.isEmpty() && columns[i].kind == Kind::Number) {
                const std::optional<double> value = ParseNumber(text);
                if (!value)
                    return Error::Of(ErrorCode::NetworkTableNotANumber, heading[i], where);
                if (!columns[i].range->Holds(*value))
                    return Error::Of(ErrorCode::NetworkTableNumberOutOfRange, heading[i],
                                     where + QStringList{RangeText(*columns[i].range)});
            }
            // A quoted cell may hold a line break: as an id it would start a line of its own in
            // the files written from the network.
            if (columns[i].kind == Kind::Text)
                if (const std::optional<QChar> c = FirstControlCharacter(text))
                    return Error::Of(ErrorCode::NetworkTableControlCharacter, heading[i],
                                     {table.place, number, heading[i], CharacterCode(*c)});
            if (columns[i].kind == Kind::Outfall && !OutfallMarker(text))
                return Error::Of(ErrorCode::NetworkTableOutfallMarker, heading[i], where);
            cells.append(text);
        }
        values.append(cells);
    }
    return values;
}

std::optional<double> Number(const QString& text) {
    return text.isEmpty() ? std::nullopt : ParseNumber(text);
}

Result<Network> BuildNetwork(const Table& nodeTable, const Table& pipeTable) {
    const Result<QList<QStringList>> nodes = ReadColumns(nodeTable, NodeColumns());
    if (!nodes)
        return nodes.error();
    const Result<QList<QStringList>> pipes = ReadColumns(pipeTable, PipeColumns());
    if (!pipes)
        return pipes.error();
    Network network;
    network.nodes.reserve(nodes->size());
    for (const QStringList& c : *nodes) {
        NetworkNode n;
        n.id = c[NodeId];
        n.ground_m = Number(c[Ground]);
        n.x_m = Number(c[X]);
        n.y_m = Number(c[Y]);
        n.fixedInvert_m = Number(c[FixedInvert]);
        n.outfall = OutfallMarker(c[Outfall]).value_or(false);
        n.lowestInvert_m = Number(c[LowestInvert]);
        network.nodes.append(n);
    }
    network.pipes.reserve(pipes->size());
    for (const QStringList& c : *pipes) {
        NetworkPipe p;
        p.id = c[PipeId];
        p.from = c[From];
        p.to = c[To];
        p.length_m = Number(c[Length]);
        p.area_ha = Number(c[Area]).value_or(0);
        p.runoff = Number(c[Runoff]).value_or(0);
        p.material = c[Material];
        p.addedFlow_ls = Number(c[AddedFlow]).value_or(0);
        p.fixedDiameter_mm = Number(c[Diameter]);
        p.fixedSlope_permille = Number(c[Slope]);
        p.ditchWidth_m = Number(c[DitchWidth]).value_or(0);
        p.ditchSideSlope = Number(c[DitchSideSlope]).value_or(0);
        p.ditchRoughness = Number(c[DitchRoughness]).value_or(0);
        network.pipes.append(p);
    }
    return network;
}

} // namespace

Result<Network> ImportNetworkTables(const QString& nodesPath, const QString& pipesPath) {
    const Result<QList<Table>> nodes = ReadTables(nodesPath, 1);
    if (!nodes)
        return nodes.error();
    const Result<QList<Table>> pipes = ReadTables(pipesPath, 1);
    if (!pipes)
        return pipes.error();
    return BuildNetwork(nodes->first(), pipes->first());
}

Result<Network> ImportNetworkWorkbook(const QString& xlsxPath) {
    const Result<QList<Table>> sheets = ReadTables(xlsxPath, 2);
    if (!sheets)
        return sheets.error();
    return BuildNetwork(sheets->at(0), sheets->at(1));
}
