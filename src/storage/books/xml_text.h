#pragma once

#include <QString>

// Character data or an attribute value for XML: the five markup characters escaped, a carriage
// return as a reference, the characters that XML 1.0 cannot carry at all (the other C0 controls,
// U+FFFE, U+FFFF) dropped and a surrogate without its partner as U+FFFD, so that no name breaks
// a workbook or a drawing. Ids that must stay visible go through VisibleText first.
QString EscapeXml(const QString& text);
