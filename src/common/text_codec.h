#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// How a text file of the user's was encoded, so that writing it back keeps its form. Files made
// by the Windows program are in the ANSI code page (GBK on Chinese systems); GB18030 reads and
// writes them byte for byte on every platform.
enum class TextEncoding { Gbk, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Gbk;
    // Some bytes were no character of the encoding (an incomplete sequence at the end, say): the
    // text shows them as U+FFFD or lacks them, and writing it back changes the file, so the user
    // must be told.
    bool replacedBytes = false;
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

// Whether the character would end a line or act in any output it is written to: the C0 controls
// (NUL, tab, line feed, carriage return ...), DEL, the C1 controls (NEL among them) and the
// Unicode line and paragraph separators.
bool IsControlCharacter(char16_t c);
// The first such character of text. None: text is one plain line.
std::optional<QChar> FirstControlCharacter(QStringView text);
// The character as a message names one that cannot be shown: "U+000A".
QString CharacterCode(QChar c);

// The largest text file the program reads: every file it reads is a few kilobytes, and a
// larger one is a mistake (or /dev/zero) that would exhaust the memory.
constexpr qint64 kLargestTextFile = 16 * 1024 * 1024;
// The largest file of a design the program reads: the detailed calculation's data file and a
// network file. A line of 24 numbers takes at most some 500 bytes, a pipe of a network file about
// as much: room for 100,000 segments or pipes, and a limit for what is no such file at all.
constexpr qint64 kLargestDesignFile = 64 * 1024 * 1024;

// The bytes of a regular file of at most largest bytes (kLargestTextFile unless a reader of
// larger files says otherwise). A FIFO, a device, a folder or a larger file is refused without
// reading it, so that it can neither hang nor exhaust memory; error then says why (without the
// path, which the caller names).
std::optional<QByteArray> ReadTextFileBytes(const QString& path, QString* error,
                                            qint64 largest = kLargestTextFile);

// Why nothing may be written at path: it names (itself or through links) something other than a
// regular file, such as a folder, a device or a FIFO, which a replacing write would turn into a
// regular file (as root, /dev/null). Nothing for a regular file or a new path.
std::optional<QString> RefusedWriteTarget(const QString& path);

// The reason of a failed write of bytesToWrite bytes in the user's words: a full disk (less free
// than the write needed) is named as such, whatever the system's own text (often "Unknown error")
// says; anything else keeps the system's text.
QString WriteFailureText(const QString& path, qint64 bytesToWrite, const QString& systemText);

// Replaces the file with bytes so that a crash mid-write leaves the old content whole; a link is
// followed, and the replaced file keeps its permissions. Refuses what RefusedWriteTarget refuses.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
