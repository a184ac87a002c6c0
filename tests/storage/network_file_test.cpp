#include "storage/files/network_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

NetworkFile Sample() {
    NetworkFile f;
    f.province = u"北京"_s;
    f.city = u"北京[I区]"_s;
    f.formula = 2;
    f.network.settings.returnPeriod_y = 5;
    f.network.settings.alignment = ManholeAlignment::WaterSurface;
    f.network.settings.allowSmallerDownstream = true;
    NetworkNode y1;
    y1.id = u"Y1"_s;
    y1.ground_m = 10.25;
    y1.x_m = 0;
    y1.y_m = 12.5;
    y1.fixedInvert_m = 8.1;
    NetworkNode out;
    out.id = u"O1"_s;
    out.ground_m = 9.4;
    out.outfall = true;
    out.lowestInvert_m = 7.5;
    f.network.nodes = {y1, out};
    NetworkPipe p;
    p.id = u"P1"_s;
    p.from = u"Y1"_s;
    p.to = u"O1"_s;
    p.length_m = 42.5;
    p.area_ha = 0.35;
    p.runoff = 0.65;
    p.material = u"HDPE双壁波纹管"_s;
    p.addedFlow_ls = 3.5;
    p.fixedDiameter_mm = 400;
    f.network.pipes = {p};
    return f;
}

} // namespace

TEST(NetworkFile, WhatIsWrittenIsReadBackWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"管网.json"_s);
    const NetworkFile written = Sample();
    ASSERT_TRUE(WriteNetworkFile(path, written).ok());
    const Result<NetworkFile> read = ReadNetworkFile(path);
    ASSERT_TRUE(read.ok()) << read.error().Text().toStdString();
    EXPECT_EQ(read->province, written.province);
    EXPECT_EQ(read->city, written.city);
    EXPECT_EQ(read->formula, 2);
    const NetworkDesignSettings& s = read->network.settings;
    EXPECT_EQ(s.returnPeriod_y, 5);
    EXPECT_EQ(s.alignment, ManholeAlignment::WaterSurface);
    EXPECT_TRUE(s.allowSmallerDownstream);
    EXPECT_EQ(s.minCover_m, 0.7); // a default goes out and comes back
    ASSERT_EQ(read->network.nodes.size(), 2);
    EXPECT_EQ(read->network.nodes[0].fixedInvert_m, 8.1);
    EXPECT_EQ(read->network.nodes[0].y_m, 12.5);
    EXPECT_TRUE(read->network.nodes[1].outfall);
    EXPECT_FALSE(read->network.nodes[1].x_m.has_value()); // not given stays not given
    ASSERT_EQ(read->network.pipes.size(), 1);
    const NetworkPipe& p = read->network.pipes[0];
    EXPECT_EQ(p.length_m, 42.5);
    EXPECT_EQ(p.material, u"HDPE双壁波纹管"_s);
    EXPECT_EQ(p.addedFlow_ls, 3.5);
    EXPECT_EQ(p.fixedDiameter_mm, 400);
    EXPECT_FALSE(p.fixedSlope_permille.has_value());
    // Written twice, byte for byte the same.
    EXPECT_EQ(NetworkFileJson(*read), NetworkFileJson(written));
}

TEST(NetworkFile, AFaultIsNamedByItsPlaceAndNothingIsRead) {
    const QByteArray good = NetworkFileJson(Sample());
    const struct {
        const char* what;
        QByteArray from, to;
        const char16_t* place;
    } cases[] = {
        {"not JSON", "{", "{{", u"第"},
        {"another format", "raindesk-network", "something-else", u"format"},
        {"a newer version", "\"version\": 1", "\"version\": 9", u"version"},
        {"a text for a number", "\"area_ha\": 0.35", "\"area_ha\": \"0.35\"", u"pipes[1].area_ha"},
        {"no id", "\"id\": \"Y1\"", "\"id\": \"\"", u"nodes[1].id"},
        {"an unknown alignment", "\"water-surface\"", "\"sideways\"", u"design.alignment"},
        {"a flag that is no flag", "\"outfall\": true", "\"outfall\": 1", u"nodes[2].outfall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray spoiled = good;
        ASSERT_TRUE(spoiled.contains(c.from));
        spoiled.replace(c.from, c.to);
        const Result<NetworkFile> read = ParseNetworkFile(spoiled);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, ErrorCode::NetworkFileFault);
        EXPECT_TRUE(read.error().Text().contains(QString::fromUtf16(c.place)))
            << read.error().Text().toStdString();
    }
}

// The reader's reason is this program's own Chinese text on every machine, not Qt's English one.
TEST(NetworkFile, AJsonSyntaxFaultIsNamedInChineseWithItsPlace) {
    const QByteArray good = NetworkFileJson(Sample());
    const struct {
        const char* what;
        QByteArray from, to;
        const char16_t* reason;
    } cases[] = {
        {"a number beyond a double", "\"area_ha\": 0.35", "\"area_ha\": 1e400",
         u"无效的数字（超出范围或写法有误）"},
        {"a version number as a number", "\"area_ha\": 0.35", "\"area_ha\": 3.0.1",
         u"对象没有结束（缺少“}”）"},
        {"a name without its colon", "\"format\": ", "\"format\" ", u"名称后缺少冒号"},
        {"something after the end", "\n}", "\n}}", u"文件结尾有多余的内容"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray spoiled = good;
        ASSERT_TRUE(spoiled.contains(c.from));
        spoiled.replace(spoiled.indexOf(c.from), c.from.size(), c.to);
        const Result<NetworkFile> read = ParseNetworkFile(spoiled);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, ErrorCode::NetworkFileFault);
        EXPECT_TRUE(read.error().field.startsWith(u"第 "_s)) << read.error().field.toStdString();
        EXPECT_TRUE(read.error().Text().endsWith(QString::fromUtf16(c.reason)))
            << read.error().Text().toStdString();
    }
}

TEST(NetworkFile, AFileThatCannotBeReadOrWrittenSaysSo) {
    QTemporaryDir dir;
    const Result<NetworkFile> missing = ReadNetworkFile(dir.filePath(u"没有.json"_s));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::NetworkFileUnreadable);
    const Status unwritable = WriteNetworkFile(dir.filePath(u"没有的文件夹/a.json"_s), Sample());
    ASSERT_FALSE(unwritable.ok());
    EXPECT_EQ(unwritable.error().code, ErrorCode::NetworkFileUnwritable);
}

// What no design holds is refused where it is read, named by its field with the range it must
// lie in: a number that would overflow the tables, a negative flow that would quietly lower the
// flows below, a count given as a fraction, a text that would start a line of its own in the
// files written from the network. The bounds themselves and values of real designs are read.
TEST(NetworkFile, HostileValuesAreRefusedByTheirField) {
    const QByteArray good = NetworkFileJson(Sample());
    const struct {
        const char* what;
        QByteArray from, to;
        ErrorCode code; // Message: read
        const char16_t* text;
    } cases[] = {
        {"a ground level of 1e308", "\"ground_m\": 10.25", "\"ground_m\": 1e308",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：nodes[1].ground_m 为 1E308，应在 -500～9000 m 之间"},
        {"a ground level of 1025 m", "\"ground_m\": 10.25", "\"ground_m\": 1025",
         ErrorCode::Message, nullptr},
        {"a ground level in centimetres", "\"ground_m\": 10.25", "\"ground_m\": 12600",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：nodes[1].ground_m 为 12600，应在 -500～9000 m 之间"},
        {"ground by the Dead Sea", "\"ground_m\": 10.25", "\"ground_m\": -430", ErrorCode::Message,
         nullptr},
        {"a Gauss-Krueger easting with its zone", "\"y_m\": 12.5", "\"y_m\": 39512345.6",
         ErrorCode::Message, nullptr},
        {"an area of 1e308", "\"area_ha\": 0.35", "\"area_ha\": 1e308",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：pipes[1].area_ha 为 1E308，应在 0～100000 ha 之间"},
        {"a negative added flow", "\"addedFlow_ls\": 3.5", "\"addedFlow_ls\": -200",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：pipes[1].addedFlow_ls 为 -200，应在 0～1000000 L/s 之间"},
        {"an added flow of -1e308", "\"addedFlow_ls\": 3.5", "\"addedFlow_ls\": -1e308",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：pipes[1].addedFlow_ls 为 -1E308，应在 0～1000000 L/s 之间"},
        {"a runoff above 1", "\"runoff\": 0.65", "\"runoff\": 1.5",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：pipes[1].runoff 为 1.5，应在 0.01～1 之间"},
        {"a length of 0", "\"length_m\": 42.5", "\"length_m\": 0",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：pipes[1].length_m 为 0，应在 0.01～100000 m 之间"},
        {"a fraction of a formula", "\"formula\": 2", "\"formula\": 1.7",
         ErrorCode::NetworkFileNotAnInteger, u"管网文件有误：design.formula 为 1.7，应为整数"},
        {"a formula of 1e308", "\"formula\": 2", "\"formula\": 1e308",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：design.formula 为 1E308，应在 0～999 之间"},
        {"a return period of 1e308", "\"returnPeriod_y\": 5", "\"returnPeriod_y\": 1e308",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：design.returnPeriod_y 为 1E308，应在 0.1～1000 年之间"},
        {"a negative minimum cover", "\"minCover_m\": 0.7", "\"minCover_m\": -0.5",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：design.minCover_m 为 -0.5，应在 0～5 m 之间"},
        {"a minimum velocity of 0", "\"minVelocity_ms\": 0.75", "\"minVelocity_ms\": 0",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：design.minVelocity_ms 为 0，应在 0.1～3 m/s 之间"},
        {"a negative maximum depth", "\"maxDepth_m\": 6", "\"maxDepth_m\": -1",
         ErrorCode::NetworkFileNumberOutOfRange,
         u"管网文件有误：design.maxDepth_m 为 -1，应在 0.5～30 m 之间"},
        {"a section in an id", "\"id\": \"P1\"",
         "\"id\": \"P1\\n[INFLOWS]\\nY1 FLOW \\\"\\\" 5000\"",
         ErrorCode::NetworkFileControlCharacter,
         u"管网文件有误：pipes[1].id 含有换行符或控制字符（U+000A），编号和文字中不能有这些字符"},
        {"a NUL in a node's end", "\"from\": \"Y1\"", "\"from\": \"Y\\u00001\"",
         ErrorCode::NetworkFileControlCharacter,
         u"管网文件有误：pipes[1].from 含有换行符或控制字符（U+0000），编号和文字中不能有这些字符"},
        {"a tab inside a node id", "\"id\": \"O1\"", "\"id\": \"O\\t1\"",
         ErrorCode::NetworkFileControlCharacter,
         u"管网文件有误：nodes[2].id 含有换行符或控制字符（U+0009），编号和文字中不能有这些字符"},
        {"a line separator in a material", "\"material\": \"HDPE", "\"material\": \"HD\\u2028PE",
         ErrorCode::NetworkFileControlCharacter,
         u"管网文件有误：pipes[1].material 含有换行符或控制字符（U+2028），编号和文字中不能有这些"
         u"字符"},
        {"a C1 control in the city", "\"city\": \"北京", "\"city\": \"\\u009b北京",
         ErrorCode::NetworkFileControlCharacter,
         u"管网文件有误：design.city 含有换行符或控制字符（U+009B），编号和文字中不能有这些字符"},
        {"a DEL in the province", "\"province\": \"北京", "\"province\": \"北\\u007f京",
         ErrorCode::NetworkFileControlCharacter,
         u"管网文件有误：design.province 含有换行符或控制字符（U+007F），编号和文字中不能有这些"
         u"字符"},
        // Left out, ψ is 0 and the design names the pipe; the file saved again reads again.
        {"no runoff", "\"runoff\": 0.65", "\"runof\": 0.65", ErrorCode::Message, nullptr},
        {"a runoff of 0", "\"runoff\": 0.65", "\"runoff\": 0", ErrorCode::Message, nullptr},
        {"blanks around an id are no fault", "\"id\": \"O1\"", "\"id\": \" O1 \"",
         ErrorCode::Message, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray spoiled = good;
        ASSERT_TRUE(spoiled.contains(c.from));
        spoiled.replace(c.from, c.to);
        const Result<NetworkFile> read = ParseNetworkFile(spoiled);
        if (!c.text) {
            ASSERT_TRUE(read.ok()) << read.error().Text().toStdString();
            EXPECT_TRUE(ParseNetworkFile(NetworkFileJson(*read)).ok());
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_EQ(read.error().Text(), QString::fromUtf16(c.text))
            << read.error().Text().toStdString();
    }
}

// A fault read from a file names the file before the field, whatever the fault.
TEST(NetworkFile, AFaultOfAFileNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"net.json"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(NetworkFileJson(Sample()).replace("\"area_ha\": 0.35", "\"area_ha\": -1"));
    f.close();
    const Result<NetworkFile> read = ReadNetworkFile(path);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, ErrorCode::NetworkFileNumberOutOfRange);
    EXPECT_EQ(read.error().Text(),
              u"管网文件有误：%1：pipes[1].area_ha 为 -1，应在 0～100000 ha 之间"_s.arg(path));
}
