#pragma once

#include <QString>

// Where the program's files live. Folder paths end in "/".
struct FileLocations {
    QString AppDir;          // the folder of the executable
    QString OptionsFile;     // per-user settings: <config>/tessaly/RainDesk/options.ini
    QString UserFormulaFile; // <user files>/自定义暴雨强度公式.txt
    QString CustomPipeFile;  // <user files>/自定义管道.ini
    QString UpdateFolder;    // AppDir + "update/"
    QString PictureFolder;   // AppDir + "res/"
    // The folder of the user's own files: AppDir when it is writable, else the per-user data
    // folder (a system-wide install), which the program then names to the user.
    QString UserFilesDir;
    bool userFilesBesideProgram = true;
};

// Builds the locations from the executable's folder, the per-user configuration root (the
// roaming application-data folder) and the per-user data folder, and creates the settings
// folder (and the per-user data folder when it is used) with missing parents.
FileLocations ResolveFileLocations(const QString& executableDir, const QString& configRoot,
                                   const QString& userDataDir);

// The same for the running program, from QStandardPaths.
FileLocations ResolveFileLocationsForThisProgram();

// After an update: moves the pictures of update/res into res (replacing same names, keeping
// subfolders). Each picture replaces its old one only once it is copied whole, and leaves
// update/ only then; a picture that could not be moved keeps the old one and stays in update/ for
// the next start. Folders left empty go, and update/ itself when nothing else is in it.
void MovePicturesLeftByUpdate(const FileLocations& locations);
