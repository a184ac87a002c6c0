/*
 * Installs a verified archive over the program folder, moving old files aside instead of
 * overwriting them. InstallUpdate first checks the list and the paths, then unpacks into update/,
 * moves old files to update-old/, moves the new ones into place and writes a cleanup script that
 * is given the old program's path and update-old/. Each completed move is recorded at once, since
 * the rollback works from that record alone. Until the first move the installed files are
 * untouched, so earlier failures simply return.
 */
#include "update/update_installer.h"

#include "common/text_codec.h"
#include "update/archive_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kListName = u"update.ini"_s;
const QString kDownloadName = u"update.zip"_s;

// Neither rename nor copy overwrites an existing target, so the caller has to make sure the place
// is free.
bool MoveFile(const QString& from, const QString& to) {
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    if (QFile::rename(from, to))
        return true;
    // Across file systems a rename fails; a copy that is removed afterwards does the same.
    return QFile::copy(from, to) && QFile::remove(from);
}

// Removes the now empty folders between a file and the root (res/ once its pictures are gone).
void RemoveEmptyParents(const QString& root, const QString& relative) {
    QString folder = QFileInfo(relative).path();
    // For "res/img/a.png" this tries res/img and then res. rmdir refuses a folder that still holds
    // something, which ends the climb, and the "." of a top-level file keeps the root itself out.
    while (!folder.isEmpty() && folder != u"."_s) {
        if (!QDir(root).rmdir(folder))
            return;
        folder = QFileInfo(folder).path();
    }
}

struct Move {
    QString from;
    QString to;
};

// Undoes moves in reverse order; returns the paths that could not be put back.
QStringList Undo(const QList<Move>& moves) {
    QStringList failed;
    // Reverse order matters when a file was replaced: the new a.exe must go back to update/ before
    // the old a.exe can return from update-old/ to the same path.
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        // Something may still stand at the original place, such as a copy left by a move that
        // failed halfway, and MoveFile would not overwrite it.
        if (QFileInfo::exists(it->from))
            QFile::remove(it->from);
        if (!MoveFile(it->to, it->from))
            failed.append(QDir::toNativeSeparators(it->from));
    }
    return failed;
}

} // namespace

QStringList EmbeddedInstalledFiles() {
    QFile file(u":/UpdateINI"_s);
    // Without the resource the list is empty, and an update then replaces only the files that the
    // archive lists.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : SplitLines(DecodeText(file.readAll()).text)) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

std::optional<QStringList> ReadArchiveFileList(const VerifiedArchive& archive, QString* error) {
    auto refuse = [error](const QString& why) {
        if (error)
            *error = u"升级包的 update.ini 有误，未作任何改动：%1"_s.arg(why);
        return std::nullopt;
    };
    const auto bytes = archive.files.constFind(kListName);
    if (bytes == archive.files.cend())
        return refuse(u"升级包里没有 update.ini"_s);
    QStringList list;
    for (const QString& raw : SplitLines(DecodeText(*bytes).text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QString why;
        // One bad line refuses the whole list; skipping it would install an incomplete version.
        const auto path = InsideRelativePath(line, &why);
        if (!path)
            return refuse(why);
        // The lookup is by exact name, so a listed path that differs in case from the archive
        // entry is refused.
        if (!archive.files.contains(*path))
            return refuse(u"其中的“%1”不在升级包里"_s.arg(line));
        list.append(*path);
    }
    if (list.isEmpty())
        return refuse(u"没有列出任何文件"_s);
    return list;
}

InstallResult InstallUpdate(const VerifiedArchive& archive, const InstallTarget& target) {
    InstallResult result;
    auto fail = [&result](const QString& message) {
        result.message = message;
        return result;
    };
    const QString appDir = QDir(target.appDir).absolutePath() + u'/';
    const QString staging = appDir + u"update/"_s;
    const QString replaced = appDir + u"update-old/"_s;

    QString why;
    const auto newFiles = ReadArchiveFileList(archive, &why);
    if (!newFiles)
        return fail(why);
    // The list need not name each entry, yet unpacking writes them all, so the entry names are
    // checked on their own.
    for (const QString& name : archive.names) {
        if (!InsideRelativePath(name, &why))
            return fail(u"升级包有误，未作任何改动：%1"_s.arg(why));
        if (name.compare(kDownloadName, Qt::CaseInsensitive) == 0)
            return fail(u"升级包里不能有名为 update.zip 的文件，未作任何改动"_s);
    }
    // The installed list is ours, but a path that leads out is skipped all the same.
    QStringList targets;
    QSet<QString> seen;
    // Old files that the new version no longer has are moved aside too. Installed {a.exe, old.dll}
    // and new {a.exe, new.dll} give a.exe, old.dll, new.dll; the last is passed over below if it
    // does not exist yet.
    for (const QString& line : target.installedFiles + *newFiles) {
        const auto path = InsideRelativePath(line, nullptr);
        if (path && !seen.contains(*path)) {
            seen.insert(*path);
            targets.append(*path);
        }
    }
    // The checks above look at the path as text; a link inside the folder could still lead
    // elsewhere, so the three places each file will pass through are resolved before anything is
    // written.
    for (const QString& path : targets) {
        if (!ResolvesInside(appDir, appDir + path) || !ResolvesInside(appDir, staging + path) ||
            !ResolvesInside(appDir, replaced + path))
            return fail(u"“%1”经链接指向程序文件夹以外，未作任何改动"_s.arg(path));
    }

    // Unpack: only the update folder changes, so a failure here leaves the program as it was.
    if (QFileInfo::exists(replaced) && !QDir(replaced).removeRecursively())
        return fail(u"无法清除上次升级留下的文件夹“%1”，未作任何改动"_s.arg(
            QDir::toNativeSeparators(replaced)));
    for (const QString& name : archive.names) {
        const QString path = staging + name;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return fail(u"解压升级包失败，无法建立文件夹“%1”，未作任何改动"_s.arg(
                QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        if (!WriteFileAtomically(path, archive.files.value(name), &why))
            return fail(u"解压升级包失败，未作任何改动：%1"_s.arg(why));
    }

    // Replace: move the old files aside, then the new ones into place, undoing all on failure.
    QList<Move> moves;
    auto rollBack = [&](const QString& what) {
        const QStringList lost = Undo(moves);
        QDir(replaced).removeRecursively();
        if (lost.isEmpty())
            return fail(u"%1，升级已中止，已恢复原来的版本"_s.arg(what));
        return fail(u"%1，升级已中止；恢复原来的版本时以下文件未能复原，请重新安装程序：%2"_s.arg(
            what, lost.join(u"、"_s)));
    };
    for (const QString& path : targets) {
        const QFileInfo info(appDir + path);
        // exists() follows links and is false for a dangling one, which would still occupy the
        // name, so links are asked for separately.
        if (!info.exists() && !info.isSymLink())
            continue;
        if (info.isDir())
            return rollBack(u"“%1”是文件夹，无法替换"_s.arg(path));
        // Windows lets a running program be renamed but not overwritten or deleted, so moving
        // aside works even for the program that is running this code.
        if (!MoveFile(appDir + path, replaced + path))
            return rollBack(u"无法移开旧文件“%1”"_s.arg(path));
        moves.append({appDir + path, replaced + path});
    }
    // Only listed files are moved; other entries, update.ini included unless it lists itself, stay
    // in update/.
    for (const QString& path : *newFiles) {
        if (!MoveFile(staging + path, appDir + path))
            return rollBack(u"无法安装“%1”"_s.arg(path));
        moves.append({staging + path, appDir + path});
    }

    // Installed. Tidy what can be tidied; nothing below may undo the update.
    for (const QString& path : targets) {
        RemoveEmptyParents(appDir, path);
        RemoveEmptyParents(staging, path);
    }
    // rmdir removes only an empty folder, so update/ stays if unlisted entries are left in it.
    QDir().rmdir(staging);
    QString oldProgram = QFileInfo(target.runningProgram).absoluteFilePath();
    // The script needs the place where the running program lies now: app/a.exe becomes
    // app/update-old/a.exe. The prefix test keeps to moves into update-old/, and a program that
    // was not moved keeps its path.
    for (const Move& move : moves) {
        if (move.from == oldProgram && move.to.startsWith(replaced))
            oldProgram = move.to;
    }
    const QString script = appDir + CleanupScriptName(target.scriptKind);
    if (!WriteFileAtomically(script, CleanupScriptText(target.scriptKind, oldProgram, replaced),
                             &why))
        return fail(u"新版本已安装，但无法写入清理脚本：%1"_s.arg(why));
    if (target.scriptKind == ScriptKind::PosixShell)
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    result.cleanupScript = script;

    for (const QString& path : *newFiles) {
        const QString suffix = QFileInfo(path).suffix();
        // The first match in list order wins, so the order in update.ini matters. On POSIX a name
        // without a suffix counts only at the top level: "tool" qualifies, "bin/tool" does not.
        const bool program = suffix.compare(u"exe"_s, Qt::CaseInsensitive) == 0 ||
                             (target.scriptKind == ScriptKind::PosixShell && suffix.isEmpty() &&
                              !path.contains(u'/'));
        if (program) {
            result.programToStart = appDir + path;
            // The file was written from plain bytes, which carry no execute permission, so it is
            // added here.
            if (target.scriptKind == ScriptKind::PosixShell)
                QFile::setPermissions(result.programToStart,
                                      QFile::permissions(result.programToStart) | QFile::ExeOwner |
                                          QFile::ExeGroup | QFile::ExeOther);
            break;
        }
    }
    result.installed = true;
    return result;
}
