/*
 * Keeps one network manager, one update setup and one launcher choice, and hands them to the
 * update window and the share controller. Settings changes go to both sides through SetSettings.
 * The update window is made on demand and tracked by a guarded pointer, while the share controller
 * lives as long as this object.
 */
#include "ui/online_services.h"

#include "online/update_installer.h"
#include "ui/share_progress_dialog.h"
#include "ui/update_window.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QWidget>

// The initialisers follow the members' declaration order: launcher_ reads systemLauncher_ and
// share_ dereferences network_, so neither pair may be swapped in the header.
OnlineServices::OnlineServices(QWidget* window, UserPrompts& prompts,
                               const FileLocations& locations, const QString& programVersion)
    : QObject(window), window_(window), prompts_(prompts),
      network_(new QNetworkAccessManager(this)),
      systemLauncher_(std::make_unique<SystemProcessLauncher>()), launcher_(systemLauncher_.get()),
      share_(new ShareController(*network_, prompts, this)) {
    update_.appDir = locations.AppDir;
    update_.settingsFile = locations.OptionsFile;
    update_.settings = DefaultNetworkSettings();
    update_.installedFiles = EmbeddedInstalledFiles();
    update_.runningProgram = QCoreApplication::applicationFilePath();
    update_.programVersion = programVersion;
}

OnlineServices::~OnlineServices() = default;

void OnlineServices::SetSettings(const NetworkSettings& settings) {
    update_.settings = settings;
    share_->SetSettings(settings);
}

TFormUpdate* OnlineServices::OpenUpdateWindow() {
    // The QPointer turns null once the window is deleted, so a later call builds a new one.
    if (updateWindow_) {
        updateWindow_->raise();
        return updateWindow_;
    }
    updateWindow_ = new TFormUpdate(update_, *network_, prompts_, *launcher_, window_);
    // Connected before Start, so even an installed signal sent during Start is passed on.
    connect(updateWindow_, &TFormUpdate::installed, this, &OnlineServices::updateInstalled);
    updateWindow_->Start();
    return updateWindow_;
}

TFormUpdate* OnlineServices::UpdateWindow() const {
    return updateWindow_;
}

bool OnlineServices::ShareSavedFormula(QWidget* editor, const ShareChoice& choice,
                                       const QStringList& userFormulaLinesAfterSave) {
    return ShareSavedFormulaWithProgress(editor ? editor : window_, *share_, choice,
                                         userFormulaLinesAfterSave);
}

void OnlineServices::CancelAll() {
    if (updateWindow_ && updateWindow_->isVisible())
        updateWindow_->reject();
    share_->model().Cancel();
}
