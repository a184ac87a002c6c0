#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a text file of the user's was encoded, so that writing it back keeps its form. Files made
// by the Windows program are in the ANSI code page (GBK on Chinese systems); GB18030 reads and
// writes them byte for byte on every platform.
enum class TextEncoding { Gbk, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Gbk;
};

// A byte-order mark decides; without one, text that is valid UTF-8 and not plain ASCII is UTF-8,
// anything else is GBK.
DecodedText DecodeText(const QByteArray& bytes);
QByteArray EncodeText(const QString& text, TextEncoding encoding);

// Lines end at CR, LF or CR LF; a final line break does not start another line.
QStringList SplitLines(const QString& text);
// Every line, the last included, ends with CR LF.
QString JoinLinesCrLf(const QStringList& lines);

QByteArray ToGbk(const QString& text);

// Replaces the file with bytes so that a crash mid-write leaves the old content whole.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
