#pragma once

#include "engine/formula/formula_object.h"

#include <QImage>
#include <QString>

// The typeset formula as a picture (symbol, numerator over a bar, denominator with its raised
// exponent, unit) on white, at 20 pt with the exponent at 16 pt. Needs only Qt Gui, so it runs
// without a window.
QImage RenderFormulaImage(const FormulaPanelTexts& texts);

// Writes the picture by the path's extension (.bmp, .jpg at quality 90, .png; letter case does
// not matter), atomically. Any other extension writes nothing and succeeds, as before. False and
// *error on failure.
bool SaveFormulaPicture(const QImage& image, const QString& path, QString* error);

// The save dialog's file types, in order: 1 BMP, 2 JPG, 3 PNG.
QStringList FormulaPictureFilters();
// The path with its extension replaced by that of file type 1-3, so that the extension always
// matches the chosen type.
QString ForcePictureExtension(const QString& path, int fileType);
