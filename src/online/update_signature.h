#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// An update archive carries, at its top level, a manifest naming the program and the version it
// updates to and giving the size and SHA-256 of every other file it holds, and the publisher's
// Ed25519 signature over the manifest's bytes. The program installs an archive only when the
// signature holds for the configured public key and every file matches the manifest; so neither a
// changed file, nor an added one, nor one taken away passes, and an old archive cannot be passed
// off as a new version.
inline constexpr char kManifestName[] = "update-manifest.txt";
inline constexpr char kSignatureName[] = "update-manifest.sig";

// The name under which this program's updates are signed.
inline constexpr char kUpdateProgramName[] = "raindesk";

// Bounds held against what an archive declares before anything of it is read: an archive is
// small, and the whole verified content is held in memory until it is installed.
inline constexpr qint64 kMaxManifestBytes = 1024 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 1024;
inline constexpr qint64 kMaxUnpackedBytes = 256 * 1024 * 1024;

struct PublisherKeys {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

PublisherKeys GeneratePublisherKeys();

// What a signature vouches for besides the files: which program the archive updates and to which
// version (a decimal version, as the update list writes it).
struct UpdateIdentity {
    QString program;
    QString version;
    friend bool operator==(const UpdateIdentity&, const UpdateIdentity&) = default;
};

// The manifest: the lines "raindesk-update-manifest 2", "program <name>", "version <version>",
// then one line "<sha256 hex> <size> <name>" per file, sorted by name, each ending in LF, UTF-8.
QByteArray BuildManifest(const UpdateIdentity& identity,
                         const QMap<QString, QByteArray>& filesByName);

// Adds (or replaces) the manifest and its signature in the archive at zipPath.
bool SignUpdateArchive(const QString& zipPath, const QByteArray& secretKey,
                       const UpdateIdentity& identity, QString* error);

// The checked content of an archive: the signed identity and every file's name (with "/"
// separators) and bytes, in the order of the archive, the manifest and signature left out.
struct VerifiedArchive {
    UpdateIdentity identity;
    QList<QString> names;
    QMap<QString, QByteArray> files;
};

// Reads the archive and checks the signature, every file's hash and size, and every name (inside
// the application folder, no link, no duplicate). Nothing is written anywhere. The signature is
// checked before any file is read, and every file's declared size against the signed manifest and
// the bounds above before it is read, so an archive that is not the publisher's costs no more
// than its manifest.
std::optional<VerifiedArchive> ReadVerifiedArchive(const QString& zipPath,
                                                   const QByteArray& publicKey, QString* error);

// Base64 text as kept in settings and key files; wrong length gives nothing.
std::optional<QByteArray> DecodeKey(const QString& base64, qsizetype expectedBytes);
