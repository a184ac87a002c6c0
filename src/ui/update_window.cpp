#include "ui/update_window.h"

#include "ui_update_window.h"

#include <QEventLoop>
#include <QTimer>

#include <climits>

using namespace Qt::StringLiterals;

TFormUpdate::TFormUpdate(UpdateEnvironment environment, QNetworkAccessManager& network,
                         UserPrompts& prompts, ProcessLauncher& launcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(std::move(environment), network, prompts, launcher, this),
      ui_(std::make_unique<Ui::TFormUpdate>()) {
    ui_->setupUi(this);
    setWindowTitle(UpdateModel::Caption());
    setWindowModality(Qt::WindowModal);
    // What the new version brings reads as a note.
    QPalette tip = ui_->Memo_WhatNew->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    ui_->Memo_WhatNew->setPalette(tip);

    connect(&model_, &UpdateModel::changed, this, &TFormUpdate::Render);
    connect(ui_->Button_OK, &QPushButton::clicked, this, &TFormUpdate::Upgrade);
    connect(ui_->Button_Cancle, &QPushButton::clicked, this, &TFormUpdate::reject);
    connect(this, &QDialog::finished, this, [this] {
        closed_ = true;
        Finished();
    });
    Render();
}

TFormUpdate::~TFormUpdate() = default;

void TFormUpdate::Start() {
    checking_ = true;
    Render();
    open();
    // After the window is up, so that the person sees it and can cancel.
    QTimer::singleShot(0, this, &TFormUpdate::Check);
}

void TFormUpdate::Render() {
    ui_->Memo_WhatNew->setPlainText(checking_ ? u"正在检查更新……"_s : model_.memoText());
    ui_->Button_OK->setEnabled(!running_ && model_.upgradeEnabled());
    // The list's few bytes are no news; the line counts the archive only.
    ui_->Label_Transfer->setText(upgrading_ ? model_.transferText() : QString());
    if (checking_) {
        ui_->ProgressBar1->setRange(0, 0); // busy: nothing to count yet
        return;
    }
    // A QProgressBar counts in int; very large archives are shown in coarser steps.
    qint64 maximum = std::max<qint64>(model_.progressMaximum(), 1);
    qint64 position = std::clamp<qint64>(model_.progressPosition(), 0, maximum);
    while (maximum > INT_MAX) {
        maximum /= 2;
        position /= 2;
    }
    ui_->ProgressBar1->setRange(0, int(maximum));
    ui_->ProgressBar1->setValue(int(position));
}

void TFormUpdate::Check() {
    if (closed_) {
        Finished();
        return;
    }
    running_ = true;
    const bool show = model_.Check();
    running_ = false;
    checking_ = false;
    if (!closed_) {
        Render();
        if (!show)
            done(QDialog::Rejected);
    }
    Finished();
}

void TFormUpdate::Upgrade() {
    if (running_ || !model_.upgradeEnabled())
        return;
    running_ = true;
    upgrading_ = true;
    Render();
    const UpdateModel::Outcome outcome = model_.Upgrade();
    if (outcome == UpdateModel::Outcome::Installed) {
        // Let the person see the full bar before the program ends.
        Render();
        repaint();
        Delay(300);
        repaint();
        Delay(300);
        repaint();
        running_ = false;
        if (!closed_)
            done(QDialog::Accepted);
        Q_EMIT installed();
    } else {
        running_ = false;
        if (!closed_) {
            Render();
            if (outcome == UpdateModel::Outcome::Cancelled)
                done(QDialog::Rejected);
        }
    }
    Finished();
}

void TFormUpdate::reject() {
    model_.Cancel();
    QDialog::reject();
}

void TFormUpdate::Delay(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFormUpdate::Finished() {
    // The check or the download may still be on the stack under a nested event loop; only once it
    // has returned may the window go.
    if (closed_ && !running_)
        deleteLater();
}
