#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool IsAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString Decode(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// A file system reports itself full before the last block is taken (blocks kept for the
// system, the file's own bookkeeping): a write this close to the free space counts as full.
constexpr qint64 kFreeSpaceMargin = 64 * 1024;

// Whether the last bytes begin a sequence that the end cuts short.
bool EndsInsideUtf8Sequence(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead byte is further back
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

// The text of bytes that are valid UTF-8 as a whole, else nothing. Decoded in pieces, so that a
// GBK file is found out at its first non-ASCII character rather than after decoding all of it.
std::optional<QString> DecodeValidUtf8(const QByteArray& bytes) {
    constexpr qsizetype kPiece = 64 * 1024;
    QStringDecoder utf8(QStringConverter::Utf8); // keeps a sequence cut by a piece's end
    QString text;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        text += utf8.decode(QByteArrayView(bytes).sliced(at, std::min(kPiece, bytes.size() - at)));
        if (utf8.hasError())
            return std::nullopt;
    }
    if (EndsInsideUtf8Sequence(bytes))
        return std::nullopt;
    return text;
}

} // namespace

QByteArray ToGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

DecodedText DecodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Decode(QStringConverter::Utf8, bytes.mid(3)), TextEncoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE"))
        return {Decode(QStringConverter::Utf16LE, bytes.mid(2)), TextEncoding::Utf16LeBom};
    if (bytes.startsWith("\xFE\xFF"))
        return {Decode(QStringConverter::Utf16BE, bytes.mid(2)), TextEncoding::Utf16BeBom};
    if (!IsAscii(bytes)) {
        if (std::optional<QString> text = DecodeValidUtf8(bytes))
            return {std::move(*text), TextEncoding::Utf8};
    }
    // Stateless, so that an incomplete sequence at the end is an error it reports rather than
    // state that nobody reads.
    QStringDecoder gbk("GB18030", QStringConverter::Flag::Stateless);
    QString text = gbk.decode(bytes);
    const bool replaced = gbk.hasError() || text.contains(QChar::ReplacementCharacter);
    return {std::move(text), TextEncoding::Gbk, replaced};
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Gbk:
        return ToGbk(text);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LeBom: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Utf16BeBom: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    }
    return ToGbk(text);
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString JoinLinesCrLf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n"_s;
    }
    return text;
}

namespace {

// The file a save at path replaces: links followed, as QSaveFile follows them.
QFileInfo FinalTarget(const QString& path) {
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    return target;
}

} // namespace

std::optional<QString> RefusedWriteTarget(const QString& path) {
    const QFileInfo target = FinalTarget(path);
    if (target.isSymLink())
        return u"链接层数过多，不写入"_s;
    if (!target.exists() || target.isFile())
        return std::nullopt;
    if (target.isDir())
        return u"这是一个文件夹，不是普通文件，不写入"_s;
    return u"不是普通文件（设备、管道等），不写入"_s;
}

QString WriteFailureText(const QString& path, qint64 bytesToWrite, const QString& systemText) {
    // The system's text of a full disk differs between platforms and Qt often loses it, but the
    // free space tells: the failed write's temporary copy is gone again by now.
    const QStorageInfo volume(FinalTarget(path).absolutePath());
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0 &&
        volume.bytesAvailable() < bytesToWrite + kFreeSpaceMargin)
        return u"磁盘已满（%1 所在的磁盘剩余空间不足），请腾出空间后再保存"_s.arg(
            QDir::toNativeSeparators(volume.rootPath()));
    return systemText;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (const std::optional<QString> refused = RefusedWriteTarget(path))
        return fail(*refused);
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile loses the error of its last flush (a full disk) and
    // commits a cut-off file as a success.
    // A file that cannot even be made is blamed on the disk only when nothing at all is free:
    // a folder the user may not write is the likelier cause.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(WriteFailureText(path, 0, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(WriteFailureText(path, bytes.size(), why));
    }
    if (!file.commit())
        return fail(WriteFailureText(path, bytes.size(), file.errorString()));
    return true;
}

std::optional<QByteArray> ReadTextFileBytes(const QString& path, QString* error, qint64 largest) {
    const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(u"文件不存在"_s);
    if (!info.isFile())
        return fail(u"不是普通文件，不读取"_s);
    const QString tooLarge = u"文件大于%1 MB，不读取"_s.arg(largest / (1024 * 1024));
    if (info.size() > largest)
        return fail(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // In pieces, not one read of the largest size, which would allocate 16 MB for every small
    // file; the file may also have grown since it was measured.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(info.size());
    for (;;) {
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > largest)
            return fail(tooLarge);
    }
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return bytes;
}

bool IsControlCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::optional<QChar> FirstControlCharacter(QStringView text) {
    for (const QChar c : text)
        if (IsControlCharacter(c.unicode()))
            return c;
    return std::nullopt;
}

QString CharacterCode(QChar c) {
    return u"U+"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
}
