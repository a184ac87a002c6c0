#include "online/zip_archive.h"

#include "storage/files/zip_entry_stream.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString ArchiveErrorText(zip* archive) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

void SetError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

zip* OpenArchive(const QString& path, int flags, QString* error) {
    int code = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!archive)
        SetError(error, u"无法打开压缩包“%1”：%2"_s.arg(path, ZipErrorText(code)));
    return archive;
}

// Adds the inputs; the byte buffers must outlive zip_close, so they are read from inputs.
bool AddInputs(zip* archive, const QList<ZipInput>& inputs, QString* error) {
    for (const ZipInput& input : inputs) {
        zip_source_t* source = nullptr;
        if (!input.filePath.isEmpty()) {
            if (!QFile::exists(input.filePath)) {
                SetError(error, u"文件“%1”不存在"_s.arg(input.filePath));
                return false;
            }
            source = zip_source_file(archive, QFile::encodeName(input.filePath).constData(), 0, -1);
        } else {
            source = zip_source_buffer(archive, input.bytes.constData(),
                                       static_cast<zip_uint64_t>(input.bytes.size()), 0);
        }
        if (!source) {
            SetError(error, u"无法读取“%1”：%2"_s.arg(input.name, ArchiveErrorText(archive)));
            return false;
        }
        const QByteArray name = input.name.toUtf8();
        const zip_int64_t index =
            zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            SetError(error, u"无法加入“%1”：%2"_s.arg(input.name, ArchiveErrorText(archive)));
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }
    return true;
}

bool CloseArchive(zip* archive, const QString& path, QString* error) {
    if (zip_close(archive) != 0) {
        SetError(error, u"无法写入压缩包“%1”：%2"_s.arg(path, ArchiveErrorText(archive)));
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<ZipReader> ZipReader::Open(const QString& path, QString* error) {
    zip* archive = OpenArchive(path, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!archive)
        return nullptr;
    std::unique_ptr<ZipReader> reader(new ZipReader(archive));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > kMaxZipEntries) {
        SetError(error, u"压缩包“%1”中的文件过多（超过 %2 个）"_s.arg(path).arg(kMaxZipEntries));
        return nullptr;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > static_cast<zip_uint64_t>(std::numeric_limits<qint64>::max())) {
            SetError(error, u"压缩包“%1”已损坏：%2"_s.arg(path, ArchiveErrorText(archive)));
            return nullptr;
        }
        ZipEntry entry;
        entry.index = static_cast<quint64>(i);
        entry.name = QString::fromUtf8(st.name);
        entry.size = static_cast<qint64>(st.size);
        entry.isDirectory = entry.name.endsWith(u'/');
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, entry.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
            entry.isLink = ((attributes >> 16) & kTypeMask) == kLink;
        }
        reader->entries_.append(entry);
    }
    return reader;
}

ZipReader::~ZipReader() {
    zip_discard(archive_);
}

bool ZipReader::Stream(const ZipEntry& entry, qint64 limit,
                       const std::function<void(QByteArrayView)>& sink, QString* error) const {
    switch (StreamZipEntry(archive_, entry.index, entry.size, limit, sink)) {
    case ZipEntryRead::Done:
        return true;
    case ZipEntryRead::TooLarge:
        SetError(error,
                 u"“%1”过大（%2 字节，最多 %3 字节）"_s.arg(entry.name).arg(entry.size).arg(limit));
        return false;
    case ZipEntryRead::Unopenable:
        SetError(error, u"无法读取“%1”：%2"_s.arg(entry.name, ArchiveErrorText(archive_)));
        return false;
    case ZipEntryRead::Damaged:
        SetError(error, u"“%1”已损坏，无法读取"_s.arg(entry.name));
        return false;
    }
    return false;
}

std::optional<QByteArray> ZipReader::Read(const ZipEntry& entry, qint64 limit,
                                          QString* error) const {
    QByteArray bytes;
    if (!Stream(
            entry, limit, [&bytes](QByteArrayView piece) { bytes.append(piece); }, error))
        return std::nullopt;
    return bytes;
}

bool WriteZip(const QString& zipPath, const QList<ZipInput>& inputs, QString* error) {
    zip* archive = OpenArchive(zipPath, ZIP_CREATE | ZIP_TRUNCATE, error);
    if (!archive)
        return false;
    if (!AddInputs(archive, inputs, error)) {
        zip_discard(archive);
        return false;
    }
    return CloseArchive(archive, zipPath, error);
}

bool ReplaceZipEntries(const QString& zipPath, const QList<ZipInput>& inputs, QString* error) {
    zip* archive = OpenArchive(zipPath, 0, error);
    if (!archive)
        return false;
    if (!AddInputs(archive, inputs, error)) {
        zip_discard(archive);
        return false;
    }
    return CloseArchive(archive, zipPath, error);
}
