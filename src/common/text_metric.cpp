/*
 * Measures text in fixed steps of 6 and 12 px per code point, so a width depends on the characters
 * alone and not on a font.
 */
#include "common/text_metric.h"

#include <QList>

bool TerminalTextMetric::IsWide(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
           (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
           (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0x20000 && ch <= 0x3FFFD);
}

int TerminalTextMetric::TextWidth(const QString& text) const {
    // Walked in place: a report pads every column through here, character by character.
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t ch = text[i].unicode();
        // A valid pair counts once, as ++i consumes its low half; an unpaired half lies outside
        // the wide ranges and adds 6.
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ch = QChar::surrogateToUcs4(char16_t(ch), text[++i].unicode());
        width += IsWide(ch) ? 12 : 6;
    }
    return width;
}
