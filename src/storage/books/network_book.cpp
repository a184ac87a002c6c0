#include "storage/books/network_book.h"

#include "common/number_text.h"
#include "engine/network/network_table.h"
#include "storage/books/workbook_parts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr SheetCellStyle kTitle{.bold = true};
constexpr SheetCellStyle kHeader{.bold = true, .boxed = true, .centered = true};
constexpr SheetCellStyle kText{.boxed = true};

} // namespace

QStringList NetworkSettingsLines(const NetworkDesignSettings& s) {
    return {
        u"重现期P：%1 年"_s.arg(FormatG(s.returnPeriod_y)),
        u"地面集水时间t1：%1 min"_s.arg(FormatG(s.t1_min)),
        u"最小覆土（管顶以上）：%1 m"_s.arg(FormatG(s.minCover_m)),
        u"最小设计流速（满流）：%1 m/s"_s.arg(FormatG(s.minVelocity_ms)),
        u"最大设计流速：金属管 %1 m/s，其他管 %2 m/s"_s.arg(FormatG(s.maxVelocityMetal_ms),
                                                            FormatG(s.maxVelocityOther_ms)),
        u"DN≤%1 最小坡度：%2‰（塑料管 %3‰）"_s.arg(FormatG(s.smallDiameter_mm),
                                                   FormatG(s.minSlopeSmall_permille),
                                                   FormatG(s.minSlopeSmallPlastic_permille)),
        u"沟渠最小坡度：%1‰，最小设计流速：%2 m/s"_s.arg(FormatG(s.minSlopeDitch_permille),
                                                         FormatG(s.minVelocityDitch_ms)),
        u"检查井处衔接：%1"_s.arg(s.alignment == ManholeAlignment::WaterSurface ? u"水面平接"_s
                                                                                : u"管顶平接"_s),
        u"下游管径可小于上游：%1"_s.arg(s.allowSmallerDownstream ? u"是"_s : u"否"_s),
        u"最大埋深（超过则提示）：%1 m"_s.arg(FormatG(s.maxDepth_m)),
    };
}

SheetBook NetworkBook(const Network& network, const NetworkDesign& design,
                      const NetworkBookHeading& heading) {
    SheetBook book;
    book.sheetName = u"雨水管道水力计算表"_s;
    book.title = heading.province + u'-' + heading.city + u" 雨水管道水力计算表"_s;
    book.rows.append({SheetCell::Text(book.title, kTitle)});
    for (const QString& formula : heading.formulas)
        book.rows.append({SheetCell::Text(u"暴雨强度公式："_s + formula)});
    for (const QString& notice : heading.notices)
        book.rows.append({SheetCell::Text(notice)});
    for (const QString& line : NetworkSettingsLines(network.settings))
        book.rows.append({SheetCell::Text(line)});
    book.rows.append(QList<SheetCell>{});

    // Two header lines: a column of its own spans both, a group's name spans its columns.
    const QList<NetworkTableColumn> columns = NetworkTableColumns();
    const int top = int(book.rows.size()) + 1;
    QList<SheetCell> groups, headers;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const NetworkTableColumn& c = columns[i];
        const QString column = ColumnName(int(i));
        if (c.group.isEmpty()) {
            groups.append(SheetCell::Text(c.header, kHeader));
            headers.append(SheetCell::Blank(kHeader));
            book.merges << column + QString::number(top) + u':' + column + QString::number(top + 1);
            continue;
        }
        const bool first = i == 0 || columns[i - 1].group != c.group;
        groups.append(first ? SheetCell::Text(c.group, kHeader) : SheetCell::Blank(kHeader));
        headers.append(SheetCell::Text(c.header, kHeader));
        if (first) {
            qsizetype last = i;
            while (last + 1 < columns.size() && columns[last + 1].group == c.group)
                ++last;
            book.merges << column + QString::number(top) + u':' + ColumnName(int(last)) +
                               QString::number(top);
        }
    }
    book.rows.append(groups);
    book.rows.append(headers);
    book.frozenRows = int(book.rows.size());
    book.frozenColumns = 1;
    book.landscape = true;

    // The value stored is the value shown, so that the book and the table agree digit for digit.
    for (const QStringList& texts : NetworkTableRows(network, design)) {
        QList<SheetCell> row;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const int decimals = columns[i].decimals;
            if (texts[i].isEmpty())
                row.append(SheetCell::Blank(kText));
            else if (decimals < 0)
                row.append(SheetCell::Text(texts[i], kText));
            else
                row.append(SheetCell::Number(ParseNumber(texts[i]).value_or(0),
                                             {.boxed = true, .decimals = decimals}));
        }
        book.rows.append(row);
    }
    book.rows.append(QList<SheetCell>{});
    const int flags = design.FlagCount();
    book.rows.append(
        {SheetCell::Text(flags == 0 ? u"全部管段满足设计规定。"_s
                                    : u"需要注意的问题：%1 处，见“说明”列。"_s.arg(flags))});

    // Wide enough for the header (a CJK character takes two widths), the remarks wider still
    // where there are any, so that a book without them prints larger.
    bool anyRemark = false;
    for (const DesignedPipe& p : design.pipes)
        anyRemark = anyRemark || !NetworkRemarks(p).isEmpty();
    for (const NetworkTableColumn& c : columns) {
        double width = 2;
        for (const QChar ch : c.header)
            width += ch.unicode() >= 0x2E80 ? 2 : 1;
        book.columnWidths.append(c.header == u"说明"_s ? (anyRemark ? 36 : 8)
                                                       : std::max(width, 9.0));
    }
    return book;
}

std::optional<QString> SaveNetworkBook(const Network& network, const NetworkDesign& design,
                                       const NetworkBookHeading& heading, const QString& path) {
    if (design.pipes.isEmpty())
        return u"没有数据可以保存！"_s;
    const std::optional<QByteArray> zip =
        ZipParts(BuildSheetBook(NetworkBook(network, design, heading)));
    if (!zip)
        return u"计算书打包不成功"_s;
    return WriteWorkbookFile(*zip, path);
}
