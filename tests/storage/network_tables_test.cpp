#include "storage/files/network_tables.h"

#include "common/text_codec.h"
#include "storage/books/workbook_parts.h"
#include "storage/files/network_file.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The network both the workbook and the CSV tables below describe.
Network Expected() {
    const auto node = [](const QString& id, double ground, double x, double y) {
        NetworkNode n;
        n.id = id;
        n.ground_m = ground;
        n.x_m = x;
        n.y_m = y;
        return n;
    };
    Network net;
    net.nodes = {node(u"Y1"_s, 5.2, 0, 0), node(u"Y2"_s, 5.1, 40, 0), node(u"Y3"_s, 4.95, 80, 0),
                 node(u"Y4"_s, 5.3, 80, 35), node(u"O1"_s, 4.8, 120, 0)};
    net.nodes[3].fixedInvert_m = 3.85;
    net.nodes[4].outfall = true;
    net.nodes[4].lowestInvert_m = 2.5;
    const auto pipe = [](const QString& id, const QString& from, const QString& to, double area,
                         double runoff, const QString& material) {
        NetworkPipe p;
        p.id = id;
        p.from = from;
        p.to = to;
        p.area_ha = area;
        p.runoff = runoff;
        p.material = material;
        return p;
    };
    const QString concrete = u"钢筋混凝土管"_s;
    net.pipes = {pipe(u"P1"_s, u"Y1"_s, u"Y2"_s, 0.8, 0.6, concrete),
                 pipe(u"P2"_s, u"Y2"_s, u"Y3"_s, 0.65, 0.55, concrete),
                 pipe(u"P3"_s, u"Y4"_s, u"Y3"_s, 0.4, 0.7, u"HDPE双壁波纹管"_s),
                 pipe(u"4"_s, u"Y3"_s, u"O1"_s, 0.3, 0.6, concrete)};
    net.pipes[0].length_m = 40;
    net.pipes[1].addedFlow_ls = 12.5; // P2 has no length: its nodes have coordinates
    net.pipes[2].length_m = 35;
    net.pipes[2].fixedDiameter_mm = 400;
    net.pipes[3].length_m = 40.5;
    net.pipes[3].fixedSlope_permille = 2.5;
    return net;
}

// Every field of the network in one comparable text.
std::string Dump(const Network& network) {
    return NetworkFileJson(NetworkFile{{}, {}, 0, network}).toStdString();
}

// The same network as an engineer's CSV pair: other aliases, another column order, a blank line
// (row 4 of the nodes), a quoted remark holding quotes and the separator, CR LF line ends. "|"
// stands for the separator.
const char16_t* const kNodes =
    u"类型|坐标Y (m)|最低内底标高|井号|地面高程（m）|坐标X|接管内底标高|备注\r\n"
    u"检查井|0||Y1|5.2|0||起端\r\n"
    u"|0||Y2|5.10|40||\r\n"
    u"\r\n"
    u"检查井|0|| Y3 |4.95|80||\r\n"
    u"manhole|35||Y4|5.3|80|3.85|\"接\"\"现状\"\"管|DN600\"\r\n"
    u"出水口|0|2.5|O1|4.8|120||\r\n";
const char16_t* const kPipes =
    u"终点|起点|管段|面积(ha)|ψ|材质|长度(m)|DN|固定坡度(‰)|附加流量(L/s)\r\n"
    u"Y2|Y1|P1|0.8|0.6|钢筋混凝土管|40|||\r\n"
    u"Y3|Y2|P2|0.65|0.55|钢筋混凝土管||||12.5\r\n"
    u"Y3|Y4|P3|0.4|0.7|HDPE双壁波纹管|35|400||\r\n"
    u"O1|Y3|4|0.3|0.6|钢筋混凝土管|40.5||2.5|\r\n";

QString Table(const char16_t* text, QChar separator) {
    return QString::fromUtf16(text).replace(u'|', separator);
}

QString Put(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

const QString kWorkbook = QStringLiteral(RAINDESK_STORAGE_DATA "/network.xlsx");

// A one-sheet workbook as other programs write one, not LibreOffice: inline strings (one in
// runs with a phonetic guide), a row and cells without references, a formula's text result, an
// absolute sheet path and another prefix for the relationships' namespace; and a note beside the
// table, which is not read.
QByteArray HandWrittenWorkbook(const char* firstId = "W1") {
    const WorkbookParts parts{
        {u"_rels/.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="a" Target="xl/workbook.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>)"
         R"(</Relationships>)"},
        {u"xl/workbook.xml"_s,
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
         R"( xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="井" sheetId="1" rel:id="s1"/></sheets></workbook>)"},
        {u"xl/_rels/workbook.xml.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="s1" Target="/xl/worksheets/nodes.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)"
         R"(</Relationships>)"},
        {u"xl/worksheets/nodes.xml"_s,
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>井号</t></is></c>)"
         R"(<c r="B1" t="inlineStr"><is><r><t>地面</t></r><r><t xml:space="preserve">标高 </t></r>)"
         R"(<rPh sb="0" eb="2"><t>ちめん</t></rPh></is></c>)"
         R"(<c r="D1" t="inlineStr"><is><t>类型</t></is></c></row>)"
         R"(<row><c t="inlineStr"><is><t>)" +
             QByteArray(firstId) +
             R"(</t></is></c><c><v>3.5E0</v></c><c/>)"
             R"(<c t="str"><f>"出"&amp;"水口"</f><v>出水口</v></c><c r="F2"><v>7</v></c></row>)"
             R"(</sheetData></worksheet>)"},
    };
    return *ZipParts(parts);
}

} // namespace

TEST(NetworkTables, AWorkbookSavedByLibreOfficeGivesTheNetwork) {
    // Made with two sheets (nodes, pipes) and saved by LibreOffice Calc: shared strings,
    // booleans written as formulas, a formula's cached number, a column and a row left empty.
    const Result<Network> read = ImportNetworkWorkbook(kWorkbook);
    ASSERT_TRUE(read.ok()) << read.error().Text().toStdString();
    EXPECT_EQ(Dump(*read), Dump(Expected()));

    // One workbook a table: its first sheet.
    QTemporaryDir dir;
    const QString pipes = Put(dir, u"pipes.csv"_s, Table(kPipes, u',').toUtf8());
    const Result<Network> mixed = ImportNetworkTables(kWorkbook, pipes);
    ASSERT_TRUE(mixed.ok()) << mixed.error().Text().toStdString();
    EXPECT_EQ(Dump(*mixed), Dump(Expected()));
}

TEST(NetworkTables, CsvInEitherEncodingAndWithAnySeparatorGivesTheNetwork) {
    const struct {
        TextEncoding encoding;
        QChar separator;
    } cases[] = {
        {TextEncoding::Gbk, u','}, // what Excel saves as CSV on a Chinese system
        {TextEncoding::Gbk, u';'},
        {TextEncoding::Utf8Bom, u'\t'},
        {TextEncoding::Utf8, u','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        SCOPED_TRACE(int(c.separator.unicode()));
        QTemporaryDir dir;
        const QString nodes =
            Put(dir, u"nodes.csv"_s, EncodeText(Table(kNodes, c.separator), c.encoding));
        const QString pipes =
            Put(dir, u"pipes.csv"_s, EncodeText(Table(kPipes, c.separator), c.encoding));
        const Result<Network> read = ImportNetworkTables(nodes, pipes);
        ASSERT_TRUE(read.ok()) << read.error().Text().toStdString();
        EXPECT_EQ(Dump(*read), Dump(Expected()));
    }
}

TEST(NetworkTables, AWorkbookOfAnotherWriterIsReadCellByCell) {
    QTemporaryDir dir;
    const QString nodes = Put(dir, u"井.xlsx"_s, HandWrittenWorkbook());
    const QString pipes = Put(dir, u"pipes.csv"_s, "id,from,to,area,runoff,material\n");
    const Result<Network> read = ImportNetworkTables(nodes, pipes);
    ASSERT_TRUE(read.ok()) << read.error().Text().toStdString();
    ASSERT_EQ(read->nodes.size(), 1);
    EXPECT_EQ(read->nodes[0].id, u"W1"_s);
    EXPECT_EQ(read->nodes[0].ground_m, 3.5);
    EXPECT_TRUE(read->nodes[0].outfall);
    EXPECT_TRUE(read->pipes.isEmpty());
}

TEST(NetworkTables, AFaultNamesItsFileRowAndColumnAndNothingIsImported) {
    const struct {
        const char* what;
        bool inPipes;
        const char16_t* from;
        const char16_t* to;
        ErrorCode code;
        const char16_t* text;
    } cases[] = {
        {"a text for a number", true, u"0.4,0.7", u"abc,0.7", ErrorCode::NetworkTableNotANumber,
         u"pipes.csv 第 4 行「面积(ha)」列：“abc” 不是数"},
        {"rows counted across a blank line", false, u"4.95", u"约4.95",
         ErrorCode::NetworkTableNotANumber,
         u"nodes.csv 第 5 行「地面高程（m）」列：“约4.95” 不是数"},
        {"a missing column", true, u"材质", u"说明", ErrorCode::NetworkTableColumnMissing,
         u"pipes.csv 缺少「材质」列（表头可写作：材质、管材、材料、material）"},
        {"a column twice", false, u"备注", u"编号", ErrorCode::NetworkTableColumnTwice,
         u"nodes.csv 第 1 行的「井号」列和「编号」列是同一项，请只留一列"},
        {"an unknown outfall marker", false, u"manhole", u"雨水口",
         ErrorCode::NetworkTableOutfallMarker,
         u"nodes.csv 第 6 行「类型」列：“雨水口” 既不是出水口（出水口、是、outfall、yes、1）"
         u"也不是检查井（检查井、否、manhole、no、0 或空）"},
        {"an empty required cell", true, u",HDPE双壁波纹管,", u",,",
         ErrorCode::NetworkTableCellEmpty, u"pipes.csv 第 4 行「材质」列：不能为空"},
        {"a cell beyond the header", true, u"40.5,,2.5,", u"40.5,,2.5,,7",
         ErrorCode::NetworkTableCellOutsideHeader,
         u"pipes.csv 第 5 行 K 列有内容“7”，但这一列没有表头"},
        {"an unpaired quote", false, u"管,DN600\"", u"管,DN600", ErrorCode::NetworkTableUnreadable,
         u"无法读取表格 nodes.csv：第 6 行的引号没有配对"},
        {"bytes of no encoding", false, u"Y4", u"Y4\xFFFD", ErrorCode::NetworkTableUnreadable,
         u"无法读取表格 nodes.csv：文件中有既不是 UTF-8 也不是 GB18030 的字符"},
        {"a section in a quoted id", true, u"P3", u"\"P3\n[INFLOWS]\nY1 FLOW \"\"\"\" 5000\"",
         ErrorCode::NetworkTableControlCharacter,
         u"pipes.csv 第 4 行「管段」列含有换行符或控制字符（U+000A），编号和文字中不能有这些字符"},
        {"a DEL in a node id", false, u"Y4,5.3",
         u"Y\x7F"
         u"4,5.3",
         ErrorCode::NetworkTableControlCharacter,
         u"nodes.csv 第 6 行「井号」列含有换行符或控制字符（U+007F），编号和文字中不能有这些字符"},
        {"a line separator in a pipe's end", true, u"Y3,Y2",
         u"Y3,Y\x2028"
         u"2",
         ErrorCode::NetworkTableControlCharacter,
         u"pipes.csv 第 3 行「起点」列含有换行符或控制字符（U+2028），编号和文字中不能有这些字符"},
        {"an area of 1e308", true, u"0.4,0.7", u"1e308,0.7",
         ErrorCode::NetworkTableNumberOutOfRange,
         u"pipes.csv 第 4 行「面积(ha)」列：“1e308” 应在 0～100000 ha 之间"},
        {"a ground level in centimetres", false, u"Y4,5.3", u"Y4,12600",
         ErrorCode::NetworkTableNumberOutOfRange,
         u"nodes.csv 第 6 行「地面高程（m）」列：“12600” 应在 -500～9000 m 之间"},
        {"a negative added flow", true, u",12.5", u",-200", ErrorCode::NetworkTableNumberOutOfRange,
         u"pipes.csv 第 3 行「附加流量(L/s)」列：“-200” 应在 0～1000000 L/s 之间"},
        {"a negative runoff", true, u"0.3,0.6", u"0.3,-0.6",
         ErrorCode::NetworkTableNumberOutOfRange,
         u"pipes.csv 第 5 行「ψ」列：“-0.6” 应在 0.01～1 之间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray nodes = Table(kNodes, u',').toUtf8();
        QByteArray pipes = Table(kPipes, u',').toUtf8();
        QByteArray& spoiled = c.inPipes ? pipes : nodes;
        const QByteArray from = QString::fromUtf16(c.from).toUtf8();
        ASSERT_TRUE(spoiled.contains(from));
        // U+FFFD stands for a byte that neither UTF-8 nor GB18030 has.
        spoiled.replace(from, QString::fromUtf16(c.to).toUtf8().replace("\xEF\xBF\xBD", "\xFF"));
        QTemporaryDir dir;
        const QString nodesPath = Put(dir, u"nodes.csv"_s, nodes);
        const QString pipesPath = Put(dir, u"pipes.csv"_s, pipes);
        const Result<Network> read = ImportNetworkTables(nodesPath, pipesPath);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        // The file named as it was given.
        EXPECT_EQ(read.error().Text(), QString::fromUtf16(c.text)
                                           .replace(u"nodes.csv"_s, nodesPath)
                                           .replace(u"pipes.csv"_s, pipesPath));
    }
}

// A workbook's cell may hold a line break (Alt+Enter in the spreadsheet) or a control character
// as an entity; as an id it would start a line of its own in the files written from the network.
TEST(NetworkTables, AnIdOfASheetWithALineBreakIsRefusedByItsCell) {
    QTemporaryDir dir;
    const QString pipes = Put(dir, u"pipes.csv"_s, Table(kPipes, u',').toUtf8());
    const struct {
        const char* id;
        const char16_t* code;
    } cases[] = {{"W1&#10;[OPTIONS]", u"U+000A"}, {"W&#13;1", u"U+000D"}, {"W1&#x85;x", u"U+0085"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString nodes = Put(dir, u"nodes.xlsx"_s, HandWrittenWorkbook(c.id));
        const Result<Network> read = ImportNetworkTables(nodes, pipes);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, ErrorCode::NetworkTableControlCharacter);
        EXPECT_EQ(read.error().Text(),
                  u"%1 工作表「井」 第 2 行「井号」列含有换行符或控制字符（%2），"
                  u"编号和文字中不能有这些字符"_s.arg(nodes, QString::fromUtf16(c.code)));
    }
}

TEST(NetworkTables, AFileThatHoldsNoTablesSaysWhy) {
    QTemporaryDir dir;
    const QString pipes = Put(dir, u"pipes.csv"_s, Table(kPipes, u',').toUtf8());
    const struct {
        const char* what;
        const char16_t* name;
        QByteArray bytes; // none: no file
        bool workbook;    // read as the two-sheet workbook
        const char16_t* why;
    } cases[] = {
        {"no file", u"nodes.csv", {}, false, u"文件不存在"},
        {"an empty file", u"nodes.csv", "\r\n\r\n", false, u"表格是空的，没有表头"},
        {"an old Excel workbook", u"nodes.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
         false,
         u"这是旧版 Excel 工作簿（.xls）或加密的工作簿，请在电子表格程序中另存为不加密的 .xlsx 或 "
         u"CSV"},
        {"no zip", u"nodes.xlsx", "id,ground\n", false, u"不是 xlsx 工作簿（无法解压）"},
        {"a workbook of one sheet", u"one.xlsx", HandWrittenWorkbook(), true,
         u"工作簿只有 1 个工作表；应有 2 个，第 1 个是检查井表，第 2 个是管段表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromUtf16(c.name);
        const QString path = c.bytes.isNull() ? dir.filePath(name) : Put(dir, name, c.bytes);
        const Result<Network> read =
            c.workbook ? ImportNetworkWorkbook(path) : ImportNetworkTables(path, pipes);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, ErrorCode::NetworkTableUnreadable);
        EXPECT_EQ(read.error().Text(),
                  u"无法读取表格 %1：%2"_s.arg(path, QString::fromUtf16(c.why)));
    }
}

// However the user gave a file, the message names it so: not its bare name, which could be any
// of several files of that name.
TEST(NetworkTables, AFileIsNamedAsTheUserGaveIt) {
    QTemporaryDir dir;
    const QString pipes = Put(dir, u"pipes.csv"_s, Table(kPipes, u',').toUtf8());
    Put(dir, u"nodes.csv"_s, "id\n"); // no ground level
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QString& given : {u"/dev/zero"_s, u"/nonexistent"_s, u"./sub/../nodes.csv"_s,
                                 u"nodes.csv"_s, dir.filePath(u"nodes.csv"_s)}) {
        SCOPED_TRACE(given.toStdString());
        const Result<Network> read = ImportNetworkTables(given, pipes);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().args.value(0), given) << read.error().Text().toStdString();
    }
    QDir::setCurrent(was);
}
