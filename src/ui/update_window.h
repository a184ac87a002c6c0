#pragma once

#include "models/update_model.h"

#include <QDialog>

#include <memory>

class QNetworkAccessManager;

namespace Ui {
class TFormUpdate;
}

// TFormUpdate ("自动升级"): renders UpdateModel. It opens at once, modal to the main window, and
// checks while it shows, so the main window can neither be used nor closed under a pending
// request, and "取消" ends the check or the download at any moment. The window deletes itself once
// it is closed and no transfer of its own is on the stack any more.
class TFormUpdate : public QDialog {
    Q_OBJECT
public:
    TFormUpdate(UpdateEnvironment environment, QNetworkAccessManager& network, UserPrompts& prompts,
                ProcessLauncher& launcher, QWidget* parent);
    ~TFormUpdate() override;

    // Shows the window and starts the check.
    void Start();
    bool Running() const { return running_; }
    UpdateModel& Model() { return model_; }

    // "取消", Esc and the close button: stops the transfer and closes.
    void reject() override;

Q_SIGNALS:
    // The new version is in place and started: the program has to end now.
    void installed();

private:
    void Render();
    void Check();
    void Upgrade();
    // Processes events for at least ms milliseconds, so the window repaints.
    void Delay(int ms);
    void Finished();

    UpdateModel model_;
    std::unique_ptr<Ui::TFormUpdate> ui_;
    bool running_ = false;
    bool checking_ = false;
    bool upgrading_ = false;
    bool closed_ = false;
};
