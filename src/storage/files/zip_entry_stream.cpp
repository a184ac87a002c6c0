#include "storage/files/zip_entry_stream.h"

#include <zip.h>

ZipEntryRead StreamZipEntry(zip* archive, quint64 index, qint64 declaredSize, qint64 limit,
                            const std::function<void(QByteArrayView)>& sink) {
    if (declaredSize < 0 || declaredSize > limit)
        return ZipEntryRead::TooLarge;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return ZipEntryRead::Unopenable;
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray buffer(kPiece, Qt::Uninitialized);
    char* piece = buffer.data();
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        // One byte more than is left, so that data beyond the declared size shows.
        const qint64 left = declaredSize - total;
        const qint64 wanted = left < kPiece ? left + 1 : kPiece;
        const zip_int64_t got = zip_fread(file, piece, static_cast<zip_uint64_t>(wanted));
        if (got < 0) {
            ok = false; // a wrong CRC shows here, when the end of the data is read
            break;
        }
        if (got == 0)
            break;
        total += got;
        if (total > declaredSize) {
            ok = false;
            break;
        }
        sink(QByteArrayView(piece, got));
    }
    zip_fclose(file);
    return ok && total == declaredSize ? ZipEntryRead::Done : ZipEntryRead::Damaged;
}

ZipEntryRead ReadZipEntry(zip* archive, quint64 index, qint64 declaredSize, qint64 limit,
                          QByteArray& bytes) {
    bytes.clear();
    // The declared size is within the bound here, so reserving it costs no more than the bound.
    if (declaredSize >= 0 && declaredSize <= limit)
        bytes.reserve(qsizetype(declaredSize));
    const ZipEntryRead read =
        StreamZipEntry(archive, index, declaredSize, limit,
                       [&bytes](QByteArrayView piece) { bytes.append(piece); });
    if (read != ZipEntryRead::Done)
        bytes = QByteArray();
    return read;
}
