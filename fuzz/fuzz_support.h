#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

// Every harness takes the raw bytes of one input. Inputs above this size only slow the search:
// the readers' size limits are tested in the ordinary tests.
inline constexpr size_t kMaxFuzzInput = 64 * 1024;

inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString FuzzText(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The readers of the user's files open them by path, so each input goes into one scratch file of
// this process (in memory where /dev/shm exists), removed again when the fuzzer exits.
class ScratchFile {
public:
    explicit ScratchFile(const QString& suffix) {
        const QString folder = QFile::exists(QStringLiteral("/dev/shm"))
                                   ? QStringLiteral("/dev/shm")
                                   : QStringLiteral("/tmp");
        path_ = QStringLiteral("%1/raindesk-fuzz-%2-%3").arg(folder).arg(getpid()).arg(suffix);
    }
    ~ScratchFile() { QFile::remove(path_); }
    const QString& Write(const uint8_t* data, size_t size) const {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        return path_;
    }

private:
    QString path_;
};
