// An update archive as it comes from the network: the whole reader, from the zip's central
// directory through the signature to every file. The key is fixed, so that the signed seeds lead
// the search past the signature into the size checks and the reading of the files.
#include "fuzz_support.h"
#include "online/archive_paths.h"
#include "online/update_signature.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// The key pair of the seed "raindesk-archive-fuzzer-key-seed"; the signed seeds are signed with
// its secret half.
QByteArray FuzzPublicKey() {
    static const QByteArray key = [] {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        const QByteArray seed = "raindesk-archive-fuzzer-key-seed";
        if (sodium_init() < 0 || seed.size() != crypto_sign_SEEDBYTES)
            __builtin_trap();
        crypto_sign_seed_keypair(publicKey, secretKey,
                                 reinterpret_cast<const unsigned char*>(seed.constData()));
        return QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
    }();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    static const ScratchFile scratch(u"archive.zip"_s);
    QString error;
    const auto archive = ReadVerifiedArchive(scratch.Write(data, size), FuzzPublicKey(), &error);
    if (!archive) {
        // Every refusal tells the person why.
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    // What passed is inside the folder, whole, and within the bound.
    qint64 total = 0;
    for (const QString& name : archive->names) {
        if (!InsideRelativePath(name, nullptr) || !archive->files.contains(name))
            __builtin_trap();
        total += archive->files.value(name).size();
    }
    if (archive->names.size() != archive->files.size() || total > kMaxUnpackedBytes ||
        archive->identity.version.isEmpty())
        __builtin_trap();
    return 0;
}
