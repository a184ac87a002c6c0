/*
 * Takes an update from reading the list to starting the new version, and keeps the state a window
 * renders on changed(). Check() has to find a newer version first, because it stores the archive
 * address and announced size that Upgrade() works from. Both wait in HttpTransfer, whose event
 * loop goes on delivering events, so Cancel() can arrive meanwhile; userAbort_ carries it to the
 * points where Upgrade() looks. One bar spans the whole upgrade: the bytes downloaded, then fixed
 * shares for verifying, installing and handing over.
 */
#include "models/update_model.h"

#include "online/address.h"
#include "online/update_installer.h"
#include "online/update_list.h"
#include "online/update_signature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"_ba;
// The three shares add up to 1000000, the amount added to the download size wherever
// progressMaximum_ is set; change them together. For an archive of 5000000 bytes the maximum is
// 6000000, and the bar stands at 5450000 after verifying, 5900000 after installing and 6000000 at
// the end.
constexpr qint64 kUnpackShare = 450000;
constexpr qint64 kInstallShare = 450000;
constexpr qint64 kScriptShare = 100000;
} // namespace

bool SystemProcessLauncher::StartProgram(const QString& path) {
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

bool SystemProcessLauncher::StartHiddenScript(const QString& path, ScriptKind kind) {
    QProcess process;
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    switch (kind) {
    case ScriptKind::WindowsBatch:
#ifdef Q_OS_WIN
        process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
            args->flags |= 0x08000000; // CREATE_NO_WINDOW
        });
#endif
        process.setProgram(u"cmd.exe"_s);
        process.setArguments({u"/c"_s, QDir::toNativeSeparators(path)});
        break;
    case ScriptKind::PosixShell:
        process.setProgram(u"/bin/sh"_s);
        process.setArguments({path});
        break;
    }
    return process.startDetached();
}

UpdateModel::UpdateModel(UpdateEnvironment environment, QNetworkAccessManager& network,
                         UserPrompts& prompts, ProcessLauncher& launcher, QObject* parent)
    : QObject(parent), env_(std::move(environment)), prompts_(prompts), launcher_(launcher),
      transfer_(network), memoText_(u"已经是最新版本"_s) {
    connect(&transfer_, &HttpTransfer::Progress, this,
            [this](qint64 done, qint64 total, double rate) {
                // The total is not positive while the size is unknown; the maximum then keeps what
                // Upgrade() took from the list.
                if (total > 0 && progressMaximum_ != total + 1000000)
                    progressMaximum_ = total + 1000000;
                progressPosition_ = done;
                transferText_ = TransferText(done, total, rate);
                Q_EMIT changed();
            });
}

QString UpdateModel::NoAddressText() const {
    const QString file = env_.settingsFile.isEmpty() ? u"options.ini"_s
                                                     : QDir::toNativeSeparators(env_.settingsFile);
    return u"没有设置检查更新的网址。\n\n请在设置文件“%1”的 [%2] 一节中写上一行\n"
           "%3=更新列表的网址\n保存后重新启动本程序。"_s.arg(file, NetworkSettingsSection(),
                                                             UpdateListAddressKey());
}

void UpdateModel::ShowError(const QString& text) {
    prompts_.ShowMessage(u"出错："_s + text, u"错误"_s, MessageIcon::Error);
}

void UpdateModel::Advance(qint64 amount) {
    progressPosition_ += amount;
    Q_EMIT changed();
}

bool UpdateModel::Check() {
    // Cleared here and not in Upgrade(), so a Cancel() made between the two still ends the upgrade
    // before it downloads.
    userAbort_ = false;
    // Said in the window, which stays open with it, and nowhere else: a message box on top
    // would only repeat it. The memo must not claim the program is up to date when nobody
    // could tell.
    auto say = [this](const QString& text) {
        memoText_ = text;
        upgradeEnabled_ = false;
        Q_EMIT changed();
        return true;
    };
    auto failed = [&say](const QString& why) { return say(u"检查更新失败："_s + why); };
    if (IsPlaceholderAddress(env_.settings.updateListAddress))
        return say(NoAddressText());
    QString why;
    const QUrl url = AddressToUrl(env_.settings.updateListAddress, &why);
    if (!url.isValid())
        return failed(why);
    const TransferResult reply = transfer_.Get(url, {.userAgent = env_.settings.updateUserAgent,
                                                     .accept = kAccept,
                                                     .idleTimeoutMs = env_.readTimeoutMs,
                                                     .deadlineMs = env_.listDeadlineMs,
                                                     .maxBytes = kMaxListBytes});
    // Reading the list moved the bar through the same Progress handler; the archive must start
    // from 0.
    progressPosition_ = 0;
    if (reply.status == TransferStatus::Cancelled)
        return false;
    if (reply.status != TransferStatus::Ok)
        return failed(reply.error);
    const auto list = ParseUpdateList(QString::fromUtf8(reply.body), &why);
    if (!list)
        return failed(why);
    // An equal or older version in the list counts as up to date, so no downgrade is offered.
    if (CompareDecimalVersions(list->version, env_.programVersion) <= 0) {
        prompts_.ShowMessage(u"已经是最新版本了"_s, u"提示"_s, MessageIcon::Information);
        return false;
    }
    archiveAddress_ = list->archiveAddress;
    archiveBytes_ = list->archiveBytes;
    newVersion_ = list->version;
    memoText_ = list->description.join(u'\n');
    upgradeEnabled_ = true;
    Q_EMIT changed();
    return true;
}

void UpdateModel::Cancel() {
    // HttpTransfer forgets its own cancel mark when the next transfer starts and has nothing to
    // abort between transfers. This flag lasts through the whole upgrade.
    userAbort_ = true;
    transfer_.Cancel();
}

UpdateModel::Outcome UpdateModel::Upgrade() {
    prompts_.ShowMessage(
        u"防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载"_s, u"提示"_s,
        MessageIcon::Information);
    // The download below runs an event loop, so the button has to be off before it, or a second
    // Upgrade() could start inside this one. Only Check() turns it on again.
    upgradeEnabled_ = false;
    Q_EMIT changed();
    if (userAbort_)
        return Outcome::Cancelled;
    auto failed = [this](const QString& why) {
        ShowError(why);
        return Outcome::Failed;
    };

    // Download into a private temporary file: nothing of the program's folder is touched until
    // the archive has been verified, and a download that is cut off cannot fill that folder.
    QString why;
    const QUrl url = AddressToUrl(archiveAddress_, &why);
    if (!url.isValid())
        return failed(why);
    const QString downloadDir = env_.downloadDir.isEmpty() ? QDir::tempPath() : env_.downloadDir;
    // Qt replaces the XXXXXX with a unique part and deletes the file when zip goes out of scope,
    // which covers the early returns below.
    QTemporaryFile zip(QDir(downloadDir).filePath(u"raindesk-update-XXXXXX.zip"_s));
    if (!zip.open())
        return failed(u"无法在“%1”中建立下载文件：%2"_s.arg(QDir::toNativeSeparators(downloadDir),
                                                            zip.errorString()));
    // Named now (a temporary file may start without a name), since the reader opens it by name.
    const QString zipPath = zip.fileName();
    if (archiveBytes_ > 0) {
        progressMaximum_ = archiveBytes_ + 1000000;
        Q_EMIT changed();
    }
    const TransferResult download =
        transfer_.Get(url,
                      {.userAgent = env_.settings.updateUserAgent,
                       .accept = kAccept,
                       .idleTimeoutMs = env_.readTimeoutMs,
                       .deadlineMs = env_.archiveDeadlineMs,
                       .maxBytes = archiveBytes_ > 0 ? archiveBytes_ : kMaxArchiveBytes},
                      &zip);
    // Writes are buffered, so a full disk may show only now. The size is asked after the flush to
    // count what reached the file.
    const bool flushed = zip.flush();
    const qint64 downloaded = zip.size();
    // Closed but kept until this function returns: the archive reader opens it by its name.
    zip.close();
    if (download.status == TransferStatus::Cancelled || userAbort_)
        return Outcome::Cancelled;
    if (download.status != TransferStatus::Ok || !flushed)
        return failed(u"下载升级包失败，%1"_s.arg(flushed ? download.error : zip.errorString()));
    // The transfer's maxBytes already stops an archive longer than announced; this catches a
    // shorter one, such as 900 bytes where the list says 1000. Without an announced size there is
    // nothing to compare.
    if (archiveBytes_ > 0 && downloaded != archiveBytes_)
        return failed(u"下载升级包失败，收到 %1 字节，更新列表说是 %2 字节"_s.arg(downloaded)
                          .arg(archiveBytes_));

    const auto publicKey = DecodeKey(env_.settings.updatePublicKey, 32);
    if (!publicKey)
        return failed(u"设置中的发布者公钥无效，无法校验升级包"_s);
    const auto archive = ReadVerifiedArchive(zipPath, *publicKey, &why);
    // Removed whether or not the check passed: the installation works from the archive object, not
    // from the zip.
    zip.remove();
    if (!archive)
        return failed(why);
    Advance(kUnpackShare);
    // The last point where a cancel is heeded; once InstallUpdate() is called, the sequence runs
    // to its end.
    if (userAbort_)
        return Outcome::Cancelled;

    const InstallResult installed = InstallUpdate(*archive, {.appDir = env_.appDir,
                                                             .installedFiles = env_.installedFiles,
                                                             .runningProgram = env_.runningProgram,
                                                             .programVersion = env_.programVersion,
                                                             .scriptKind = env_.scriptKind});
    if (!installed.installed)
        return failed(installed.message);
    Advance(kInstallShare);

    launcher_.StartHiddenScript(installed.cleanupScript, env_.scriptKind);
    Advance(kScriptShare);
    // Only now, with every file in place, may the new program start.
    if (!installed.programToStart.isEmpty() && !launcher_.StartProgram(installed.programToStart))
        ShowError(u"新版本已安装，但无法启动“%1”，请手动启动"_s.arg(
            QDir::toNativeSeparators(installed.programToStart)));
    // Also the outcome when the new program did not start: its files are in place, and the person
    // was asked to start it by hand.
    return Outcome::Installed;
}
