#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// An update archive carries, at its top level, a manifest with the SHA-256 of every other file it
// holds and the publisher's Ed25519 signature over the manifest's bytes. The program installs an
// archive only when the signature holds for the configured public key and every file matches the
// manifest; so neither a changed file, nor an added one, nor one taken away passes.
inline constexpr char kManifestName[] = "update-manifest.txt";
inline constexpr char kSignatureName[] = "update-manifest.sig";

struct PublisherKeys {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

PublisherKeys GeneratePublisherKeys();

// The manifest: the line "raindesk-update-manifest 1", then one line "<sha256 hex> <size> <name>"
// per file, sorted by name, each ending in LF, UTF-8.
QByteArray BuildManifest(const QMap<QString, QByteArray>& filesByName);

// Adds (or replaces) the manifest and its signature in the archive at zipPath.
bool SignUpdateArchive(const QString& zipPath, const QByteArray& secretKey, QString* error);

// The checked content of an archive: every file's name (with "/" separators) and bytes, in the
// order of the archive, the manifest and signature left out.
struct VerifiedArchive {
    QList<QString> names;
    QMap<QString, QByteArray> files;
};

// Reads the whole archive and checks the signature, every file's hash and size, and every name
// (inside the application folder, no link, no duplicate). Nothing is written anywhere.
std::optional<VerifiedArchive> ReadVerifiedArchive(const QString& zipPath,
                                                   const QByteArray& publicKey, QString* error);

// Base64 text as kept in settings and key files; wrong length gives nothing.
std::optional<QByteArray> DecodeKey(const QString& base64, qsizetype expectedBytes);
