#include "app/file_locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool IsWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            QFile::remove(target);
            QFile::copy(path, target);
        }
    }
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
    CopyTree(updatedPictures, locations.PictureFolder);
    QDir(locations.UpdateFolder).removeRecursively();
}
