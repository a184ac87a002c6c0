#pragma once

#include <QImage>

// The nine pictures that explain the inputs of the main window (tags 1 to 9 as the caption
// buttons carry them), drawn by the program: provisions of GB 50015-2019 where their text is at
// hand, short notes otherwise. devicePixelRatio 2 draws them sharp for a 200 % screen.
QImage RenderHintPicture(int tag, qreal devicePixelRatio = 1.0);
