/*
 * Packs a formula, its notes and attachments into a zip in a temporary folder, posts it and
 * reports the outcome. ShareModel::Share drives the whole path: it builds the package, uploads it,
 * removes the folder, ends the busy state and only then shows a message. Building and uploading
 * show nothing themselves; they return their error text for Share to word.
 */
#include "online/share_package.h"

#include "common/text_codec.h"
#include "online/address.h"
#include "online/archive_paths.h"
#include "online/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// An edit that somehow holds a line break must not split its "key=value" line.
QString OneLine(const QString& text) {
    QString line = text;
    // The pair goes first, so that a CR LF becomes one space and not two: "a\r\nb" gives "a b".
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

// "a.jpg", then "a (2).jpg", "a (3).jpg", … for attachments of the same name from different
// folders. Compared without case for the sake of Windows folders.
QString FreeName(const QString& name, QSet<QString>& taken) {
    QString candidate = name;
    const QFileInfo info(name);
    // The complete suffix starts at the first dot, matching baseName() below, so a second
    // "a.tar.gz" becomes "a (2).tar.gz" and not "a.tar (2).gz".
    const QString suffix =
        info.completeSuffix().isEmpty() ? QString() : u'.' + info.completeSuffix();
    // Tries numbers until one is free, since a numbered name may itself be taken by an attachment
    // really called "a (2).jpg". After "a.jpg", a file "A.jpg" becomes "A (2).jpg".
    for (int n = 2; taken.contains(candidate.toLower()); ++n)
        candidate = info.baseName() + u" (%1)"_s.arg(n) + suffix;
    taken.insert(candidate.toLower());
    return candidate;
}

} // namespace

std::optional<SharePackage> BuildSharePackage(const QString& tempDir, const ShareChoice& choice,
                                              const QStringList& formulaLines, QString* error) {
    QTemporaryDir made(QDir(tempDir).filePath(u"raindesk-share-XXXXXX"_s));
    if (!made.isValid()) {
        if (error)
            *error = u"无法在“%1”中建立临时文件夹：%2"_s.arg(QDir::toNativeSeparators(tempDir),
                                                             made.errorString());
        return std::nullopt;
    }
    // Removed by the caller once sent, or here on failure, never through a link.
    made.setAutoRemove(false);
    const QString folder = made.path() + u'/';
    // Every failure from here on must return through this, since auto-removal is off and the
    // caller gets no folder to remove.
    auto fail = [error, &folder](const QString& why) {
        RemoveTreeWithoutFollowingLinks(folder);
        if (error)
            *error = why;
        return std::nullopt;
    };

    const QString infoName = u"信息.txt"_s;
    QStringList lines = {u"留言="_s + OneLine(choice.memo), u"出处="_s + OneLine(choice.source)};
    lines += formulaLines;
    QString why;
    if (!WriteFileAtomically(folder + infoName, ToGbk(JoinLinesCrLf(lines)), &why))
        return fail(why);
    // Each input pairs the name inside the zip with the file on disk, so the archive carries
    // relative names and nothing of the temporary path.
    QList<ZipInput> inputs = {{infoName, folder + infoName, {}}};

    const QString attachmentDir = u"附件"_s;
    QSet<QString> taken;
    for (const QString& path : choice.attachments) {
        const QFileInfo source(path);
        // A path that is missing or names a folder is left out without an error; the rest is still
        // shared.
        if (!source.isFile())
            continue;
        // The set is empty only before the first attachment that exists, so the subfolder is made
        // once, and not at all without attachments. The test must come before FreeName, which
        // fills the set.
        if (taken.isEmpty() && !QDir(folder).mkdir(attachmentDir))
            return fail(u"无法建立文件夹“%1”"_s.arg(attachmentDir));
        const QString name = attachmentDir + u'/' + FreeName(source.fileName(), taken);
        if (!QFile::copy(path, folder + name))
            return fail(u"无法复制附件“%1”"_s.arg(QDir::toNativeSeparators(path)));
        inputs.append({name, folder + name, {}});
    }

    // The zip lies in the package folder too, so removing that folder removes it as well. It is
    // not among the inputs and so does not contain itself.
    const QString zipPath =
        folder + QString::number(QRandomGenerator::global()->bounded(1000, 9999)) + u".zip"_s;
    if (!WriteZip(zipPath, inputs, &why))
        return fail(why);
    return SharePackage{folder, zipPath};
}

TransferResult UploadSharedFormula(HttpTransfer& transfer, const QString& zipPath,
                                   const QString& address, const QString& userAgent,
                                   const UploadTimeouts& timeouts) {
    // The status starts as Failed, so the early returns below need only an error text.
    TransferResult result;
    const QUrl url = AddressToUrl(address, &result.error);
    if (!url.isValid())
        return result;
    auto* file = new QFile(zipPath);
    if (!file->open(QIODevice::ReadOnly)) {
        result.error =
            u"无法读取“%1”：%2"_s.arg(QDir::toNativeSeparators(zipPath), file->errorString());
        delete file;
        return result;
    }
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The part reads from the file while the request is sent and does not own it, so the file is
    // tied to the body and lives exactly as long.
    file->setParent(body);
    QHttpPart part;
    const QString fileName = QFileInfo(zipPath).fileName();
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   u"form-data; name=\"file\"; filename=\"%1\""_s.arg(fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, u"application/zip"_s);
    part.setBodyDevice(file);
    body->append(part);
    return transfer.Post(url,
                         {.userAgent = userAgent,
                          .accept = {},
                          .idleTimeoutMs = timeouts.idleMs,
                          .deadlineMs = timeouts.deadlineMs},
                         body);
}

ShareModel::ShareModel(QNetworkAccessManager& network, UserPrompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), transfer_(network) {}

bool ShareModel::Share(const ShareChoice& choice, const QStringList& formulaLines,
                       const QString& tempDir, const QString& address, const QString& userAgent) {
    if (!choice.share)
        return false;
    // Set only after the check above, so an unticked box sends no busy signal.
    busy_ = true;
    Q_EMIT busyChanged(true);
    // The answer is shown only after the work is over, so no "working" window stays up behind it.
    QString message;
    bool answered = false;
    bool sentWithoutReply = false;
    {
        std::optional<SharePackage> package;
        // Runs at the end of this block on every way out, the early return on cancelling included.
        // The package is declared before the guard and so still exists when the guard reads its
        // folder. A failed build leaves it empty, having removed its own folder.
        const auto cleanUp = qScopeGuard([this, &package] {
            if (package)
                RemoveTreeWithoutFollowingLinks(package->folder);
            busy_ = false;
            Q_EMIT busyChanged(false);
        });
        QString why;
        package = BuildSharePackage(tempDir, choice, formulaLines, &why);
        if (!package) {
            message = why;
        } else {
            // Blocks here while the event loop turns, which is when Cancel() can be called from a
            // window.
            const TransferResult reply =
                UploadSharedFormula(transfer_, package->zipPath, address, userAgent, timeouts_);
            // The person ended it, so no message follows; the guard still cleans up.
            if (reply.status == TransferStatus::Cancelled)
                return false;
            answered = reply.status == TransferStatus::Ok;
            sentWithoutReply = reply.sentWithoutReply;
            if (answered)
                message = QString::fromUtf8(reply.body);
            else if (sentWithoutReply)
                message = u"公式%1，无法确认服务器是否已收到。公式已保存在本机，"
                          u"如没有收到回音可稍后再分享一次。"_s.arg(reply.error);
            else
                message = u"分享公式失败，%1"_s.arg(reply.error);
        }
    }
    // Three outcomes: the server's answer as it came, a warning when the package left but no
    // answer arrived, and an error for the rest. The warning goes without the "出错：" prefix, since
    // the upload may have succeeded, yet the return value is false for it as for an error.
    if (answered)
        prompts_.ShowMessage(message, u"信息"_s, MessageIcon::Information);
    else if (sentWithoutReply)
        prompts_.ShowMessage(message, u"提示"_s, MessageIcon::Warning);
    else
        prompts_.ShowMessage(u"出错："_s + message, u"错误"_s, MessageIcon::Error);
    return answered;
}
