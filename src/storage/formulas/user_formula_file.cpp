#include "storage/formulas/user_formula_file.h"

#include "common/user_file_lock.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

bool UserFormulaFile::Exists() const {
    return QFileInfo(path_).isFile();
}

std::optional<QStringList> UserFormulaFile::Load(QString* error) {
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    const std::optional<QByteArray> bytes = ReadTextFileBytes(path_, error);
    if (!bytes)
        return std::nullopt;
    DecodedText decoded = DecodeText(*bytes);
    encoding_ = decoded.encoding;
    decodeWarning_ =
        decoded.replacedBytes
            ? u"自定义公式文件 "_s + path_ +
                  u" 中有不能识别的字节（例如文件末尾不完整的汉字），读取时已略去或显示为�；"_s
                  u"修改并保存公式后，文件中的这些字节将不复存在"_s
            : QString();
    return SplitLines(decoded.text);
}

bool UserFormulaFile::WriteBack(const QStringList& lines, QString* error) const {
    const QString text = JoinLinesCrLf(lines);
    QByteArray bytes = EncodeText(text, encoding_);
    if (DecodeText(bytes).text != text)
        bytes = EncodeText(text, TextEncoding::Utf8);
    return WriteFileAtomically(path_, bytes, error);
}

std::optional<QStringList>
UserFormulaFile::Update(const std::function<bool(QStringList&, QString*)>& change, QString* error) {
    UserFileLock lock(path_);
    if (!lock.Acquire(error))
        return std::nullopt;
    QString why;
    std::optional<QStringList> lines = Load(&why);
    if (!lines && QFileInfo::exists(path_)) {
        if (error)
            *error = u"文件无法读取（"_s + why + u"），为免覆盖其中的内容，不写入"_s;
        return std::nullopt;
    }
    if (!lines)
        lines.emplace();
    if (!change(*lines, error) || !WriteBack(*lines, error))
        return std::nullopt;
    return lines;
}
