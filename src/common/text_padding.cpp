/*
 * Pads text by measuring the whole string again after each added character.
 */
#include "common/text_padding.h"

QString PadToTextWidth(const QString& text, int widthPx, QChar fill, const TextMetric& metric) {
    QString padded = text;
    int width = metric.TextWidth(padded);
    while (width < widthPx) {
        padded.append(fill);
        const int wider = metric.TextWidth(padded);
        // The fill that added no width stays appended.
        if (wider <= width)
            break;
        width = wider;
    }
    return padded;
}
