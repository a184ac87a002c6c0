#pragma once

#include <QByteArray>
#include <QString>

enum class ScriptKind { WindowsBatch, PosixShell };

// The script left behind after an update: it deletes the old executable once the old program has
// ended (the file stays locked until then on Windows), then the folder of the replaced files and
// finally itself. It forces the deletion (a read-only file would otherwise never go), waits a
// second between tries and gives up after a minute, so it can never spin for ever.
QByteArray CleanupScriptText(ScriptKind kind, const QString& oldProgram,
                             const QString& replacedFilesFolder);

// update.bat beside the program on Windows, update.sh elsewhere.
QString CleanupScriptName(ScriptKind kind);

ScriptKind NativeScriptKind();
