#pragma once

#include <QString>

// The number written at the start or at the end of a label text: the first (or last) ASCII digit
// with the digits and points that follow (or precede) it. "dn110" from the start gives 110,
// "DN 200(内径)" from the start 200, "管径500" from the end 500. A text without a digit gives 0;
// a piece that is no number ("1.2.3") throws RainError.
double NumberInText(const QString& text, bool fromStart);
