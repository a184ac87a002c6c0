#include "storage/files/area_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AreaPicture, NamesAndExtensionsAreTriedInOrder) {
    struct Case {
        const char* name;
        QStringList files;
        QString province, city;
        QString expected; // empty: no picture
    };
    const Case cases[] = {
        {"province picture for every city", {u"重庆.jpg"_s}, u"重庆"_s, u"万州"_s, u"重庆.jpg"_s},
        {"shared city name",
         {u"河北-雄安新区.png"_s},
         u"河北"_s,
         u"雄安新区容城"_s,
         u"河北-雄安新区.png"_s},
        {"jpg before png for the same name",
         {u"北京-北京.png"_s, u"北京-北京.jpg"_s},
         u"北京"_s,
         u"北京"_s,
         u"北京-北京.jpg"_s},
        {"extension outranks the name form",
         {u"北京.png"_s, u"北京-北京.jpg"_s},
         u"北京"_s,
         u"北京"_s,
         u"北京-北京.jpg"_s},
        {"none", {u"天津.jpg"_s}, u"北京"_s, u"北京"_s, QString()},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& file : c.files) {
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString found = FindAreaPicture(dir.path(), c.province, c.city);
        EXPECT_EQ(found.isEmpty() ? QString() : QFileInfo(found).fileName(), c.expected) << c.name;
    }
}
