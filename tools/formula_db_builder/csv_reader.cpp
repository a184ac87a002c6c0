/*
 * Decodes UTF-8 bytes and splits CSV text into records, each function stopping at the first error
 * and naming its line. ParseCsv makes one pass with a shared position and line counter, which its
 * helper lambdas also use.
 */
#include "csv_reader.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

CsvParseResult ParseCsv(QStringView text) {
    CsvParseResult result;
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);

    int line = 1;
    qsizetype i = 0;
    const qsizetype size = text.size();
    // Returns the records completed so far; the one being read is dropped.
    const auto fail = [&](int atLine, const QString& message) {
        result.error = CsvError{atLine, message};
        return result;
    };
    // Consumes a line break at i (CR LF, LF or a lone CR) and counts it.
    const auto skipLineBreak = [&] {
        // Expects i to be on a break; CR LF is passed as one, so it counts as one line.
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        ++i;
        ++line;
    };

    while (i < size) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            skipLineBreak();
            continue;
        }
        CsvRecord record;
        record.line = line;
        while (true) {
            QString field;
            if (i < size && text[i] == u'"') {
                // An unclosed quote is noticed only at the end of the text, so the opening line is
                // kept for the message.
                const int fieldLine = line;
                ++i;
                while (true) {
                    if (i >= size)
                        return fail(fieldLine, u"the quoted field is not closed"_s);
                    const QChar c = text[i];
                    if (c == u'"') {
                        // A doubled quote stands for one: "a""b" gives a"b.
                        if (i + 1 < size && text[i + 1] == u'"') {
                            field.append(u'"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // In CR LF only the LF counts, so the pair adds one line; both characters stay
                    // in the field.
                    if (c == u'\n' || (c == u'\r' && !(i + 1 < size && text[i + 1] == u'\n')))
                        ++line;
                    field.append(c);
                    ++i;
                }
                if (i < size && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
                    return fail(line, u"text after the closing quote of a field"_s);
            } else {
                while (i < size && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                    if (text[i] == u'"')
                        return fail(line, u"a quote inside an unquoted field"_s);
                    field.append(text[i]);
                    ++i;
                }
            }
            record.fields.append(field);
            // A comma always promises another field, even at the end of the text: "a," gives "a"
            // and an empty field.
            if (i < size && text[i] == u',') {
                ++i;
                continue;
            }
            break;
        }
        result.records.append(record);
        if (i < size)
            skipLineBreak();
    }
    return result;
}

std::optional<QString> DecodeUtf8(const QByteArray& bytes, int* badLine) {
    // A multi-byte sequence never contains the byte of "\n", so line by line is exact.
    QString text;
    int line = 1;
    qsizetype start = 0;
    // With "<=", empty input and text after a final "\n" get one last empty round; then start
    // passes the size.
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Stateless makes a sequence cut off at the line's end an error. ConvertInitialBom keeps a
        // byte order mark as a character, which ParseCsv drops at the start of the text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        const QString part = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        if (decoder.hasError()) {
            if (badLine)
                *badLine = line;
            return std::nullopt;
        }
        text.append(part);
        if (end < bytes.size())
            text.append(u'\n');
        start = end + 1;
        ++line;
    }
    return text;
}
