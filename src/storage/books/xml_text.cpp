#include "storage/books/xml_text.h"

#include "common/visible_text.h"

using namespace Qt::StringLiterals;

QString EscapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        switch (u) {
        case u'&':
            out += u"&amp;"_s;
            continue;
        case u'<':
            out += u"&lt;"_s;
            continue;
        case u'>':
            out += u"&gt;"_s;
            continue;
        case u'"':
            out += u"&quot;"_s;
            continue;
        case u'\'':
            out += u"&apos;"_s;
            continue;
        case u'\r': // as a reference, or the reader would make it a line feed
            out += u"&#13;"_s;
            continue;
        case u'\t':
        case u'\n':
            out += ch;
            continue;
        default:
            break;
        }
        if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
        } else if (ch.isSurrogate()) {
            out += QChar(kReplacementCharacter); // what UTF-8 would make of it anyway
        } else if (u >= 0x20 && u != 0xFFFE && u != 0xFFFF) {
            out += ch;
        }
    }
    return out;
}
