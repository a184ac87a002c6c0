#include "storage/files/file_locations.h"

#include "common/build_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool IsWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

const QString kUserFormulaFileName = u"自定义暴雨强度公式.txt"_s;
const QString kCustomPipeFileName = u"自定义管道.ini"_s;
// The pictures' folder of a program that is not installed, relative to the program; an update
// archive holds its pictures under the same name.
const QString kPortablePictureFolder = u"res/"_s;

// AppDir + a folder of the installed layout, "../" resolved, ending in "/".
QString InstalledFolder(const QString& appDir, const char* relative) {
    return WithSlash(QDir::cleanPath(appDir + QString::fromUtf8(relative)));
}

// The folder as the file system names it, or as given when it does not exist.
QString RealFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical);
}

bool IsUnder(const QString& folder, const QString& root) {
    if (root.isEmpty())
        return false;
    const QString cleanRoot = QDir::cleanPath(root);
#ifdef Q_OS_WIN
    const auto cs = Qt::CaseInsensitive;
#else
    const auto cs = Qt::CaseSensitive;
#endif
    return folder.compare(cleanRoot, cs) == 0 ||
           folder.startsWith(cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/', cs);
}

QStringList SystemRoots() {
#if defined(Q_OS_WIN)
    QStringList roots;
    for (const char* variable :
         {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot", "windir"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            roots.append(QDir::fromNativeSeparators(value));
    }
    return roots;
#else
    QStringList roots = {u"/usr"_s,   u"/bin"_s,    u"/sbin"_s, u"/lib"_s,       u"/lib32"_s,
                         u"/lib64"_s, u"/libx32"_s, u"/opt"_s,  u"/etc"_s,       u"/var"_s,
                         u"/boot"_s,  u"/snap"_s,   u"/app"_s,  u"/nix/store"_s, u"/gnu/store"_s};
#ifdef Q_OS_DARWIN
    roots << u"/Applications"_s << u"/System"_s << u"/Library"_s;
#endif
    return roots;
#endif
}

} // namespace

bool IsSystemFolder(const QString& folder) {
    const QString real = RealFolder(folder);
    for (const QString& root : SystemRoots())
        if (IsUnder(real, RealFolder(root)) || IsUnder(real, root))
            return true;
#ifdef Q_OS_UNIX
    const QFileInfo info(real);
    if (info.exists() && info.ownerId() != uint(::geteuid()))
        return true;
#endif
    return false;
}

namespace {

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
    l.userFilesBesideProgram = IsWritableFolder(l.AppDir) && !IsSystemFolder(l.AppDir);
    if (l.userFilesBesideProgram) {
        l.UserFilesDir = l.AppDir;
    } else {
        l.UserFilesDir = WithSlash(QDir::cleanPath(userDataDir));
        QDir().mkpath(l.UserFilesDir);
    }
    l.UserFormulaFile = l.UserFilesDir + kUserFormulaFileName;
    l.CustomPipeFile = l.UserFilesDir + kCustomPipeFileName;
    l.UpdateFolder = l.AppDir + u"update/"_s;
    const QString installedManual = InstalledFolder(l.AppDir, BuildConfig::kManualFolder);
    if (QFileInfo(installedManual).isDir()) {
        l.PictureFolder = InstalledFolder(l.AppDir, BuildConfig::kPictureFolder);
        l.ManualFolder = installedManual;
    } else {
        l.PictureFolder = l.AppDir + kPortablePictureFolder;
        l.ManualFolder = l.AppDir;
    }
    if (!l.userFilesBesideProgram)
        CopyUserFilesLeftBesideProgram(l);
    return l;
}

void CopyUserFilesLeftBesideProgram(const FileLocations& locations) {
    if (RealFolder(locations.UserFilesDir) == RealFolder(locations.AppDir))
        return;
    for (const QString& name : {kUserFormulaFileName, kCustomPipeFileName}) {
        const QString old = locations.AppDir + name;
        const QString target = locations.UserFilesDir + name;
        if (!QFileInfo(old).isFile() || QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // Through a temporary name, so that a copy cut short is never taken for the user's file.
        const QString part = target + u".part"_s;
        QFile::remove(part);
        if (!QFile::copy(old, part) || !QFile::rename(part, target))
            QFile::remove(part);
    }
}

FileLocations ResolveFileLocationsForThisProgram() {
    return ResolveFileLocations(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void MovePicturesLeftByUpdate(const FileLocations& locations) {
    const QString updatedPictures =
        QDir::cleanPath(locations.UpdateFolder + kPortablePictureFolder);
    if (!QFileInfo(updatedPictures).isDir())
        return;
    MoveTreeSafely(updatedPictures, locations.PictureFolder);
    RemoveEmptyFolders(updatedPictures);
    QDir().rmdir(locations.UpdateFolder); // only when nothing else is left in it
}
