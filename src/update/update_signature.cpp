/*
 * Signs update archives and checks them before anything is installed. Signing lists the size and
 * SHA-256 of the archive's files in a text manifest, signs the manifest's bytes and stores both as
 * two more entries. Checking goes from cheap to costly: names, then the signature over the stored
 * manifest, then each file against its line. The manifest is parsed only after its signature
 * holds, and the caller gets no file bytes unless the whole archive passes. The writing and the
 * parsing of the manifest must agree byte for byte.
 */
#include "update/update_signature.h"

#include "update/archive_paths.h"
#include "update/zip_archive.h"

#include <QCryptographicHash>
#include <QSet>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// Compared with the whole first line, so a changed header makes ParseManifest refuse manifests
// written with the earlier one.
const QByteArray kManifestHeader = "raindesk-update-manifest 1"_ba;

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// sodium_init gives 0 the first time, 1 when already initialised and -1 on failure, so calling
// this before each use is fine.
bool SodiumReady() {
    return sodium_init() >= 0;
}

// The hash stays as hex text because it is compared with toHex(), which writes lower case.
struct ManifestLine {
    QByteArray sha256Hex;
    qint64 size = 0;
};

// One malformed line refuses the whole manifest. A header followed by LF and nothing else parses
// to an empty map, which is not a failure.
std::optional<QMap<QString, ManifestLine>> ParseManifest(const QByteArray& manifest) {
    QList<QByteArray> lines = manifest.split('\n');
    if (lines.isEmpty() || lines.takeFirst() != kManifestHeader || lines.isEmpty() ||
        !lines.last().isEmpty())
        return std::nullopt;
    // The LF that ends the text leaves an empty last piece: "header\nline\n" splits into three. It
    // must go, or the loop would refuse it as a line without spaces.
    lines.removeLast();
    QMap<QString, ManifestLine> result;
    for (const QByteArray& line : lines) {
        // Only the first two spaces separate fields, so a name may hold spaces itself: "<hash> 12
        // my file.txt" names "my file.txt".
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        if (second < 0)
            return std::nullopt;
        bool ok = false;
        ManifestLine entry{line.left(first),
                           line.mid(first + 1, second - first - 1).toLongLong(&ok)};
        const QString name = QString::fromUtf8(line.mid(second + 1));
        // A repeated name is refused here because insert would silently replace the earlier line.
        if (!ok || entry.sha256Hex.size() != 64 || name.isEmpty() || result.contains(name))
            return std::nullopt;
        result.insert(name, entry);
    }
    return result;
}

} // namespace

// Also decodes the signature entry. Text outside Latin-1 becomes "?", which is not Base64, and the
// abort option makes such a character fail instead of being skipped.
std::optional<QByteArray> DecodeKey(const QString& base64, qsizetype expectedBytes) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes)
        return std::nullopt;
    return decoded.decoded;
}

// Both keys come back empty when libsodium cannot start.
PublisherKeys GeneratePublisherKeys() {
    PublisherKeys keys;
    if (!SodiumReady())
        return keys;
    // crypto_sign_keypair writes straight into these buffers, so they need their full size first.
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char*>(keys.secretKey.data()));
    return keys;
}

// QMap iterates in key order, so the same files give the same manifest whatever their order in the
// zip.
QByteArray BuildManifest(const QMap<QString, QByteArray>& filesByName) {
    QByteArray manifest = kManifestHeader + '\n';
    for (auto it = filesByName.cbegin(); it != filesByName.cend(); ++it) {
        manifest += QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex();
        manifest += ' ' + QByteArray::number(it.value().size()) + ' ' + it.key().toUtf8() + '\n';
    }
    return manifest;
}

bool SignUpdateArchive(const QString& zipPath, const QByteArray& secretKey, QString* error) {
    if (!SodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        SetError(error, u"私钥无效"_s);
        return false;
    }
    QMap<QString, QByteArray> files;
    {
        // The block destroys the reader, and with it the open archive, before ReplaceZipEntries
        // rewrites the same file.
        auto reader = ZipReader::Open(zipPath, error);
        if (!reader)
            return false;
        for (const ZipEntry& entry : reader->Entries()) {
            // An earlier manifest and signature are left out, so a signed archive can be signed
            // again.
            if (entry.isDirectory || entry.name == QLatin1String(kManifestName) ||
                entry.name == QLatin1String(kSignatureName))
                continue;
            auto bytes = reader->Read(entry, error);
            if (!bytes)
                return false;
            files.insert(entry.name, *bytes);
        }
    }
    const QByteArray manifest = BuildManifest(files);
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(manifest.constData()),
                         static_cast<unsigned long long>(manifest.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return ReplaceZipEntries(zipPath,
                             {{QLatin1String(kManifestName), {}, manifest},
                              {QLatin1String(kSignatureName), {}, signature.toBase64() + '\n'}},
                             error);
}

std::optional<VerifiedArchive> ReadVerifiedArchive(const QString& zipPath,
                                                   const QByteArray& publicKey, QString* error) {
    auto refuse = [error](const QString& why) {
        SetError(error, u"升级包未通过校验，未作任何改动：%1"_s.arg(why));
        return std::nullopt;
    };
    if (!SodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return refuse(u"设置中的发布者公钥无效"_s);
    QString why;
    auto reader = ZipReader::Open(zipPath, &why);
    if (!reader)
        return refuse(why);

    // These point into the reader's own entry list, and the later loop recognises both entries by
    // address, so the reader must outlive them.
    const ZipEntry* manifestEntry = nullptr;
    const ZipEntry* signatureEntry = nullptr;
    QSet<QString> seen;
    for (const ZipEntry& entry : reader->Entries()) {
        if (entry.isLink)
            return refuse(u"“%1”是链接"_s.arg(entry.name));
        // Without its final "/" a folder "docs/" collides with a file "docs" in the set of seen
        // names.
        const QString name = entry.isDirectory ? entry.name.chopped(1) : entry.name;
        if (!InsideRelativePath(name, &why))
            return refuse(why);
        // Windows folders ignore case, so two names that differ only there would overwrite.
        if (seen.contains(name.toLower()))
            return refuse(u"“%1”出现了两次"_s.arg(entry.name));
        seen.insert(name.toLower());
        if (entry.name == QLatin1String(kManifestName))
            manifestEntry = &entry;
        else if (entry.name == QLatin1String(kSignatureName))
            signatureEntry = &entry;
    }
    if (!manifestEntry || !signatureEntry)
        return refuse(u"升级包没有发布者的签名"_s);

    const auto manifest = reader->Read(*manifestEntry, &why);
    // The signature is read only after the manifest was, so the reason shown belongs to the first
    // failure.
    const auto signatureText = manifest ? reader->Read(*signatureEntry, &why) : std::nullopt;
    if (!manifest || !signatureText)
        return refuse(why);
    const auto signature =
        DecodeKey(QString::fromLatin1(signatureText->trimmed()), crypto_sign_BYTES);
    // Zero means the signature holds. The bytes are checked as stored, not rebuilt from the files.
    if (!signature || crypto_sign_verify_detached(
                          reinterpret_cast<const unsigned char*>(signature->constData()),
                          reinterpret_cast<const unsigned char*>(manifest->constData()),
                          static_cast<unsigned long long>(manifest->size()),
                          reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return refuse(u"签名无效，升级包不是发布者发布的或已被改动"_s);
    const auto listed = ParseManifest(*manifest);
    if (!listed)
        return refuse(u"文件清单格式有误"_s);

    VerifiedArchive result;
    for (const ZipEntry& entry : reader->Entries()) {
        if (entry.isDirectory || &entry == manifestEntry || &entry == signatureEntry)
            continue;
        const auto line = listed->constFind(entry.name);
        if (line == listed->cend())
            return refuse(u"“%1”不在签名的文件清单中"_s.arg(entry.name));
        // Comparing sizes first spares unpacking an entry that cannot match.
        if (line->size != entry.size)
            return refuse(u"“%1”的大小与文件清单不符"_s.arg(entry.name));
        const auto bytes = reader->Read(entry, &why);
        if (!bytes)
            return refuse(why);
        if (QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex() != line->sha256Hex)
            return refuse(u"“%1”已被改动（SHA-256 与文件清单不符）"_s.arg(entry.name));
        result.names.append(entry.name);
        result.files.insert(entry.name, *bytes);
    }
    // The loop above finds added files, this one removed files: with a.dll and b.dll listed and
    // only a.dll packed, the refusal comes here and names b.dll.
    for (auto it = listed->cbegin(); it != listed->cend(); ++it) {
        if (!result.files.contains(it.key()))
            return refuse(u"文件清单中的“%1”不在升级包里"_s.arg(it.key()));
    }
    return result;
}
