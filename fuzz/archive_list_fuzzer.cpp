// The file list of an update archive (its update.ini) and the path check of every line.
#include "common/text_codec.h"
#include "fuzz_support.h"
#include "online/archive_paths.h"
#include "online/update_installer.h"

#include <QDir>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    const QByteArray bytes = FuzzBytes(data, size);
    VerifiedArchive archive;
    archive.files.insert(u"update.ini"_s, bytes);
    archive.names.append(u"update.ini"_s);
    // The archive holds what the list names as far as the path check lets it through, so the
    // list is read to its end as often as not.
    for (const QString& raw : SplitLines(DecodeText(bytes).text)) {
        QString why;
        if (const std::optional<QString> path = InsideRelativePath(raw.trimmed(), &why)) {
            if (path->size() % 2 == 0) {
                archive.files.insert(*path, QByteArray());
                archive.names.append(*path);
            }
            // A path that passed the check must not lead out of the folder.
            const QString root = QDir::tempPath() + u"/raindesk-fuzz-app/"_s;
            if (path->startsWith(u'/') || path->contains(u':') || path->contains(u'\\'))
                __builtin_trap();
            for (const QString& part : path->split(u'/')) {
                if (part.isEmpty() || part == u"."_s || part == u".."_s)
                    __builtin_trap();
            }
            (void)ResolvesInside(root, root + *path);
        }
    }
    QString error;
    (void)ReadArchiveFileList(archive, &error);
    return 0;
}
