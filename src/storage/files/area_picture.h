#pragma once

#include <QString>

// The picture of the area a city's formulas apply to, in the picture folder: by extension
// (.jpg, .png, .gif, .bmp), each tried for the province alone, then for a shared city name the
// city contains (广州, 雄安新区, 厦门, 深圳), then for province-city. Empty when there is none.
QString FindAreaPicture(const QString& pictureFolder, const QString& province, const QString& city);
