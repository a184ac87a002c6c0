#pragma once

#include "common/error.h"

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

// Prints the message on stderr and gives kUsage.
int Usage(const QString& message);

// An option as the user types it: "-P" for a one-letter name, "--duration" for a longer one.
QString OptionName(const QString& name);
// A refused input or a failure: its text on stderr and, for a script that asked for JSON, the
// error object on stdout, as every command with --json answers; gives kNoResult.
int Refuse(const Error& error, bool json);

// Reads a command's arguments (the first one names the program). An unknown option or one without
// its value is a usage error, printed naming the option; --help prints the help. Either way the
// exit code comes back; nullopt means the command goes on.
std::optional<int> ParseCommandLine(QCommandLineParser& args, const QStringList& arguments);
