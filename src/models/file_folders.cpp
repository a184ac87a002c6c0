#include "models/file_folders.h"

#include "common/ini_file.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString kSection = u"OPTIONS"_s;
const QString kKey = u"上次文件夹"_s;

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

FileFolders::FileFolders(QString settingsFile) : settingsFile_(std::move(settingsFile)) {}

QString FileFolders::LastFolder() const {
    if (!read_ && !settingsFile_.isEmpty())
        last_ = IniFile::Load(settingsFile_).ReadString(kSection, kKey, QString());
    read_ = true;
    return last_;
}

QString FileFolders::StartFolder(const QString& currentFile) const {
    if (!currentFile.isEmpty()) {
        const QString folder = QFileInfo(currentFile).absolutePath();
        if (IsFolder(folder))
            return folder;
    }
    if (const QString last = LastFolder(); IsFolder(last))
        return last;
    return QDir::homePath();
}

QString FileFolders::ProposedPath(const QString& currentFile, const QString& name) const {
    if (QFileInfo(name).isAbsolute())
        return name;
    return QDir(StartFolder(currentFile)).filePath(name);
}

void FileFolders::Remember(const QString& chosenFile) {
    if (chosenFile.trimmed().isEmpty())
        return;
    const QString folder = QDir::cleanPath(QFileInfo(chosenFile).absolutePath());
    (void)LastFolder();
    if (folder == last_)
        return;
    last_ = folder;
    if (settingsFile_.isEmpty())
        return;
    // A convenience: a settings file that cannot be written is reported when the inputs are saved.
    (void)IniFile::Update(
        settingsFile_,
        [&folder](IniFile& ini, QString*) {
            ini.WriteString(kSection, kKey, folder);
            return true;
        },
        nullptr);
}
