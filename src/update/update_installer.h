#pragma once

#include "update/cleanup_script.h"
#include "update/update_signature.h"

#include <QString>
#include <QStringList>

// What the installation needs to know about the program that is running.
struct InstallTarget {
    QString appDir;             // the application folder, ending in "/"
    QStringList installedFiles; // the installed version's file list, paths relative to appDir
    QString runningProgram;     // full path of the running executable
    ScriptKind scriptKind = NativeScriptKind();
};

struct InstallResult {
    bool installed = false;
    QString message;        // why not, for the person (after "出错：")
    QString programToStart; // full path of the new executable, empty when the list names none
    QString cleanupScript;  // full path of the script to start hidden
};

// The installed version's file list built into the program (GBK, CR LF, "\" between folders).
QStringList EmbeddedInstalledFiles();

// Installs a verified archive: its "update.ini" names the files to install, in order. Every line
// is checked to stay inside the application folder before anything is written; the files are
// unpacked into appDir/update/, the files they replace and those of the installed version's list
// are moved aside into appDir/update-old/, and the new ones moved into place. Any failure moves
// everything back and says so. On success the cleanup script is written; the caller starts it and
// then, last, the new program.
InstallResult InstallUpdate(const VerifiedArchive& archive, const InstallTarget& target);

// The list of an archive's "update.ini": non-empty trimmed lines, each checked. Refused whole
// when one line leads out of the application folder or names a file the archive lacks.
std::optional<QStringList> ReadArchiveFileList(const VerifiedArchive& archive, QString* error);
