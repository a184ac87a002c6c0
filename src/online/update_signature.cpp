#include "online/update_signature.h"

#include "online/archive_paths.h"
#include "online/update_list.h"
#include "online/zip_archive.h"

#include <QCryptographicHash>
#include <QSet>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kManifestHeader = "raindesk-update-manifest 2"_ba;
const QByteArray kUnversionedHeader = "raindesk-update-manifest 1"_ba;
const QByteArray kProgramKey = "program "_ba;
const QByteArray kVersionKey = "version "_ba;

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

bool SodiumReady() {
    return sodium_init() >= 0;
}

bool IsProgramName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.isSpace() || c.unicode() < 0x20 || c == u'\x7f')
            return false;
    }
    return true;
}

std::optional<QString> IdentityProblem(const UpdateIdentity& identity) {
    if (!IsProgramName(identity.program))
        return u"程序名“%1”无效"_s.arg(identity.program);
    if (!IsDecimalVersion(identity.version))
        return u"版本号“%1”不是数字"_s.arg(identity.version);
    return std::nullopt;
}

struct ManifestLine {
    QByteArray sha256Hex;
    qint64 size = 0;
};

struct Manifest {
    UpdateIdentity identity;
    QMap<QString, ManifestLine> files;
};

// Nothing is read from the archive on the strength of a manifest that fails here.
std::optional<Manifest> ParseManifest(const QByteArray& bytes, QString* why) {
    auto fail = [why](const QString& text) {
        *why = text;
        return std::nullopt;
    };
    QList<QByteArray> lines = bytes.split('\n');
    const QByteArray header = lines.takeFirst();
    if (header == kUnversionedHeader)
        return fail(u"签名的文件清单中没有版本号（旧格式的升级包不再安装）"_s);
    if (header != kManifestHeader || lines.isEmpty() || !lines.last().isEmpty())
        return fail(u"文件清单格式有误"_s);
    lines.removeLast();
    Manifest manifest;
    bool hasProgram = false;
    bool hasVersion = false;
    qint64 total = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith(kProgramKey) && !hasProgram) {
            manifest.identity.program = QString::fromUtf8(line.mid(kProgramKey.size()));
            hasProgram = true;
            continue;
        }
        if (line.startsWith(kVersionKey) && !hasVersion) {
            manifest.identity.version = QString::fromUtf8(line.mid(kVersionKey.size()));
            hasVersion = true;
            continue;
        }
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        if (second < 0)
            return fail(u"文件清单格式有误"_s);
        bool ok = false;
        ManifestLine entry{line.left(first),
                           line.mid(first + 1, second - first - 1).toLongLong(&ok)};
        const QString name = QString::fromUtf8(line.mid(second + 1));
        if (!ok || entry.size < 0 || entry.sha256Hex.size() != 64 || name.isEmpty() ||
            manifest.files.contains(name))
            return fail(u"文件清单格式有误"_s);
        // Each size is bounded before it is added, so the sum cannot overflow.
        if (entry.size > kMaxUnpackedBytes || (total += entry.size) > kMaxUnpackedBytes)
            return fail(u"解压后大于 %1 MB 的上限"_s.arg(kMaxUnpackedBytes / (1024 * 1024)));
        manifest.files.insert(name, entry);
    }
    if (!hasVersion)
        return fail(u"签名的文件清单中没有版本号"_s);
    if (!hasProgram)
        return fail(u"签名的文件清单中没有程序名"_s);
    if (const auto problem = IdentityProblem(manifest.identity))
        return fail(u"签名的文件清单中"_s + *problem);
    return manifest;
}

} // namespace

std::optional<QByteArray> DecodeKey(const QString& base64, qsizetype expectedBytes) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes)
        return std::nullopt;
    return decoded.decoded;
}

PublisherKeys GeneratePublisherKeys() {
    PublisherKeys keys;
    if (!SodiumReady())
        return keys;
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char*>(keys.secretKey.data()));
    return keys;
}

QByteArray BuildManifest(const UpdateIdentity& identity,
                         const QMap<QString, QByteArray>& filesByName) {
    QByteArray manifest = kManifestHeader + '\n';
    manifest += kProgramKey + identity.program.toUtf8() + '\n';
    manifest += kVersionKey + identity.version.toUtf8() + '\n';
    for (auto it = filesByName.cbegin(); it != filesByName.cend(); ++it) {
        manifest += QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex();
        manifest += ' ' + QByteArray::number(it.value().size()) + ' ' + it.key().toUtf8() + '\n';
    }
    return manifest;
}

bool SignUpdateArchive(const QString& zipPath, const QByteArray& secretKey,
                       const UpdateIdentity& identity, QString* error) {
    if (!SodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        SetError(error, u"私钥无效"_s);
        return false;
    }
    if (const auto problem = IdentityProblem(identity)) {
        SetError(error, *problem);
        return false;
    }
    QMap<QString, QByteArray> files;
    {
        auto reader = ZipReader::Open(zipPath, error);
        if (!reader)
            return false;
        qint64 left = kMaxUnpackedBytes;
        for (const ZipEntry& entry : reader->Entries()) {
            if (entry.isDirectory || entry.name == QLatin1String(kManifestName) ||
                entry.name == QLatin1String(kSignatureName))
                continue;
            auto bytes = reader->Read(entry, left, error);
            if (!bytes)
                return false;
            left -= bytes->size();
            files.insert(entry.name, *bytes);
        }
    }
    const QByteArray manifest = BuildManifest(identity, files);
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

    const ZipEntry* manifestEntry = nullptr;
    const ZipEntry* signatureEntry = nullptr;
    QSet<QString> seen;
    for (const ZipEntry& entry : reader->Entries()) {
        if (entry.isLink)
            return refuse(u"“%1”是链接"_s.arg(entry.name));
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

    const auto manifestBytes = reader->Read(*manifestEntry, kMaxManifestBytes, &why);
    const auto signatureText =
        manifestBytes ? reader->Read(*signatureEntry, kMaxSignatureBytes, &why) : std::nullopt;
    if (!manifestBytes || !signatureText)
        return refuse(why);
    const auto signature =
        DecodeKey(QString::fromLatin1(signatureText->trimmed()), crypto_sign_BYTES);
    if (!signature || crypto_sign_verify_detached(
                          reinterpret_cast<const unsigned char*>(signature->constData()),
                          reinterpret_cast<const unsigned char*>(manifestBytes->constData()),
                          static_cast<unsigned long long>(manifestBytes->size()),
                          reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return refuse(u"签名无效，升级包不是发布者发布的或已被改动"_s);
    const auto manifest = ParseManifest(*manifestBytes, &why);
    if (!manifest)
        return refuse(why);

    // Every declared size is held against the signed one before any file is read.
    QSet<QString> present;
    for (const ZipEntry& entry : reader->Entries()) {
        if (entry.isDirectory || &entry == manifestEntry || &entry == signatureEntry)
            continue;
        present.insert(entry.name);
        const auto line = manifest->files.constFind(entry.name);
        if (line == manifest->files.cend())
            return refuse(u"“%1”不在签名的文件清单中"_s.arg(entry.name));
        if (line->size != entry.size)
            return refuse(u"“%1”的大小与文件清单不符"_s.arg(entry.name));
    }
    for (auto it = manifest->files.cbegin(); it != manifest->files.cend(); ++it) {
        if (!present.contains(it.key()))
            return refuse(u"文件清单中的“%1”不在升级包里"_s.arg(it.key()));
    }

    VerifiedArchive result;
    result.identity = manifest->identity;
    for (const ZipEntry& entry : reader->Entries()) {
        if (entry.isDirectory || &entry == manifestEntry || &entry == signatureEntry)
            continue;
        const ManifestLine& line = manifest->files[entry.name];
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray bytes;
        bytes.reserve(line.size);
        if (!reader->Stream(
                entry, line.size,
                [&](QByteArrayView piece) {
                    hash.addData(piece);
                    bytes.append(piece);
                },
                &why))
            return refuse(why);
        if (hash.result().toHex() != line.sha256Hex)
            return refuse(u"“%1”已被改动（SHA-256 与文件清单不符）"_s.arg(entry.name));
        result.names.append(entry.name);
        result.files.insert(entry.name, bytes);
    }
    return result;
}
