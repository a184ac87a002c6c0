#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file's bytes exactly as they stand, for tests that compare encodings and line ends.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
