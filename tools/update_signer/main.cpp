// The publisher's tool: makes the key pair and signs an update archive for a version, so that the
// program installs it only when it comes whole from the holder of the secret key and is newer
// than the version that runs.

#include "online/update_signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "update_signer: %s\n", message.toLocal8Bit().constData());
    return 1;
}

bool WriteKeyFile(const QString& path, const QByteArray& key, bool secret, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (secret)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(key.toBase64() + '\n');
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadKeyFile(const QString& path, qsizetype bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeKey(QString::fromLatin1(file.readAll()), bytes);
}

int Usage() {
    std::fputs("usage:\n"
               "  update_signer keygen SECRET_KEY_FILE PUBLIC_KEY_FILE\n"
               "  update_signer sign SECRET_KEY_FILE ARCHIVE.zip VERSION\n"
               "  update_signer verify PUBLIC_KEY_FILE ARCHIVE.zip\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (args.size() != (command == u"sign"_s ? 4 : 3))
        return Usage();
    QString error;
    if (command == u"keygen"_s) {
        if (QFile::exists(args[1]))
            return Fail(u"%1 already exists; a secret key is never overwritten"_s.arg(args[1]));
        const PublisherKeys keys = GeneratePublisherKeys();
        if (keys.secretKey.isEmpty())
            return Fail(u"libsodium could not be initialised"_s);
        if (!WriteKeyFile(args[1], keys.secretKey, true, &error) ||
            !WriteKeyFile(args[2], keys.publicKey, false, &error))
            return Fail(error);
        std::printf("%s\n", keys.publicKey.toBase64().constData());
        return 0;
    }
    if (command == u"sign"_s) {
        const auto secret = ReadKeyFile(args[1], 64);
        if (!secret)
            return Fail(u"%1 holds no secret key"_s.arg(args[1]));
        // The version goes into the signed manifest: the program refuses any archive whose
        // signed version is not newer than its own, whatever the update list says.
        if (!SignUpdateArchive(args[2], *secret, {QString::fromLatin1(kUpdateProgramName), args[3]},
                               &error))
            return Fail(error);
        return 0;
    }
    if (command == u"verify"_s) {
        const auto key = ReadKeyFile(args[1], 32);
        if (!key)
            return Fail(u"%1 holds no public key"_s.arg(args[1]));
        const auto archive = ReadVerifiedArchive(args[2], *key, &error);
        if (!archive)
            return Fail(error);
        std::printf("%s %s: %lld files verified\n", archive->identity.program.toUtf8().constData(),
                    archive->identity.version.toUtf8().constData(),
                    static_cast<long long>(archive->names.size()));
        return 0;
    }
    return Usage();
}
