#include "cli/cli_output.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

// Each control grows from one character to a tag with its hexadecimal code, without leading zeros:
// U+202E becomes <U+202E>, U+061C becomes <U+61C>.
QString ShowBidiControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u == 0x061C || u == 0x200E || u == 0x200F ||
                             (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (control)
            out += u"<U+"_s + QString::number(u, 16).toUpper() + u'>';
        else
            out += c;
    }
    return out;
}

// Adds no line break; callers supply their own.
void Out(const QString& text) {
    const QByteArray utf8 = ShowBidiControls(text).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
}

void Err(const QString& text) {
    // Written by its length: a NUL from a user's file must not end the message.
    const QByteArray utf8 = ShowBidiControls(text).toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
}

void OutJson(const QJsonObject& object) {
    Out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

void OutJsonError(const Error& error) {
    QJsonObject inner;
    inner[QStringLiteral("code")] = CodeNumber(error.code);
    inner[QStringLiteral("field")] = error.field;
    inner[QStringLiteral("text")] = error.Text();
    QJsonObject outer;
    outer[QStringLiteral("error")] = inner;
    OutJson(outer);
}

QString OptionName(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

namespace {

bool jsonRefusals = false;

} // namespace

bool JsonRefusals() {
    return jsonRefusals;
}

int Usage(const Error& error) {
    if (jsonRefusals)
        OutJsonError(error);
    Err(error.Text());
    return kUsage;
}

int Usage(const QString& message) {
    return Usage(Error::Message(message));
}

int Usage(const QString& option, const QString& message) {
    return Usage(Error::Of(ErrorCode::Message, option, {message}));
}

int Refuse(const Error& error, bool json) {
    if (json || jsonRefusals)
        OutJsonError(error);
    Err(error.Text());
    return kNoResult;
}

std::optional<int> ParseCommandLine(QCommandLineParser& args, const QStringList& arguments) {
    if (!args.parse(arguments)) {
        const QStringList unknown = args.unknownOptionNames();
        // A script that asked for JSON reads its refusal as JSON, when the command has --json.
        const qsizetype end = arguments.indexOf(u"--"_s);
        jsonRefusals = !unknown.contains(u"json"_s) &&
                       arguments.mid(1, end < 0 ? -1 : end - 1).contains(u"--json"_s);
        if (!unknown.isEmpty()) {
            QStringList named;
            for (const QString& name : unknown)
                named.append(OptionName(name));
            return Usage(named.first(),
                         u"未知的选项："_s + named.join(u"、"_s) + u"（--help 查看选项）"_s);
        }
        // The parser names the option in quotes, as in "Missing value after '--psi'."
        const QString error = args.errorText();
        const qsizetype open = error.indexOf(u'\'');
        const qsizetype close = error.lastIndexOf(u'\'');
        if (error.startsWith(u"Missing value"_s) && open >= 0 && close > open) {
            const QString option = error.mid(open + 1, close - open - 1);
            return Usage(option, u"选项 "_s + option + u" 缺少取值"_s);
        }
        return Usage(u"命令行有误："_s + error);
    }
    jsonRefusals = args.optionNames().contains(u"json"_s);
    if (args.isSet(u"help"_s)) {
        Out(args.helpText());
        return 0;
    }
    return std::nullopt;
}

namespace {

// The file a path names, the same however it is written: through a link, relative or not.
QString SameFileKey(const QString& path) {
    const QFileInfo file(path);
    if (file.exists())
        return file.canonicalFilePath();
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + u'/' + file.fileName();
}

} // namespace

Status CheckOutputFiles(const QCommandLineParser& args, const QList<OutputOption>& options,
                        const QList<InputFile>& inputs) {
    QList<InputFile> read = inputs;
    // Only options given: asking the parser of a command without them would warn.
    const QStringList given = args.optionNames();
    for (const QString& name : {u"user-formulas"_s, u"pipes"_s})
        if (given.contains(name))
            read.append({u" "_s + OptionName(name) + u" 读入的文件"_s, args.value(name), {}});
    QList<std::pair<QString, QString>> written; // the option as typed, its file's key
    for (const OutputOption& o : options) {
        if (!args.isSet(o.name) || args.value(o.name).isEmpty())
            continue;
        const QString option = (o.name.size() == 1 ? u"-"_s : u"--"_s) + o.name;
        const QString path = args.value(o.name);
        const QFileInfo file(path);
        // A file is replaced by renaming a new one over it: a folder, a device or a pipe would
        // stay or break, and a link to one is no better.
        if (file.exists() && !file.isFile())
            return Error::Of(ErrorCode::OutputNotAFile, option, {o.what, path, option});
        const QString folderPath = file.absolutePath();
        const QFileInfo folder(folderPath);
        const QString shown = QDir::toNativeSeparators(folderPath);
        if (!folder.exists())
            return Error::Of(ErrorCode::OutputFolderMissing, option, {o.what, path, option, shown});
        if (!folder.isDir() || !folder.isWritable())
            return Error::Of(ErrorCode::OutputFolderUnwritable, option,
                             {o.what, path, option, shown});
        // Written over an input, the output would destroy what it was made from; two outputs on
        // one file would leave only the last.
        const QString key = SameFileKey(path);
        for (const InputFile& input : read)
            if (!input.path.isEmpty() && input.savedBy != o.name && SameFileKey(input.path) == key)
                return Error::Of(ErrorCode::OutputSameAsOther, option,
                                 {o.what, path, option, input.what});
        for (const auto& [other, otherKey] : written)
            if (otherKey == key)
                return Error::Of(ErrorCode::OutputSameAsOther, option,
                                 {o.what, path, option, u" "_s + other + u" 写出的文件"_s});
        written.append({option, key});
    }
    return {};
}
