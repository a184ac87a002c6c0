#pragma once

#include "models/update_model.h"
#include "online/share_controller.h"
#include "storage/files/file_locations.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QWidget;
class TFormUpdate;

// The main window's link to its maker's web services: the update window of "检查更新..." and the
// sharing of a saved formula. main() puts the settings file's addresses, user agents and key
// here; the tests put their own server, key and launcher.
class OnlineServices : public QObject {
    Q_OBJECT
public:
    OnlineServices(QWidget* window, UserPrompts& prompts, const FileLocations& locations,
                   const QString& programVersion);
    ~OnlineServices() override;

    void SetSettings(const NetworkSettings& settings);
    const NetworkSettings& Settings() const { return update_.settings; }
    // The rest of what the update needs to know; the tests point it at a folder of their own.
    UpdateEnvironment& UpdateSetup() { return update_; }
    void SetProcessLauncher(ProcessLauncher* launcher) { launcher_ = launcher; }

    // Menu_UpdateClick: opens the update window, which checks while it shows.
    TFormUpdate* OpenUpdateWindow();
    TFormUpdate* UpdateWindow() const;

    // For the formula editor, once its save succeeded; see ShareSavedFormulaWithProgress.
    bool ShareSavedFormula(QWidget* editor, const ShareChoice& choice,
                           const QStringList& userFormulaLinesAfterSave);
    ShareController& Sharing() { return *share_; }

    // The main window closes: nothing of ours may go on running under it.
    void CancelAll();

Q_SIGNALS:
    // A new version was installed and started; the program has to end.
    void updateInstalled();

private:
    QWidget* window_;
    UserPrompts& prompts_;
    QNetworkAccessManager* network_;
    UpdateEnvironment update_;
    std::unique_ptr<SystemProcessLauncher> systemLauncher_;
    ProcessLauncher* launcher_;
    ShareController* share_;
    QPointer<TFormUpdate> updateWindow_;
};
