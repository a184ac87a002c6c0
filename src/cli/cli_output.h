#pragma once

#include "common/error.h"
#include "common/result.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>

#include <optional>

// The command line's output: results on stdout, messages on stderr, both UTF-8. A text from a
// user's file may hold a direction override that makes a terminal show the line reversed (a
// spoofed number or name); such controls are written out visibly as <U+202E>.
QString ShowBidiControls(const QString& text);
void Out(const QString& text);
void Err(const QString& text); // one line: a line break follows
void OutJson(const QJsonObject& object);
// A refused or failed calculation for scripts: {"error": {"code", "field", "text"}}.
void OutJsonError(const Error& error);

// Exit codes: a usage error or an unknown name; a refused input, an error, or no result.
inline constexpr int kUsage = 2;
inline constexpr int kNoResult = 1;

// Whether the command was given --json: then every refusal, a usage error too, also prints the
// error object on stdout.
bool JsonRefusals();
// Prints the message on stderr (and the error object, under --json) and gives kUsage. An error
// of one option's value names the option as its field.
int Usage(const Error& error);
int Usage(const QString& message);
int Usage(const QString& option, const QString& message);

// An option as the user types it: "-P" for a one-letter name, "--duration" for a longer one.
QString OptionName(const QString& name);
// A refused input or a failure: its text on stderr and, for a script that asked for JSON, the
// error object on stdout, as every command with --json answers; gives kNoResult.
int Refuse(const Error& error, bool json);

// Reads a command's arguments (the first one names the program). An unknown option or one without
// its value is a usage error, printed naming the option; --help prints the help. Either way the
// exit code comes back; nullopt means the command goes on.
std::optional<int> ParseCommandLine(QCommandLineParser& args, const QStringList& arguments);

// An option that names a file the command writes, and what the file is, as messages name it.
struct OutputOption {
    QString name; // without its dashes
    QString what; // "管网文件", " SWMM 输入文件" (a Latin word begins with its space)
};
// A file the command reads, as the message names it ("读入的管网文件"), and the output option that
// may write it back, the file being read in full first ("save"; empty for none).
struct InputFile {
    QString what;
    QString path;
    QString savedBy;
};
// Whether each output file given by these options can be written, asked before anything is
// written so that a refusal leaves no file behind: its folder exists and takes files, the path
// is no folder, device or pipe, and it names no input (these, and the files of --user-formulas and
// --pipes) and no other output, as a relative path, a link or the same path written otherwise.
// The first that cannot is refused naming its option and path (a refused input: the caller exits
// with kNoResult).
Status CheckOutputFiles(const QCommandLineParser& args, const QList<OutputOption>& options,
                        const QList<InputFile>& inputs = {});
