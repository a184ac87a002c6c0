#pragma once

#include "common/user_prompts.h"
#include "online/cleanup_script.h"
#include "online/http_transfer.h"
#include "online/network_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// Starts programs for the update; the tests record the requests instead.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool StartProgram(const QString& path) = 0;
    virtual bool StartHiddenScript(const QString& path, ScriptKind kind) = 0;
};

class SystemProcessLauncher : public ProcessLauncher {
public:
    bool StartProgram(const QString& path) override;
    bool StartHiddenScript(const QString& path, ScriptKind kind) override;
};

// The most the update list may hold; a real one is a few hundred bytes.
inline constexpr qint64 kMaxListBytes = 64 * 1024;

struct UpdateEnvironment {
    QString appDir; // ending in "/"
    NetworkSettings settings;
    QStringList installedFiles;
    QString runningProgram;
    QString programVersion;
    ScriptKind scriptKind = NativeScriptKind();
    int readTimeoutMs = 30000;       // a transfer that stalls this long fails
    int listDeadlineMs = 60000;      // the list, however slowly it comes, within this
    int archiveDeadlineMs = 1800000; // the archive within half an hour
    // Where the archive is downloaded to, outside the program folder; empty: the system's
    // temporary folder.
    QString downloadDir;
    // The settings file the addresses are read from: named when no update address is set.
    QString settingsFile;
};

// The update window ("自动升级") without the window: what it shows (the change description,
// whether "升级" is enabled, the progress bar and a transfer line) and what its buttons do. The
// window renders the state on changed() and, after Upgrade() returned Installed, lets itself
// repaint and ends the program.
class UpdateModel : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Installed, Cancelled, Failed };

    UpdateModel(UpdateEnvironment environment, QNetworkAccessManager& network, UserPrompts& prompts,
                ProcessLauncher& launcher, QObject* parent = nullptr);

    // Fetches and reads the update list. False when the program is up to date (the person was
    // told and no window is needed); true when the window is to be shown: with what the newer
    // version brings and "升级" enabled, or with why there is none to offer (no update address
    // set, where to set it; the reason a check failed), said there once.
    bool Check();
    // "升级": downloads into a temporary file outside the program folder (no more than the list
    // announced, and never more than kMaxArchiveBytes), verifies and installs; every failure
    // leaves the installation unchanged and was shown to the person.
    Outcome Upgrade();
    // "取消": also usable while Upgrade() runs; the window closes.
    void Cancel();

    static QString Caption() { return QStringLiteral("自动升级"); }
    QString memoText() const { return memoText_; }
    bool upgradeEnabled() const { return upgradeEnabled_; }
    qint64 progressMaximum() const { return progressMaximum_; }
    qint64 progressPosition() const { return progressPosition_; }
    QString transferText() const { return transferText_; }
    QString newVersion() const { return newVersion_; }

Q_SIGNALS:
    void changed();

private:
    void ShowError(const QString& text);
    QString NoAddressText() const;
    void Advance(qint64 amount);

    UpdateEnvironment env_;
    UserPrompts& prompts_;
    ProcessLauncher& launcher_;
    HttpTransfer transfer_;
    bool userAbort_ = false;
    QString archiveAddress_;
    qint64 archiveBytes_ = -1;
    QString newVersion_;
    QString memoText_;
    bool upgradeEnabled_ = false;
    qint64 progressMaximum_ = 0;
    qint64 progressPosition_ = 0;
    QString transferText_;
};
