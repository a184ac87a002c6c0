#pragma once

#include "online/network_settings.h"
#include "online/share_package.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class UserPrompts;

// The formula a save leaves to share: the editor always writes the saved formula as the last
// formula line of the file, so that line alone is shared, never the rest of the person's file.
QStringList SavedFormulaLines(const QStringList& userFormulaLinesAfterSave);

// Sharing after the editor saved: what to send, where to, and the work itself; a window shows
// `model()`'s busy state and calls `model().Cancel()`.
class ShareController : public QObject {
    Q_OBJECT
public:
    ShareController(QNetworkAccessManager& network, UserPrompts& prompts,
                    QObject* parent = nullptr);

    void SetSettings(const NetworkSettings& settings) { settings_ = settings; }
    // Where the package folder is made; the system's temporary folder unless a test sets one.
    void SetTempDir(const QString& dir) { tempDir_ = dir; }
    QString TempDir() const { return tempDir_; }

    // Does nothing unless the person ticked the share box. True when the endpoint answered (its
    // reply was shown); every failure was shown as "出错：…" and the formula stays saved.
    bool ShareSavedFormula(const ShareChoice& choice, const QStringList& userFormulaLinesAfterSave);

    ShareModel& model() { return model_; }

private:
    ShareModel model_;
    NetworkSettings settings_;
    QString tempDir_;
};
