#pragma once

#include "online/cleanup_script.h"
#include "online/update_signature.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the installation needs to know about the program that is running.
struct InstallTarget {
    QString appDir;             // the application folder, ending in "/"
    QStringList installedFiles; // the installed version's file list, paths relative to appDir
    QString runningProgram;     // full path of the running executable
    QString programVersion;     // the running version; only a newer signed version is installed
    ScriptKind scriptKind = NativeScriptKind();
    // Called after each file the installation moved, with its path relative to appDir.
    std::function<void(const QString& path)> afterMove{};
};

struct InstallResult {
    bool installed = false;
    QString message;        // why not, for the person (after "出错：")
    QString programToStart; // full path of the new executable, empty when the list names none
    QString cleanupScript;  // full path of the script to start hidden
};

// The installed version's file list built into the program (GBK, CR LF, "\" between folders).
QStringList EmbeddedInstalledFiles();

// Installs a verified archive signed for this program and for a version newer than the running
// one: its "update.ini" names the files to install, in order. Every line is checked to stay
// inside the application folder before anything is written; the files are unpacked into
// appDir/update/, the files they replace and those of the installed version's list are moved
// aside into appDir/update-old/, and the new ones moved into place. A journal beside the program
// records the moves until the last one is done, so that a failure here, or an interruption that
// RepairInterruptedUpdate finds at the next start, puts everything back. On success the cleanup
// script is written; the caller starts it and then, last, the new program.
InstallResult InstallUpdate(const VerifiedArchive& archive, const InstallTarget& target);

// The list of an archive's "update.ini": non-empty trimmed lines, each checked. Refused whole
// when one line leads out of the application folder or names a file the archive lacks.
std::optional<QStringList> ReadArchiveFileList(const VerifiedArchive& archive, QString* error);

// What the start found of an installation that did not finish.
struct UpdateRepair {
    enum class Outcome {
        Nothing,       // no installation was interrupted (or one is running right now)
        RolledBack,    // the old version is back in place
        RolledForward, // the new version, which is running, is complete in place
        Failed,        // some files could not be put back; message names them
    };
    Outcome outcome = Outcome::Nothing;
    QString message; // for the person, unless Nothing
};

// To be run at start-up before anything reads the application folder. When an installation was
// interrupted (its journal is still there and no other process is installing), puts the old
// version back, or, when the running program is the new version already in place, finishes the
// installation, and says which.
UpdateRepair RepairInterruptedUpdate(const QString& appDir, const QString& runningProgram);
