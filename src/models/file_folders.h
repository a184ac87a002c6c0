#pragma once

#include <QString>

// Where the file dialogs start: beside the file the window has open, else in the folder a file
// was last opened from or saved to, which the settings file keeps from one run to the next, else
// in the user's home folder. The program is often started from a menu, where the working folder
// is the home folder and says nothing of where the engineer keeps the project.
class FileFolders {
public:
    // `settingsFile` keeps the last folder; without one it is kept for this run only.
    explicit FileFolders(QString settingsFile = QString());

    // The folder a dialog starts in for a window whose file is `currentFile` (none: empty).
    QString StartFolder(const QString& currentFile = QString()) const;
    // The path a save dialog proposes: `name` in that folder. An absolute path stays as it is.
    QString ProposedPath(const QString& currentFile, const QString& name) const;
    // A file a dialog gave: the next dialog starts in its folder. An empty path changes nothing.
    void Remember(const QString& chosenFile);
    // The folder kept, as read or last remembered; empty before any.
    QString LastFolder() const;

private:
    QString settingsFile_;
    mutable QString last_;
    mutable bool read_ = false;
};
