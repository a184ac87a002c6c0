#include "common/visible_text.h"

#include "common/text_codec.h"

bool IsInvisibleCharacter(char16_t c) {
    return IsControlCharacter(c) || c == 0xFFFE || c == 0xFFFF;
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
