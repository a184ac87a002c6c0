#pragma once

#include <QString>

// Where the program's files live. Folder paths end in "/".
struct FileLocations {
    QString AppDir;          // the folder of the executable
    QString OptionsFile;     // per-user settings: <config>/tessaly/RainDesk/options.ini
    QString UserFormulaFile; // <user files>/自定义暴雨强度公式.txt
    QString CustomPipeFile;  // <user files>/自定义管道.ini
    QString UpdateFolder;    // AppDir + "update/"
    // The area pictures and the user manual: for an installed program the build's
    // RAINDESK_PICTURE_DIR and RAINDESK_MANUAL_DIR relative to AppDir (../share/raindesk/res/ and
    // ../share/doc/raindesk/), else (the build tree, a portable copy) AppDir + "res/" and AppDir.
    QString PictureFolder;
    QString ManualFolder;
    // The folder of the user's own files: AppDir for a portable copy in a folder of the user's
    // own, else the per-user data folder (an installed program, or one in a folder the user
    // cannot write), which the program then names to the user.
    QString UserFilesDir;
    bool userFilesBesideProgram = true;
};

// Whether a folder belongs to the system rather than to the user running the program: the
// folders packages install into (/usr, /opt, /bin, /snap, … on Unix; Program Files and Windows
// on Windows; /Applications and /System on macOS), links resolved, and on Unix any folder owned
// by another user. A program there never keeps user files beside itself, even when it may write
// there (as root or an administrator): the package manager knows nothing of them.
bool IsSystemFolder(const QString& folder);

// Builds the locations from the executable's folder (a program is taken as installed when the
// manual's folder of the installed layout exists beside it), the per-user configuration root (the
// roaming application-data folder) and the per-user data folder, and creates the settings
// folder (and the per-user data folder when it is used) with missing parents. User files beside
// a program in a system folder, left by an earlier version, are copied into the per-user data
// folder where it has none of its own yet.
FileLocations ResolveFileLocations(const QString& executableDir, const QString& configRoot,
                                   const QString& userDataDir);

// The copying above: each user file of the program folder that the user files folder lacks is
// copied into it (the original stays: a system folder is not the user's to tidy).
void CopyUserFilesLeftBesideProgram(const FileLocations& locations);

// The same for the running program, from QStandardPaths.
FileLocations ResolveFileLocationsForThisProgram();

// After an update: moves the pictures of update/res, where the update archive brings them, into
// the picture folder (replacing same names, keeping subfolders). Each picture replaces its old one
// only once it is copied whole, and leaves update/ only then; a picture that could not be moved
// keeps the old one and stays in update/ for the next start. Folders left empty go, and update/
// itself when nothing else is in it.
void MovePicturesLeftByUpdate(const FileLocations& locations);
