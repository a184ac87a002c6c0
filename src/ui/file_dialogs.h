#pragma once

#include <QString>
#include <QStringList>

class FileFolders;
class QWidget;

// Every file dialog of the program goes through these, so that each starts where FileFolders
// says (beside the window's own file `currentFile`, else in the folder last used) and the folder
// of the file chosen is where the next one starts. `filters` are name filters such as
// "管网文件 (*.json)"; the first is chosen unless `chosenFilter` names another. Empty when the
// user cancels.
QString AskOpenFile(QWidget* parent, FileFolders& folders, const QString& caption,
                    const QStringList& filters, const QString& currentFile = QString());
QStringList AskOpenFiles(QWidget* parent, FileFolders& folders, const QString& caption,
                         const QStringList& filters, const QString& currentFile = QString());
// `proposedName` is offered in the start folder (an absolute path stays as it is). The filter
// chosen comes back in `*chosenFilter`.
QString AskSaveFile(QWidget* parent, FileFolders& folders, const QString& caption,
                    const QString& proposedName, const QStringList& filters,
                    const QString& currentFile = QString(), QString* chosenFilter = nullptr);

// The dialogs themselves, for a caller that chose the start itself (the models, which remember
// the folder on their own): an open dialog in `startFolder`, a save dialog proposing
// `proposedPath`.
QStringList RunOpenDialog(QWidget* parent, const QString& caption, const QStringList& filters,
                          const QString& startFolder, bool many);
QString RunSaveDialog(QWidget* parent, const QString& caption, const QString& proposedPath,
                      const QStringList& filters, QString* chosenFilter = nullptr);
