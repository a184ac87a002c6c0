#include "storage/drawings/svg_text.h"

#include "common/visible_text.h"
#include "storage/books/xml_text.h"

using namespace Qt::StringLiterals;

std::optional<QByteArray> FinishSvg(const QByteArray& generated, const QString& title) {
    const QString standIn = u"<title>"_s + QString::fromUtf16(kSvgTitleStandIn) + u"</title>"_s;
    QString text = QString::fromUtf8(generated);
    const qsizetype at = text.indexOf(standIn);
    if (at < 0)
        return std::nullopt;
    // The generator's own markup is plain ASCII: a character XML cannot carry is in a text.
    QString finished;
    finished.reserve(text.size() + title.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == at) {
            finished += u"<title>"_s + EscapeXml(VisibleText(title)) + u"</title>"_s;
            i += standIn.size() - 1;
            continue;
        }
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            finished += c;
            finished += text[++i];
        } else if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
                   (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')) {
            finished += QChar(kReplacementCharacter);
        } else {
            finished += c;
        }
    }
    return finished.toUtf8();
}
