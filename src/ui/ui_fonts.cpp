/*
 * Builds fonts from one ordered family list, sized in points or in pixels; Qt takes the first
 * family in the list that the system has.
 */
#include "ui/ui_fonts.h"

using namespace Qt::StringLiterals;

QStringList UiFontFamilies() {
    return {u"Microsoft YaHei"_s,  u"微软雅黑"_s,     u"WenQuanYi Micro Hei"_s,
            u"Noto Sans CJK SC"_s, u"Noto Sans SC"_s, u"Source Han Sans SC"_s};
}

QFont UiFont(qreal pointSize) {
    QFont font;
    font.setFamilies(UiFontFamilies());
    font.setPointSizeF(pointSize);
    return font;
}

QFont UiPixelFont(int pixelSize) {
    QFont font;
    font.setFamilies(UiFontFamilies());
    font.setPixelSize(pixelSize);
    return font;
}
