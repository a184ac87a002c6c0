#include "app/file_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool IsWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// Moves every file of the tree into the other tree, each one only once its copy is complete: the
// copy goes to a temporary name beside the target and replaces it in one rename, and only then
// leaves the source tree. A file that fails keeps its old picture and stays to be tried again.
void MoveTreeSafely(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString part = target + u".part"_s;
        QFile::remove(part);
        std::error_code ec;
        if (QFile::copy(path, part)) {
            std::filesystem::rename(QFile::encodeName(part).toStdString(),
                                    QFile::encodeName(target).toStdString(), ec);
            if (!ec) {
                QFile::remove(path);
                continue;
            }
        }
        QFile::remove(part);
    }
}

// Removes the folders left empty under root, root included, deepest first.
void RemoveEmptyFolders(const QString& root) {
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        QDir().rmdir(folder); // fails, as it should, on a folder that still holds something
    QDir().rmdir(root);
}

} // namespace

FileLocations ResolveFileLocations(const QString& executableDir, const QString& configRoot,
                                   const QString& userDataDir) {
    FileLocations l;
    l.AppDir = WithSlash(QDir::cleanPath(executableDir));
    const QString optionsFolder = WithSlash(configRoot) + u"tessaly/RainDesk/"_s;
    QDir().mkpath(optionsFolder);
    l.OptionsFile = optionsFolder + u"options.ini"_s;
    l.userFilesBesideProgram = IsWritableFolder(l.AppDir);
    if (l.userFilesBesideProgram) {
        l.UserFilesDir = l.AppDir;
    } else {
        l.UserFilesDir = WithSlash(QDir::cleanPath(userDataDir));
        QDir().mkpath(l.UserFilesDir);
    }
    l.UserFormulaFile = l.UserFilesDir + u"自定义暴雨强度公式.txt"_s;
    l.CustomPipeFile = l.UserFilesDir + u"自定义管道.ini"_s;
    l.UpdateFolder = l.AppDir + u"update/"_s;
    l.PictureFolder = l.AppDir + u"res/"_s;
    return l;
}

FileLocations ResolveFileLocationsForThisProgram() {
    return ResolveFileLocations(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void MovePicturesLeftByUpdate(const FileLocations& locations) {
    const QString updatedPictures = locations.UpdateFolder + u"res"_s;
    if (!QFileInfo(updatedPictures).isDir())
        return;
    MoveTreeSafely(updatedPictures, locations.PictureFolder);
    RemoveEmptyFolders(updatedPictures);
    QDir().rmdir(locations.UpdateFolder); // only when nothing else is left in it
}
