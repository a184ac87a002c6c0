#include "storage/books/workbook_parts.h"

#include "common/error.h"
#include "common/text_codec.h"
#include "storage/files/zip_entry_stream.h"

#include <zip.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Far beyond any part of a book of ours; what a zip declares is not trusted beyond it.
constexpr qint64 kLargestPart = 64 * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

std::optional<WorkbookParts> UnzipParts(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    std::unique_ptr<zip_t, ZipCloser> archive(
        source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return std::nullopt;
    }
    WorkbookParts parts;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0)
            return std::nullopt;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;
        QByteArray data;
        const qint64 declared = qint64(std::min(st.size, zip_uint64_t(kLargestPart) + 1));
        if (ReadZipEntry(archive.get(), zip_uint64_t(i), declared, kLargestPart, data) !=
            ZipEntryRead::Done)
            return std::nullopt;
        parts.insert(name, data);
    }
    return parts;
}

std::optional<QByteArray> ZipParts(const WorkbookParts& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return std::nullopt;
    zip_source_keep(buffer); // the archive is read back from it after closing
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    bool ok = archive != nullptr;
    for (auto it = parts.begin(); ok && it != parts.end(); ++it) {
        zip_source_t* data =
            zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        const QByteArray name = it.key().toUtf8();
        const zip_int64_t index =
            data ? zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(data);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    if (!ok || zip_close(archive) != 0) {
        if (archive)
            zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), st.size);
        zip_source_close(buffer);
        if (read != zip_int64_t(st.size))
            bytes.clear();
    }
    zip_source_free(buffer);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QString> WriteWorkbookFile(const QByteArray& zip, const QString& path) {
    QString error;
    if (!WriteFileAtomically(path, zip, &error))
        return Error::Of(ErrorCode::WorkbookUnwritable, QString(), {path, error}).Text();
    return std::nullopt;
}
