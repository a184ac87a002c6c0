#pragma once

#include "common/text_metric.h"

#include <QFont>
#include <QFontMetrics>

// Measures report text in the font of the memo that shows it, so padded columns line up there.
class FontTextMetric : public TextMetric {
public:
    void SetFont(const QFont& font) { metrics_ = QFontMetrics(font); }
    int TextWidth(const QString& text) const override { return metrics_.horizontalAdvance(text); }

private:
    QFontMetrics metrics_{QFont()};
};
