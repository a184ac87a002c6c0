#include "storage/files/delete_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Only * and ? are wildcards, as in a Windows path; brackets are ordinary characters. Names
// compare as the platform's file system compares them.
QRegularExpression WildcardPattern(const QString& pattern) {
    QString re;
    for (const QChar c : pattern) {
        if (c == u'*')
            re += u".*"_s;
        else if (c == u'?')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
#ifdef Q_OS_WIN
    const auto options = QRegularExpression::CaseInsensitiveOption;
#else
    const auto options = QRegularExpression::NoPatternOption;
#endif
    return QRegularExpression(QRegularExpression::anchoredPattern(re), options);
}

// Qt 6.4 on freedesktop.org systems falls back to the current directory as the "trash" when it
// cannot make the home trash, which happens while ~/.local/share does not exist yet. Make sure the
// home trash can be made; where it cannot, files are removed outright.
bool TrashUsable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    return QFileInfo(data + u"/Trash"_s).isDir() || QFileInfo(data).isWritable();
#else
    return true;
#endif
}

} // namespace

bool DeleteFiles(const QString& pathWithWildcards) {
    const QFileInfo target(pathWithWildcards);
    const QDir dir = target.dir();
    const QString pattern = target.fileName();

    QStringList names;
    if (!pattern.contains(u'*') && !pattern.contains(u'?')) {
        if (target.isFile() || (target.isSymLink() && !target.isDir()))
            names.append(pattern);
    } else {
        const QRegularExpression re = WildcardPattern(pattern);
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : entries) {
            if (re.match(name).hasMatch())
                names.append(name);
        }
    }

    const bool toTrash = !names.isEmpty() && TrashUsable();
    bool allGone = true;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!(toTrash && QFile::moveToTrash(path)) && !QFile::remove(path))
            allGone = false;
    }
    return allGone;
}

bool DeleteFile(const QString& path) {
    const QFileInfo target(path);
    if (!target.exists() && !target.isSymLink())
        return true;
    if (target.isDir())
        return false;
    return (TrashUsable() && QFile::moveToTrash(path)) || QFile::remove(path);
}
