#pragma once

#include <QFont>
#include <QStringList>

// The fonts of the windows: 微软雅黑 where it is installed, else a CJK font of the system, so
// that Chinese text, the report columns and the formula picture all render.
QStringList UiFontFamilies();
QFont UiFont(qreal pointSize);
QFont UiPixelFont(int pixelSize);
