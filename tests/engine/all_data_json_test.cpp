/*
 * Checks that AllDataToJson gives one flat object keyed by the field names, by setting some
 * fields, leaving the others at their defaults and reading both kinds back.
 */
#include "engine/report/all_data_json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

TEST(AllDataJson, EveryFieldUnderItsOwnName) {
    TAllData d;
    d.City = u"北京"_s;
    d.A_重现期 = 2.5;
    d.A_按内径计算 = true;
    d.A_立管管径 = u"dn110"_s;
    d.A_是复算 = true;
    // JSON has no infinity: Qt writes a non-finite double as null, which shows once the object is
    // turned into text.
    d.A_横管流速_ms = std::numeric_limits<double>::infinity();
    const QJsonObject o = AllDataToJson(d);
    EXPECT_EQ(o.size(), 52);
    EXPECT_EQ(o.value(u"City"_s).toString(), u"北京"_s);
    EXPECT_EQ(o.value(u"Province"_s).toString(), u""_s);
    EXPECT_EQ(o.value(u"A_重现期"_s).toDouble(), 2.5);
    EXPECT_TRUE(o.value(u"A_按内径计算"_s).toBool());
    EXPECT_EQ(o.value(u"A_立管管径"_s).toString(), u"dn110"_s);
    EXPECT_TRUE(o.value(u"A_是复算"_s).isBool());
    EXPECT_TRUE(o.value(u"A_悬吊管排水能力_m3h"_s).isDouble());
    EXPECT_TRUE(o.value(u"A_地面集水时间t1"_s).isDouble());
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(text.contains("\"A_横管流速_ms\":null")) << text.constData();
}
