#include "online/update_installer.h"

#include "common/text_codec.h"
#include "online/archive_paths.h"
#include "online/update_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

const QString kListName = u"update.ini"_s;
const QString kJournalName = u"update-journal.txt"_s;
const QString kLockName = u"update.lock"_s;
// Names of the installation's own files in the application folder, which no archive may bring.
const QStringList kReservedNames = {u"update.zip"_s, kJournalName, kLockName};
const QByteArray kJournalHeader = "raindesk-update-journal 1"_ba;

struct Folders {
    QString app;     // ending in "/"
    QString staging; // the new files, unpacked
    QString aside;   // the files they replace
};

Folders FoldersOf(const QString& appDir) {
    const QString app = QDir(appDir).absolutePath() + u'/';
    return {app, app + u"update/"_s, app + u"update-old/"_s};
}

bool Exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::filesystem::path NativePath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Inside the application folder a move is a rename, never a copy: it happens whole or not at
// all, so an interruption leaves every file either where it was or where it goes. A link is moved
// as the link.
bool Rename(const QString& from, const QString& to) {
    if (Exists(to) || !QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    std::error_code error;
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    return !error;
}

// Removes the now empty folders between a file and the root (res/ once its pictures are gone).
void RemoveEmptyParents(const QString& root, const QString& relative) {
    QString folder = QFileInfo(relative).path();
    while (!folder.isEmpty() && folder != u"."_s) {
        if (!QDir(root).rmdir(folder))
            return;
        folder = QFileInfo(folder).path();
    }
}

// The installation's record, written before the first file of the program moves and removed
// once the last one is in place. Paths relative to the application folder.
struct Journal {
    QStringList staged; // every file unpacked into the update folder
    QStringList aside;  // the files moved aside, in order
    QStringList fresh;  // the new files moved into place, in order
};

QByteArray JournalText(const Journal& journal) {
    QByteArray text = kJournalHeader + '\n';
    auto add = [&text](const char* kind, const QStringList& paths) {
        for (const QString& path : paths)
            text += QByteArray(kind) + ' ' + path.toUtf8() + '\n';
    };
    add("staged", journal.staged);
    add("aside", journal.aside);
    add("new", journal.fresh);
    return text;
}

std::optional<Journal> ReadJournal(const QString& path, QString* why) {
    const auto bytes = ReadTextFileBytes(path, why);
    if (!bytes)
        return std::nullopt;
    QList<QByteArray> lines = bytes->split('\n');
    if (lines.takeFirst() != kJournalHeader) {
        *why = u"格式有误"_s;
        return std::nullopt;
    }
    Journal journal;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0) {
            *why = u"格式有误"_s;
            return std::nullopt;
        }
        const QByteArray kind = line.left(blank);
        const auto relative = InsideRelativePath(QString::fromUtf8(line.mid(blank + 1)), why);
        if (!relative)
            return std::nullopt;
        if (kind == "staged")
            journal.staged.append(*relative);
        else if (kind == "aside")
            journal.aside.append(*relative);
        else if (kind == "new")
            journal.fresh.append(*relative);
        else {
            *why = u"格式有误"_s;
            return std::nullopt;
        }
    }
    return journal;
}

void RemoveStaged(const Folders& folders, const QStringList& staged) {
    for (const QString& path : staged) {
        if (!QFileInfo(folders.staging + path).isDir())
            QFile::remove(folders.staging + path);
        RemoveEmptyParents(folders.staging, path);
    }
    QDir().rmdir(folders.staging);
}

// Puts the old version back from any point of the moves: the new files that reached their place
// go back to the update folder, the old ones come back from beside it, and what was unpacked is
// removed, so that nothing of the new version is picked up later. Returns the paths that could
// not be put back.
QStringList RollBack(const Folders& folders, const Journal& journal) {
    QStringList lost;
    for (auto it = journal.fresh.crbegin(); it != journal.fresh.crend(); ++it) {
        // Still unpacked means not moved yet: what is in its place is the old file.
        if (Exists(folders.app + *it) && !Exists(folders.staging + *it) &&
            !Rename(folders.app + *it, folders.staging + *it))
            lost.append(*it);
    }
    for (auto it = journal.aside.crbegin(); it != journal.aside.crend(); ++it) {
        if (Exists(folders.aside + *it)) {
            if (!Rename(folders.aside + *it, folders.app + *it))
                lost.append(*it);
        } else if (!Exists(folders.app + *it)) {
            lost.append(*it);
        }
    }
    for (const QString& path : journal.fresh)
        RemoveEmptyParents(folders.app, path);
    RemoveStaged(folders, journal.staged);
    for (const QString& path : journal.aside)
        RemoveEmptyParents(folders.aside, path);
    QDir().rmdir(folders.aside);
    lost.removeDuplicates();
    return lost;
}

// Completes the moves of an installation whose new program already runs. The old files go for
// good: the old program is no longer running.
QStringList RollForward(const Folders& folders, const Journal& journal) {
    QStringList lost;
    for (const QString& path : journal.aside) {
        const bool stillOld = !journal.fresh.contains(path) || Exists(folders.staging + path);
        if (Exists(folders.app + path) && !Exists(folders.aside + path) && stillOld &&
            !Rename(folders.app + path, folders.aside + path))
            lost.append(path);
    }
    for (const QString& path : journal.fresh) {
        if (Exists(folders.staging + path) && !Rename(folders.staging + path, folders.app + path))
            lost.append(path);
        RemoveEmptyParents(folders.staging, path);
    }
    QDir().rmdir(folders.staging);
    RemoveTreeWithoutFollowingLinks(folders.aside);
    return lost;
}

QString PathListText(const QStringList& paths) {
    QStringList native;
    for (const QString& path : paths)
        native.append(QDir::toNativeSeparators(path));
    return native.join(u"、"_s);
}

// Only one process installs or repairs at a time; a lock left by a process that has ended is
// taken over, however old it is.
bool TakeLock(QLockFile& lock) {
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
}

} // namespace

QStringList EmbeddedInstalledFiles() {
    QFile file(u":/UpdateINI"_s);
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
        const auto path = InsideRelativePath(line, &why);
        if (!path)
            return refuse(why);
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
    const Folders folders = FoldersOf(target.appDir);
    const QString& appDir = folders.app;
    const QString journalPath = appDir + kJournalName;

    // The signature vouches for the program and the version: an archive signed for another
    // program, or an old one served again, is no update whatever the list announced.
    if (archive.identity.program != QLatin1String(kUpdateProgramName))
        return fail(u"升级包是“%1”的，不是本程序的，未作任何改动"_s.arg(archive.identity.program));
    if (!IsDecimalVersion(archive.identity.version) || !IsDecimalVersion(target.programVersion) ||
        CompareDecimalVersions(archive.identity.version, target.programVersion) <= 0)
        return fail(u"升级包的版本（%1）不比正在使用的版本（%2）新，未作任何改动"_s.arg(
            archive.identity.version, target.programVersion));

    QString why;
    const auto newFiles = ReadArchiveFileList(archive, &why);
    if (!newFiles)
        return fail(why);
    for (const QString& name : archive.names) {
        if (!InsideRelativePath(name, &why))
            return fail(u"升级包有误，未作任何改动：%1"_s.arg(why));
        for (const QString& reserved : kReservedNames) {
            if (name.compare(reserved, Qt::CaseInsensitive) == 0)
                return fail(u"升级包里不能有名为 %1 的文件，未作任何改动"_s.arg(reserved));
        }
    }
    // The installed list is ours, but a path that leads out is skipped all the same.
    QStringList targets;
    QSet<QString> seen;
    for (const QString& line : target.installedFiles + *newFiles) {
        const auto path = InsideRelativePath(line, nullptr);
        if (path && !seen.contains(*path)) {
            seen.insert(*path);
            targets.append(*path);
        }
    }
    for (const QString& path : targets) {
        if (!ResolvesInside(appDir, appDir + path) ||
            !ResolvesInside(appDir, folders.staging + path) ||
            !ResolvesInside(appDir, folders.aside + path))
            return fail(u"“%1”经链接指向程序文件夹以外，未作任何改动"_s.arg(path));
        if (QFileInfo(appDir + path).isDir() && !QFileInfo(appDir + path).isSymLink())
            return fail(u"“%1”是文件夹，无法替换，未作任何改动"_s.arg(path));
    }

    QLockFile lock(appDir + kLockName);
    if (!TakeLock(lock))
        return fail(lock.error() == QLockFile::LockFailedError
                        ? u"另一个程序正在安装升级，未作任何改动"_s
                        : u"无法在程序文件夹“%1”中写入，未作任何改动"_s.arg(
                              QDir::toNativeSeparators(appDir)));
    if (Exists(journalPath))
        return fail(u"上次升级的安装没有完成，请重新启动程序后再升级，未作任何改动"_s);

    // Unpack: only the update folder changes, so a failure here leaves the program as it was.
    if (Exists(folders.aside) && !RemoveTreeWithoutFollowingLinks(folders.aside))
        return fail(u"无法清除上次升级留下的文件夹“%1”，未作任何改动"_s.arg(
            QDir::toNativeSeparators(folders.aside)));
    Journal journal;
    for (const QString& name : archive.names) {
        const QString path = folders.staging + name;
        journal.staged.append(name);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            RemoveStaged(folders, journal.staged);
            return fail(u"解压升级包失败，无法建立文件夹“%1”，未作任何改动"_s.arg(
                QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        }
        if (!WriteFileAtomically(path, archive.files.value(name), &why)) {
            RemoveStaged(folders, journal.staged);
            return fail(u"解压升级包失败，未作任何改动：%1"_s.arg(why));
        }
    }
    // The new program can be started the moment it is in place, even if nothing after that
    // runs.
    QString programToStart;
    for (const QString& path : *newFiles) {
        const QString suffix = QFileInfo(path).suffix();
        const bool program = suffix.compare(u"exe"_s, Qt::CaseInsensitive) == 0 ||
                             (target.scriptKind == ScriptKind::PosixShell && suffix.isEmpty() &&
                              !path.contains(u'/'));
        if (program) {
            programToStart = appDir + path;
            const QString staged = folders.staging + path;
            if (target.scriptKind == ScriptKind::PosixShell)
                QFile::setPermissions(staged, QFile::permissions(staged) | QFile::ExeOwner |
                                                  QFile::ExeGroup | QFile::ExeOther);
            break;
        }
    }
    for (const QString& path : targets) {
        if (Exists(appDir + path))
            journal.aside.append(path);
    }
    journal.fresh = *newFiles;
    if (!WriteFileAtomically(journalPath, JournalText(journal), &why)) {
        RemoveStaged(folders, journal.staged);
        return fail(u"无法写入升级记录，未作任何改动：%1"_s.arg(why));
    }

    // Replace: move the old files aside, then the new ones into place, undoing all on failure.
    auto rollBack = [&](const QString& what) {
        const QStringList lost = RollBack(folders, journal);
        if (lost.isEmpty()) {
            QFile::remove(journalPath);
            return fail(u"%1，升级已中止，已恢复原来的版本"_s.arg(what));
        }
        // The journal stays, so that the next start tries again.
        return fail(u"%1，升级已中止；恢复原来的版本时以下文件未能复原，请重新安装程序：%2"_s.arg(
            what, PathListText(lost)));
    };
    auto moved = [&target](const QString& path) {
        if (target.afterMove)
            target.afterMove(path);
    };
    for (const QString& path : journal.aside) {
        if (!Rename(appDir + path, folders.aside + path))
            return rollBack(u"无法移开旧文件“%1”"_s.arg(path));
        moved(path);
    }
    for (const QString& path : journal.fresh) {
        if (!Rename(folders.staging + path, appDir + path))
            return rollBack(u"无法安装“%1”"_s.arg(path));
        moved(path);
    }
    if (!QFile::remove(journalPath))
        return rollBack(u"无法删除升级记录"_s);

    // Installed. Tidy what can be tidied; nothing below may undo the update.
    for (const QString& path : targets) {
        RemoveEmptyParents(appDir, path);
        RemoveEmptyParents(folders.staging, path);
    }
    QDir().rmdir(folders.staging);
    QString oldProgram = QFileInfo(target.runningProgram).absoluteFilePath();
    if (oldProgram.startsWith(appDir) && journal.aside.contains(oldProgram.mid(appDir.size())))
        oldProgram = folders.aside + oldProgram.mid(appDir.size());
    const QString script = appDir + CleanupScriptName(target.scriptKind);
    if (!WriteFileAtomically(script,
                             CleanupScriptText(target.scriptKind, oldProgram, folders.aside), &why))
        return fail(u"新版本已安装，但无法写入清理脚本：%1"_s.arg(why));
    if (target.scriptKind == ScriptKind::PosixShell)
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    result.cleanupScript = script;

    result.programToStart = programToStart;
    result.installed = true;
    return result;
}

UpdateRepair RepairInterruptedUpdate(const QString& appDir, const QString& runningProgram) {
    const Folders folders = FoldersOf(appDir);
    const QString journalPath = folders.app + kJournalName;
    if (!Exists(journalPath))
        return {};
    const QString interrupted = u"上次升级在安装中途被中断"_s;
    QLockFile lock(folders.app + kLockName);
    if (!TakeLock(lock)) {
        // Busy: another process is installing right now, and its journal is no leftover.
        if (lock.error() == QLockFile::LockFailedError)
            return {};
        return {UpdateRepair::Outcome::Failed,
                u"%1，但程序文件夹“%2”不可写，无法修复；请以有权限的用户启动一次程序，"
                u"或重新安装程序。"_s.arg(interrupted, QDir::toNativeSeparators(folders.app))};
    }
    if (!Exists(journalPath))
        return {};
    QString why;
    const auto journal = ReadJournal(journalPath, &why);
    if (!journal)
        return {UpdateRepair::Outcome::Failed,
                u"%1，但其记录“%2”无法读取（%3），请检查程序文件夹或重新安装程序。"_s.arg(
                    interrupted, QDir::toNativeSeparators(journalPath), why)};

    // The program that runs is kept: when it is a new file already in its place, the
    // installation is finished instead of undone under it.
    const QString running = QFileInfo(runningProgram).canonicalFilePath();
    bool forward = false;
    for (const QString& path : journal->fresh) {
        if (!running.isEmpty() && !Exists(folders.staging + path) &&
            QFileInfo(folders.app + path).canonicalFilePath() == running)
            forward = true;
    }
    const QStringList lost = forward ? RollForward(folders, *journal) : RollBack(folders, *journal);
    if (!lost.isEmpty())
        return {UpdateRepair::Outcome::Failed,
                u"%1，以下文件未能%2，请重新安装程序：%3"_s.arg(
                    interrupted, forward ? u"装好"_s : u"复原"_s, PathListText(lost))};
    QFile::remove(journalPath);
    if (forward)
        return {UpdateRepair::Outcome::RolledForward, interrupted + u"，现已完成安装。"_s};
    return {UpdateRepair::Outcome::RolledBack, interrupted + u"，已恢复原来的版本。"_s};
}
