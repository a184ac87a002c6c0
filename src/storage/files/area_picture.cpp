/*
 * Looks up a picture by building candidate file names from the province and city and returning the
 * first that exists as a regular file.
 */
#include "storage/files/area_picture.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString FindAreaPicture(const QString& pictureFolder, const QString& province,
                        const QString& city) {
    const QDir folder(pictureFolder);
    const QString shared[] = {u"广州"_s, u"雄安新区"_s, u"厦门"_s, u"深圳"_s};
    // The extension is the outer loop, so a .jpg for province and city beats a .png for the
    // province alone.
    for (const QString& extension : {u".jpg"_s, u".png"_s, u".gif"_s, u".bmp"_s}) {
        QStringList names{province + extension};
        for (const QString& name : shared)
            if (city.contains(name))
                names.append(province + u'-' + name + extension);
        names.append(province + u'-' + city + extension);
        for (const QString& name : names) {
            const QString path = folder.filePath(name);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}
