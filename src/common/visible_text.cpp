#include "common/visible_text.h"

bool IsInvisibleCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFFFE ||
           c == 0xFFFF;
}

QString VisibleText(const QString& text) {
    QString out;
    bool replaced = false;
    const qsizetype n = text.size();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || IsInvisibleCharacter(c.unicode())) {
            out += QChar(kReplacementCharacter);
            replaced = true;
        } else {
            out += c;
        }
    }
    return replaced ? out : text;
}
