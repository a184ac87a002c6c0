#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

// A zip archive opened for reading; every failure comes back as a text for the person.
class ZipReader {
public:
    static std::unique_ptr<ZipReader> Open(const QString& path, QString* error);
    ~ZipReader();

    const QList<ZipEntry>& Entries() const { return entries_; }
    std::optional<QByteArray> Read(const ZipEntry& entry, QString* error) const;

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
