#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>

struct zip;

struct ZipEntry {
    QString name; // as stored, "/" between folders
    qint64 size = 0;
    bool isDirectory = false;
    bool isLink = false;
    quint64 index = 0;
};

// More entries than any archive of ours holds; the list of entries is kept in memory.
inline constexpr qint64 kMaxZipEntries = 10000;

// A zip archive opened for reading; every failure comes back as a text for the person. The sizes
// an archive declares are never trusted: nothing is allocated by them, every read names the most
// it may return and the data is read in pieces.
class ZipReader {
public:
    static std::unique_ptr<ZipReader> Open(const QString& path, QString* error);
    ~ZipReader();

    const QList<ZipEntry>& Entries() const { return entries_; }
    // Hands the entry's data to sink piece by piece. Fails before reading when the entry declares
    // more than limit bytes, and when the data is longer or shorter than declared or its CRC is
    // wrong (sink may have seen some pieces by then).
    bool Stream(const ZipEntry& entry, qint64 limit,
                const std::function<void(QByteArrayView)>& sink, QString* error) const;
    std::optional<QByteArray> Read(const ZipEntry& entry, qint64 limit, QString* error) const;

private:
    explicit ZipReader(zip* archive) : archive_(archive) {}
    zip* archive_;
    QList<ZipEntry> entries_;
};

struct ZipInput {
    QString name;     // the entry's name inside the archive
    QString filePath; // read from this file, or
    QByteArray bytes; // from these bytes when filePath is empty
};

// Writes a new archive (deflate) holding the inputs in order.
bool WriteZip(const QString& zipPath, const QList<ZipInput>& inputs, QString* error);

// Adds the inputs to an existing archive, replacing entries of the same name.
bool ReplaceZipEntries(const QString& zipPath, const QList<ZipInput>& inputs, QString* error);
