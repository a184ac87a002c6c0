#pragma once

#include <QImage>

// Where the inputs are for: a roof (modes 1 and 2) or a site's outdoor storm sewers (modes 3 and
// 4). The return period differs by standard: a roof's from GB 50015, a sewer's from GB 50014.
enum class HintPlace { Roof, Outdoor };

inline HintPlace HintPlaceOf(bool roofMode) {
    return roofMode ? HintPlace::Roof : HintPlace::Outdoor;
}

// The nine pictures that explain the inputs of the main window (tags 1 to 9 as the caption
// buttons carry them), drawn by the program: provisions of GB 50015-2019 where their text is at
// hand (of GB 50014-2021 for the outdoor return period), short notes otherwise. devicePixelRatio 2
// draws them sharp for a 200 % screen.
QImage RenderHintPicture(int tag, HintPlace place = HintPlace::Roof, qreal devicePixelRatio = 1.0);
// The picture's text (HTML), its source line included.
QString HintPictureHtml(int tag, HintPlace place);
