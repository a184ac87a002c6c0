#pragma once

#include <QString>

// Character data for XML: the five markup characters escaped, and the control characters that
// XML 1.0 cannot carry at all dropped, so that no name breaks a workbook.
QString EscapeXml(const QString& text);
