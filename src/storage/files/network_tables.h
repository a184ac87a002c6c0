#pragma once

#include "common/result.h"
#include "engine/network/network.h"

#include <QString>

// A network from the two tables an engineer keeps in a spreadsheet: one row a manhole or outfall,
// one row a pipe. The result has the default design settings.
//
// Each table's first non-blank row is its header. A header is matched without regard to case,
// to spaces, "_" and "-", and to a bracketed part ("地面标高(m)", "Area [ha]", "管径（mm）"); the
// columns may come in any order, and a column with any other header is left alone.
//
// Nodes (* required):
//   id *            井号, 编号, 井编号, 检查井, 检查井编号, 节点, 节点编号, id, node, node id, name
//   ground *        地面标高, 地面高程, 设计地面标高, ground, ground_m, ground elevation
//   x, y            x, x_m, 坐标x, x坐标 (and the same with y)
//   fixed invert    固定管内底标高, 固定内底标高, 接管内底标高, fixedInvert, fixedInvert_m
//   outfall         出水口, 是否出水口, outfall, is outfall: 是/出水口/outfall/yes/y/true/1
//                   or 否/检查井/manhole/no/n/false/0/empty;
//                   or 类型, 节点类型, 井类型, type, kind holding the same words
//   lowest invert   最低管内底标高, 最低内底标高, lowestInvert, lowestInvert_m
// Pipes:
//   id *            管段编号, 管段, 编号, id, pipe, pipe id
//   from *          起点, 起点井, 起点井号, 上游, 上游井, 上游节点, from, upstream
//   to *            终点, 终点井, 终点井号, 下游, 下游井, 下游节点, to, downstream
//   length          管长, 长度, 管段长度, length, length_m (the coordinates give it otherwise)
//   area *          汇水面积, 本段汇水面积, 面积, area, area_ha (ha)
//   runoff *        径流系数, 本段径流系数, ψ, runoff, runoff coefficient, psi
//   material *      材质, 管材, 材料, material
//   added flow      附加流量, addedFlow, addedFlow_ls (L/s)
//   fixed diameter  管径, 固定管径, diameter, diameter_mm, DN (mm)
//   fixed slope     坡度, 固定坡度, slope, slope_permille (‰)
//   ditch section   沟底宽, 底宽, 沟宽, ditchWidth (m); 边坡系数, 边坡, ditchSideSlope;
//                   粗糙系数, ditchRoughness, roughness (Manning's n)
// A required column must be there and each of its cells filled; an empty optional cell is not
// given. Numbers are written with "." as the decimal point.
//
// CSV: UTF-8 with or without a byte-order mark, or GB18030 (what Excel saves on Chinese
// systems); separated by commas, semicolons or tabs (whichever the header has most of); fields
// quoted with '"', a quote inside doubled; blank lines skipped but counted, so that a row is
// named by the number a spreadsheet shows for it.
// A CSV row with a filled cell beyond the header is refused: a separator too many has shifted it.
// xlsx: shared and inline strings, numbers, booleans (TRUE/FALSE) and the saved value of a
// formula; cells are placed by their reference, so skipped cells and rows keep their numbers; a
// cell beyond the header is a note beside the table and is not read.
//
// Any fault - a file that cannot be read, a missing or doubled column, a bad cell - is returned
// and nothing is imported; a fault in a cell names the file (and sheet), the row and the column's
// header as written.

// Nodes and pipes from two files; a file that is an xlsx workbook gives its first sheet.
Result<Network> ImportNetworkTables(const QString& nodesPath, const QString& pipesPath);
// Nodes from the workbook's first sheet, pipes from its second.
Result<Network> ImportNetworkWorkbook(const QString& xlsxPath);
