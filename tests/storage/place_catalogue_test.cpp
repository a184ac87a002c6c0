#include "storage/formulas/place_catalogue.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PlaceCatalogue, PinyinOrderWithoutDuplicates) {
    PlaceCatalogue catalogue;
    for (const QString& name : {u"上海"_s, u"河北"_s, u"北京"_s, u"广东"_s, u"重庆"_s, u"安徽"_s})
        EXPECT_TRUE(catalogue.Add(name));
    EXPECT_FALSE(catalogue.Add(u"北京"_s));
    EXPECT_FALSE(catalogue.Add(u"  "_s));
    // 重庆 sorts as chong.
    EXPECT_EQ(catalogue.Names(),
              (QStringList{u"安徽"_s, u"北京"_s, u"重庆"_s, u"广东"_s, u"河北"_s, u"上海"_s}));
    EXPECT_EQ(catalogue.Entries()[2].initials, u"CQ"_s);

    // The same name in another case is the same place; membership itself is exact.
    EXPECT_TRUE(catalogue.Add(u"abc"_s));
    EXPECT_FALSE(catalogue.Add(u"ABC"_s));
    EXPECT_EQ(catalogue.Entries().size(), 7u);
    EXPECT_TRUE(catalogue.Contains(u"abc"_s));
    EXPECT_FALSE(catalogue.Contains(u"ABC"_s));
}

TEST(PlaceCatalogue, SearchByTypedInitials) {
    PlaceCatalogue catalogue;
    for (const QString& name : {u"北京"_s, u"保定"_s, u"广东"_s, u"甘肃"_s, u"x市"_s})
        catalogue.Add(name);
    const std::pair<QString, QStringList> cases[] = {
        {u"bj"_s, {u"北京"_s}},
        {u"BJ"_s, {u"北京"_s}},
        {u" b "_s, {u"保定"_s, u"北京"_s}},
        {u"北"_s, {u"保定"_s, u"北京"_s}}, // 北 stands for its letter B
        {u"广"_s, {u"甘肃"_s, u"广东"_s}},
        {u"XS"_s, {}}, // x市 has the initials xS: only the typed key is upper-cased
        {u"zz"_s, {}},
    };
    for (const auto& [typed, names] : cases)
        EXPECT_EQ(catalogue.Search(typed), names) << typed.toStdString();
}
