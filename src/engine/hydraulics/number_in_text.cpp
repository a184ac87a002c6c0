#include "engine/hydraulics/number_in_text.h"

#include "common/number_text.h"

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsNumberChar(QChar c) {
    return IsDigit(c) || c == u'.';
}

} // namespace

double NumberInText(const QString& text, bool fromStart) {
    QString piece;
    if (fromStart) {
        qsizetype first = 0;
        while (first < text.size() && !IsDigit(text[first]))
            ++first;
        qsizetype end = first;
        while (end < text.size() && IsNumberChar(text[end]))
            ++end;
        piece = text.mid(first, end - first);
    } else {
        qsizetype last = text.size() - 1;
        while (last >= 0 && !IsDigit(text[last]))
            --last;
        qsizetype start = last;
        while (start > 0 && IsNumberChar(text[start - 1]))
            --start;
        piece = last < 0 ? QString() : text.mid(start, last - start + 1);
    }
    if (piece.isEmpty())
        return 0;
    return ParseNumberOrThrow(piece);
}
