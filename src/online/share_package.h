#pragma once

#include "common/user_prompts.h"
#include "online/http_transfer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

// What the person chose in the editor. Sharing never happens by default: share stays false
// until the person ticks the box for this formula.
struct ShareChoice {
    // Each field has an initializer, so a designated initializer may leave any of them out.
    bool share = false;
    QString memo{};
    QString source{};
    QStringList attachments{}; // full paths
};

// A package on disk: its own folder and the zip in it.
struct SharePackage {
    QString folder; // ending in "/"
    QString zipPath;
};

// Builds the package in a new folder of a random name under tempDir that only this user may
// enter (so nobody can plant a file or a link in it): "信息.txt" in GBK with CR LF ("留言=",
// "出处=", then the shared formula lines), the attachments that exist copied into the subfolder
// "附件" (so no attachment can overwrite "信息.txt" or another attachment of the same name), and
// the zip of all of it named <1000-9998>.zip. On failure nothing of it is left.
std::optional<SharePackage> BuildSharePackage(const QString& tempDir, const ShareChoice& choice,
                                              const QStringList& formulaLines, QString* error);

// How long an upload may take: stalled (nothing sent or received, which includes the wait for
// the answer once all is sent) and in all.
struct UploadTimeouts {
    int idleMs = 30000;
    int deadlineMs = 300000;
};

// Posts the zip as multipart/form-data with the single part "file" (application/zip) and returns
// the reply body decoded as UTF-8.
TransferResult UploadSharedFormula(HttpTransfer& transfer, const QString& zipPath,
                                   const QString& address, const QString& userAgent,
                                   const UploadTimeouts& timeouts = {});

// Sharing a saved formula, for the editor: builds, posts, shows the reply verbatim ("信息") or the
// failure ("出错：" + text, "错误"), and removes the package folder in every case. When the whole
// package was sent but no answer came in time it says just that ("提示"), since the server may
// well have it. The formula is saved before and stays saved whatever happens here.
class ShareModel : public QObject {
    Q_OBJECT
public:
    ShareModel(QNetworkAccessManager& network, UserPrompts& prompts, QObject* parent = nullptr);

    // formulaLines are the lines the person shares (the saved formula), not the whole file.
    // Does nothing, and makes no folder, unless choice.share is set. True when the endpoint
    // answered.
    bool Share(const ShareChoice& choice, const QStringList& formulaLines, const QString& tempDir,
               const QString& address, const QString& userAgent);
    void Cancel() { transfer_.Cancel(); }
    void SetTimeouts(const UploadTimeouts& timeouts) { timeouts_ = timeouts; }

    bool busy() const { return busy_; }
    static QString BusyText() { return QStringLiteral("正在分享公式……"); }

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    UserPrompts& prompts_;
    HttpTransfer transfer_;
    UploadTimeouts timeouts_;
    bool busy_ = false;
};
