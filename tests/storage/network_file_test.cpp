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

TEST(NetworkFile, AFileThatCannotBeReadOrWrittenSaysSo) {
    QTemporaryDir dir;
    const Result<NetworkFile> missing = ReadNetworkFile(dir.filePath(u"没有.json"_s));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::NetworkFileUnreadable);
    const Status unwritable = WriteNetworkFile(dir.filePath(u"没有的文件夹/a.json"_s), Sample());
    ASSERT_FALSE(unwritable.ok());
    EXPECT_EQ(unwritable.error().code, ErrorCode::NetworkFileUnwritable);
}
