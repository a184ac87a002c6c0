/*
 * Deletes the files a path names, where the last part may hold * and ?. The name is taken
 * literally or matched against the directory's entries, and each hit goes to the trash or, failing
 * that, is removed for good. The result is true when no deletion failed, which includes the case
 * of no match.
 */
#include "hydraulics/delete_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    // Anchoring makes the pattern cover the whole name: a?.txt takes ab.txt but not ab.txt.bak.
    return QRegularExpression(QRegularExpression::anchoredPattern(re), options);
}

} // namespace

bool DeleteFiles(const QString& pathWithWildcards) {
    const QFileInfo target(pathWithWildcards);
    const QDir dir = target.dir();
    const QString pattern = target.fileName();

    QStringList names;
    if (!pattern.contains(u'*') && !pattern.contains(u'?')) {
        // isFile follows links, so the second test is what accepts a link whose target is gone.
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

    bool allGone = true;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!QFile::moveToTrash(path) && !QFile::remove(path))
            allGone = false;
    }
    return allGone;
}
