#include "formula/user_formula_file.h"

#include <QFile>
#include <QFileInfo>

bool UserFormulaFile::Exists() const {
    return QFileInfo(path_).isFile();
}

std::optional<QStringList> UserFormulaFile::Load(QString* error) {
    QFile file(path_);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    DecodedText decoded = DecodeText(file.readAll());
    encoding_ = decoded.encoding;
    return SplitLines(decoded.text);
}

bool UserFormulaFile::WriteBack(const QStringList& lines, QString* error) const {
    return WriteFileAtomically(path_, EncodeText(JoinLinesCrLf(lines), encoding_), error);
}
