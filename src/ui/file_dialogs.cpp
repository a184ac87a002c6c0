#include "ui/file_dialogs.h"

#include "models/file_folders.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList RunOpenDialog(QWidget* parent, const QString& caption, const QStringList& filters,
                          const QString& startFolder, bool many) {
    QFileDialog dialog(parent, caption, startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString RunSaveDialog(QWidget* parent, const QString& caption, const QString& proposedPath,
                      const QStringList& filters, QString* chosenFilter) {
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (chosenFilter && filters.contains(*chosenFilter))
        dialog.selectNameFilter(*chosenFilter);
    const QFileInfo proposed(proposedPath);
    if (proposed.isAbsolute())
        dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.isAbsolute() ? proposed.fileName() : proposedPath);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

QString AskOpenFile(QWidget* parent, FileFolders& folders, const QString& caption,
                    const QStringList& filters, const QString& currentFile) {
    const QString path =
        RunOpenDialog(parent, caption, filters, folders.StartFolder(currentFile), false).value(0);
    folders.Remember(path);
    return path;
}

QStringList AskOpenFiles(QWidget* parent, FileFolders& folders, const QString& caption,
                         const QStringList& filters, const QString& currentFile) {
    const QStringList paths =
        RunOpenDialog(parent, caption, filters, folders.StartFolder(currentFile), true);
    folders.Remember(paths.value(0));
    return paths;
}

QString AskSaveFile(QWidget* parent, FileFolders& folders, const QString& caption,
                    const QString& proposedName, const QStringList& filters,
                    const QString& currentFile, QString* chosenFilter) {
    const QString path = RunSaveDialog(
        parent, caption, folders.ProposedPath(currentFile, proposedName), filters, chosenFilter);
    folders.Remember(path);
    return path;
}
