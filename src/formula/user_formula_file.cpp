/*
 * Loads a formula file into lines and writes lines back, with encoding_ remembering the encoding
 * found by Load so that WriteBack encodes the text the same way.
 */
#include "formula/user_formula_file.h"

#include <QFile>
#include <QFileInfo>

bool UserFormulaFile::Exists() const {
    return QFileInfo(path_).isFile();
}

std::optional<QStringList> UserFormulaFile::Load(QString* error) {
    // A missing file returns nullopt with error left untouched.
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    const std::optional<QByteArray> bytes = ReadTextFileBytes(path_, error);
    if (!bytes)
        return std::nullopt;
    DecodedText decoded = DecodeText(*bytes);
    encoding_ = decoded.encoding;
    return SplitLines(decoded.text);
}

bool UserFormulaFile::WriteBack(const QStringList& lines, QString* error) const {
    return WriteFileAtomically(path_, EncodeText(JoinLinesCrLf(lines), encoding_), error);
}
