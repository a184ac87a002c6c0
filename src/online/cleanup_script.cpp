/*
 * Writes the text of a script that outlives the program and clears up after it. Both variants
 * follow the same course: try to delete the old executable, look whether it is gone, wait and
 * repeat up to kTries times, then remove the folder and the script. Paths are quoted for the shell
 * that will read them.
 */
#include "online/cleanup_script.h"

#include "common/text_codec.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTries = 60;

// Inside double quotes cmd still expands %, so a folder named "50%" must be written "50%%".
QString BatchQuoted(const QString& path) {
    // Written for Windows whichever system writes it.
    QString native = path;
    native.replace(u'/', u'\\');
    // "C:\app\" loses its last backslash, while a drive root such as "C:\" has three characters
    // and keeps it, since "C:" alone would mean the drive's current folder.
    if (native.endsWith(u'\\') && native.size() > 3)
        native.chop(1);
    native.replace(u"%"_s, u"%%"_s);
    return u'"' + native + u'"';
}

QString ShellQuoted(const QString& path) {
    QString quoted = path;
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text reopened: it's becomes 'it'\''s'.
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

} // namespace

QString CleanupScriptName(ScriptKind kind) {
    return kind == ScriptKind::WindowsBatch ? u"update.bat"_s : u"update.sh"_s;
}

ScriptKind NativeScriptKind() {
#ifdef Q_OS_WIN
    return ScriptKind::WindowsBatch;
#else
    return ScriptKind::PosixShell;
#endif
}

QByteArray CleanupScriptText(ScriptKind kind, const QString& oldProgram,
                             const QString& replacedFilesFolder) {
    switch (kind) {
    case ScriptKind::WindowsBatch: {
        const QString x = BatchQuoted(oldProgram);
        // The file's existence, not the result of del, decides whether to go on. The script
        // deletes itself last because cmd reads a batch file from disk as it runs.
        const QStringList lines = {
            u"@echo on"_s,
            u"set tries=0"_s,
            u":try"_s,
            u"del /f /q "_s + x,
            u"if not exist "_s + x + u" goto done"_s,
            u"set /a tries+=1"_s,
            u"if %tries% geq %1 goto done"_s.arg(kTries),
            // ping is the one wait that works in a window without a console input.
            u"ping -n 2 127.0.0.1 >nul"_s,
            u"goto try"_s,
            u":done"_s,
            u"rmdir /s /q "_s + BatchQuoted(replacedFilesFolder),
            u"del /f /q \"%~f0\""_s,
        };
        // cmd reads a batch file in the ANSI code page.
        return ToGbk(JoinLinesCrLf(lines));
    }
    case ScriptKind::PosixShell: {
        const QString x = ShellQuoted(oldProgram);
        // -e follows links and is false for a dangling one, hence the -L beside it. Each line has
        // a single arg() call, which fills every %1 at once and does not look for markers inside
        // the inserted path.
        const QStringList lines = {
            u"#!/bin/sh"_s,
            u"tries=0"_s,
            u"while [ -e %1 ] || [ -L %1 ]; do"_s.arg(x),
            u"    rm -f %1"_s.arg(x),
            u"    { [ -e %1 ] || [ -L %1 ]; } || break"_s.arg(x),
            u"    tries=$((tries + 1))"_s,
            u"    [ \"$tries\" -ge %1 ] && break"_s.arg(kTries),
            u"    sleep 1"_s,
            u"done"_s,
            u"rm -rf %1"_s.arg(ShellQuoted(replacedFilesFolder)),
            u"rm -f \"$0\""_s,
        };
        return (lines.join(u'\n') + u'\n').toUtf8();
    }
    }
    return {};
}
