/*
 * Keeps file operations of an update within one folder. A path is first judged as text, which
 * needs no disk access, while a second check resolves the links that exist on disk and that the
 * text cannot show. Removal works from the inside out and treats a link as an entry of its own.
 */
#include "online/archive_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

std::optional<QString> InsideRelativePath(const QString& path, QString* error) {
    auto refuse = [&](const QString& why) {
        if (error)
            *error = u"路径“%1”%2"_s.arg(path, why);
        return std::nullopt;
    };
    if (path.isEmpty())
        return refuse(u"为空"_s);
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c == u'\x7f')
            return refuse(u"含有控制字符"_s);
    }
    // Refused anywhere in the path, since "C:file" is relative to a drive's current folder and
    // "file:name" addresses an NTFS stream.
    if (path.contains(u':'))
        return refuse(u"含有盘符或冒号，不在程序文件夹内"_s);
    if (path.startsWith(u'/') || path.startsWith(u'\\'))
        return refuse(u"是绝对路径，不在程序文件夹内"_s);
    QString normal = path;
    // Done before the split, so that "a\..\b" yields the part ".." on every system.
    normal.replace(u'\\', u'/');
    const QStringList parts = normal.split(u'/');
    for (const QString& part : parts) {
        if (part == u".."_s)
            return refuse(u"含有上级文件夹“..”，不在程序文件夹内"_s);
        if (part.isEmpty() || part == u"."_s)
            return refuse(u"含有空的部分"_s);
    }
    return normal;
}

bool ResolvesInside(const QString& root, const QString& target) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    // The deepest part that exists decides: the parts below it are created as plain folders.
    QFileInfo probe(target);
    // exists() follows links and is false for a dangling one. Without the isSymLink() test the
    // walk would step over such a link and judge its parent instead.
    while (!probe.exists() && !probe.isSymLink()) {
        const QString parent = probe.absolutePath();
        // A root folder is its own parent; the walk ends here instead of looping.
        if (parent == probe.absoluteFilePath())
            return false;
        probe = QFileInfo(parent);
    }
    const QString resolved = probe.canonicalFilePath();
    if (resolved.isEmpty())
        return false; // a dangling link
    // The added "/" keeps "/app2" from counting as inside "/app".
    return resolved == canonicalRoot || resolved.startsWith(canonicalRoot + u'/');
}

namespace {

bool RemoveOne(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    if (QFile::remove(path))
        return true;
    // A read-only file (Windows refuses to delete one); never changed through a link.
    if (entry.isSymLink())
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return QFile::remove(path);
}

} // namespace

bool RemoveTreeWithoutFollowingLinks(const QString& path) {
    const QFileInfo top(path);
    if (top.isSymLink() || (top.exists() && !top.isDir()))
        return RemoveOne(top);
    if (!top.exists())
        return true;
    // Each removal stands before "&& ok", so one failure does not keep the remaining entries from
    // being tried.
    bool ok = true;
    QDirIterator it(top.absoluteFilePath(),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isDir() && !entry.isSymLink())
            ok = RemoveTreeWithoutFollowingLinks(entry.absoluteFilePath()) && ok;
        else
            ok = RemoveOne(entry) && ok;
    }
    return QDir().rmdir(top.absoluteFilePath()) && ok;
}
