#pragma once

#include "common/text_codec.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The user's own formula file beside the program, held whole in memory as its lines (comments and
// blank lines included). Loading remembers the encoding so that writing back keeps it: a file with
// a byte-order mark keeps it, a file without one stays in GBK (or UTF-8 when it was UTF-8).
class UserFormulaFile {
public:
    explicit UserFormulaFile(QString path) : path_(std::move(path)) {}

    const QString& Path() const { return path_; }
    bool Exists() const;

    // The lines of the file; nullopt when it does not exist or cannot be read (error says why).
    std::optional<QStringList> Load(QString* error = nullptr);

    // What the last Load found amiss in the bytes (empty when nothing): said once to the user.
    const QString& DecodeWarning() const { return decodeWarning_; }

    // Writes all lines over the file, each ending in CR LF, atomically. A GBK file whose text,
    // once edited, encodes to bytes that also read as UTF-8 (涓枃 and 中文 share their bytes) is
    // written as UTF-8, so that the next start reads the very text that was written.
    bool WriteBack(const QStringList& lines, QString* error = nullptr) const;

    // Saving a change without losing another window's: under the file's lock, the file is read
    // again as it is now (a missing file reads as no lines), `change` edits those lines and they
    // are written back. `change` answers false (with *error set) when the file changed underneath
    // in a way its edit cannot be merged with; nothing is written then, nor when the file cannot
    // be read. The lines as written, or nullopt.
    std::optional<QStringList>
    Update(const std::function<bool(QStringList& lines, QString* error)>& change, QString* error);

    TextEncoding Encoding() const { return encoding_; }

private:
    QString path_;
    TextEncoding encoding_ = TextEncoding::Gbk;
    QString decodeWarning_;
};
