#pragma once

#include "storage/files/file_locations.h"
#include "storage/embedded/embedded_database.h"
#include "support/recorded_prompts.h"
#include "ui/main_window.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Points the settings and data folders into dir, so that nothing of the person running the tests
// is read or written.
inline void UseTestFolders(const QTemporaryDir& dir) {
    qputenv("XDG_CONFIG_HOME", dir.filePath(u"config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(u"data"_s).toLocal8Bit());
}

// The program's folder (dir/bin/ unless given), settings and data folders, all inside dir.
inline FileLocations TestFileLocations(const QTemporaryDir& dir, QString programFolder = {}) {
    if (programFolder.isEmpty())
        programFolder = dir.filePath(u"bin"_s);
    QDir().mkpath(programFolder);
    return ResolveFileLocations(programFolder, dir.filePath(u"config"_s), dir.filePath(u"data"_s));
}

// The main window on these folders and the embedded database, its questions answered by
// `prompts`, shown and through its start-up as the program starts it; `beforeShow` may set it up
// further first. The test ends when the start-up does not finish.
inline std::unique_ptr<TFormStormCalc>
StartMainWindow(const FileLocations& locations, RecordedPrompts& prompts,
                const std::function<void(TFormStormCalc&)>& beforeShow = {}) {
    auto window = std::make_unique<TFormStormCalc>(
        locations, FormulaDbSource{EmbeddedDatabasePath, FormulaDbPassword()});
    window->Prompts().SetScript(&prompts);
    if (beforeShow)
        beforeShow(*window);
    QSignalSpy started(window.get(), &TFormStormCalc::startUpFinished);
    window->show();
    if (!started.wait(10000) || !started.first().first().toBool())
        qFatal("the start-up did not finish");
    return window;
}
