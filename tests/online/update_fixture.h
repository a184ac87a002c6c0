#pragma once

#include "support/file_bytes.h"
#include "online/update_signature.h"
#include "online/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <sodium.h>
#include <zip.h>

// Every file under a folder with its bytes, and every link, so a test can tell that nothing
// changed.
inline QMap<QString, QByteArray> Snapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            files.insert(name, "link:" + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            files.insert(name + u'/', {});
        else
            files.insert(name, ReadAll(path));
    }
    return files;
}

inline void WriteTree(const QString& root, const QMap<QString, QByteArray>& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QDir().mkpath(QFileInfo(root + it.key()).absolutePath());
        WriteAll(root + it.key(), it.value());
    }
}

// An archive of the given entries, signed with keys when they are given, for this program and
// the version.
inline QString MakeArchive(const QString& path,
                           const QList<std::pair<QString, QByteArray>>& entries,
                           const PublisherKeys* keys,
                           const QString& version = QStringLiteral("2.30"),
                           const QString& program = QLatin1String(kUpdateProgramName)) {
    QList<ZipInput> inputs;
    for (const auto& [name, bytes] : entries)
        inputs.append({name, {}, bytes});
    QString error;
    if (!WriteZip(path, inputs, &error))
        return error;
    if (keys && !SignUpdateArchive(path, keys->secretKey, {program, version}, &error))
        return error;
    return {};
}

// Puts a manifest of the test's own making into the archive, properly signed with keys, so that
// what follows the signature check can be reached with any manifest.
inline bool PutSignedManifest(const QString& zipPath, const QByteArray& manifest,
                              const PublisherKeys& keys) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.constData()),
                         static_cast<unsigned long long>(manifest.size()),
                         reinterpret_cast<const unsigned char*>(keys.secretKey.constData()));
    return ReplaceZipEntries(zipPath,
                             {{QLatin1String(kManifestName), {}, manifest},
                              {QLatin1String(kSignatureName), {}, signature.toBase64() + '\n'}},
                             nullptr);
}

// A Unix symbolic link entry named name that points at target.
inline bool AddLinkEntry(const QString& zipPath, const QByteArray& name, const QByteArray& target) {
    zip* archive = zip_open(QFile::encodeName(zipPath).constData(), 0, nullptr);
    if (!archive)
        return false;
    zip_source_t* source = zip_source_buffer(archive, target.constData(), target.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE);
    const bool ok = index >= 0 && zip_file_set_external_attributes(
                                      archive, index, 0, ZIP_OPSYS_UNIX, (0120777u << 16)) == 0;
    return zip_close(archive) == 0 && ok;
}

inline bool RemoveEntry(const QString& zipPath, const QByteArray& name) {
    zip* archive = zip_open(QFile::encodeName(zipPath).constData(), 0, nullptr);
    if (!archive)
        return false;
    const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
    const bool ok = index >= 0 && zip_delete(archive, index) == 0;
    return zip_close(archive) == 0 && ok;
}
