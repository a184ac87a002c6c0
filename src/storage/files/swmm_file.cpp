/*
 * Encodes the text as UTF-8 and hands it to WriteFileAtomically, whose message becomes the Error's
 * reason.
 */
#include "storage/files/swmm_file.h"

#include "common/error.h"
#include "common/text_codec.h"

Status WriteSwmmFile(const QString& path, const QString& text) {
    QString error;
    if (!WriteFileAtomically(path, text.toUtf8(), &error))
        return Error::Of(ErrorCode::SwmmFileUnwritable, QString(), {path, error});
    return Status();
}
