#pragma once

#include "common/text_metric.h"

#include <QChar>
#include <QString>

// The text with `fill` appended until it is at least widthPx wide in the given metric, so that
// report columns line up in the memo that shows them. A text already that wide comes back as it
// is; a fill character that adds no width stops the padding instead of looping.
QString PadToTextWidth(const QString& text, int widthPx, QChar fill, const TextMetric& metric);
