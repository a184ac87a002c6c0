/*
 * Packs formula lines, a memo, a source and attachments into a zip in a temporary folder and posts
 * it as a form upload. Share runs the steps in order: build the package, upload it, clean up, show
 * the answer. The upload blocks in a nested event loop, so the window stays alive meanwhile, and
 * busyChanged is emitted before and after the work. Failures come back as text, through the error
 * pointer while packing and in the TransferResult while uploading.
 */
#include "update/share_package.h"

#include "common/text_codec.h"
#include "update/address.h"
#include "update/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// An edit that somehow holds a line break must not split its "key=value" line.
QString OneLine(const QString& text) {
    QString line = text;
    // The pair goes first so that it becomes one space; replaced singly, "a\r\nb" would get two.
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
    // The number goes before the first dot, so a second "a.tar.gz" becomes "a (2).tar.gz". The set
    // holds lower-case names: "A.jpg" after "a.jpg" becomes "A (2).jpg".
    const QString suffix =
        info.completeSuffix().isEmpty() ? QString() : u'.' + info.completeSuffix();
    for (int n = 2; taken.contains(candidate.toLower()); ++n)
        candidate = info.baseName() + u" (%1)"_s.arg(n) + suffix;
    taken.insert(candidate.toLower());
    return candidate;
}

} // namespace

QString SharePackageFolder(const QString& tempDir) {
    return QDir(tempDir).absoluteFilePath(u"formula_share"_s) + u'/';
}

std::optional<QString> BuildSharePackage(const QString& tempDir, const ShareChoice& choice,
                                         const QStringList& formulaLines, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString folder = SharePackageFolder(tempDir);
    // Leftovers of an earlier share must go, because QFile::copy does not overwrite and would fail
    // on an attachment of the same name.
    if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
        return fail(u"无法清除文件夹“%1”"_s.arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        return fail(u"无法建立文件夹“%1”"_s.arg(QDir::toNativeSeparators(folder)));

    const QString infoName = u"信息.txt"_s;
    QStringList lines = {u"留言="_s + OneLine(choice.memo), u"出处="_s + OneLine(choice.source)};
    lines += formulaLines;
    QString why;
    if (!WriteFileAtomically(folder + infoName, ToGbk(JoinLinesCrLf(lines)), &why))
        return fail(why);
    QList<ZipInput> inputs = {{infoName, folder + infoName, {}}};

    const QString attachmentDir = u"附件"_s;
    QSet<QString> taken;
    for (const QString& path : choice.attachments) {
        const QFileInfo source(path);
        // An attachment that has vanished or is a folder is skipped without an error.
        if (!source.isFile())
            continue;
        // The set stays empty until the first usable attachment, so the folder is made once, and
        // not at all when there is nothing to put in it.
        if (taken.isEmpty() && !QDir(folder).mkdir(attachmentDir))
            return fail(u"无法建立文件夹“%1”"_s.arg(attachmentDir));
        const QString name = attachmentDir + u'/' + FreeName(source.fileName(), taken);
        if (!QFile::copy(path, folder + name))
            return fail(u"无法复制附件“%1”"_s.arg(QDir::toNativeSeparators(path)));
        inputs.append({name, folder + name, {}});
    }

    // The upper bound is exclusive, so the name runs from 1000 to 9998. The zip lies in the folder
    // it packs, but only the listed inputs go in, so it cannot contain itself.
    const QString zipPath =
        folder + QString::number(QRandomGenerator::global()->bounded(1000, 9999)) + u".zip"_s;
    if (!WriteZip(zipPath, inputs, &why))
        return fail(why);
    return zipPath;
}

TransferResult UploadSharedFormula(HttpTransfer& transfer, const QString& zipPath,
                                   const QString& address, const QString& userAgent,
                                   int timeoutMs) {
    TransferResult result;
    const QUrl url = AddressToUrl(address, &result.error);
    if (!url.isValid())
        return result;
    auto* file = new QFile(zipPath);
    if (!file->open(QIODevice::ReadOnly)) {
        result.error =
            u"无法读取“%1”：%2"_s.arg(QDir::toNativeSeparators(zipPath), file->errorString());
        // The file has no parent yet, so this path has to delete it by hand.
        delete file;
        return result;
    }
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // From here the body owns the file, and Post gives the body to the reply, which is deleted
    // before Post returns. The zip is thus closed by the time Share removes its folder, which
    // matters on Windows, where an open file cannot normally be deleted.
    file->setParent(body);
    QHttpPart part;
    const QString fileName = QFileInfo(zipPath).fileName();
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   u"form-data; name=\"file\"; filename=\"%1\""_s.arg(fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, u"application/zip"_s);
    part.setBodyDevice(file);
    body->append(part);
    return transfer.Post(url, {.userAgent = userAgent, .accept = {}, .idleTimeoutMs = timeoutMs}, body);
}

ShareModel::ShareModel(QNetworkAccessManager& network, UserPrompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), transfer_(network) {}

bool ShareModel::Share(const ShareChoice& choice, const QStringList& formulaLines,
                       const QString& tempDir, const QString& address, const QString& userAgent) {
    // Nothing was asked for, so there is neither a message nor a busy signal.
    if (!choice.share)
        return false;
    busy_ = true;
    Q_EMIT busyChanged(true);
    // The answer is shown only after the work is over, so no "working" window stays up behind it.
    QString message;
    bool answered = false;
    {
        // Runs when the inner block ends, after a success, a failure or a cancel alike. The folder
        // goes first, so listeners hear that the work is over only after the cleaning up.
        const auto cleanUp = qScopeGuard([this, &tempDir] {
            QDir(SharePackageFolder(tempDir)).removeRecursively();
            busy_ = false;
            Q_EMIT busyChanged(false);
        });
        QString why;
        const auto zipPath = BuildSharePackage(tempDir, choice, formulaLines, &why);
        if (!zipPath) {
            message = why;
        } else {
            const TransferResult reply =
                UploadSharedFormula(transfer_, *zipPath, address, userAgent);
            // The person cancelled and needs no message about it; the guard still cleans up.
            if (reply.status == TransferStatus::Cancelled)
                return false;
            // This says only that the HTTP exchange succeeded. The text of the server is shown
            // unexamined, so a refusal sent with status 200 also counts as answered.
            answered = reply.status == TransferStatus::Ok;
            message =
                answered ? QString::fromUtf8(reply.body) : u"分享公式失败，%1"_s.arg(reply.error);
        }
    }
    if (answered)
        prompts_.ShowMessage(message, u"信息"_s, MessageIcon::Information);
    else
        prompts_.ShowMessage(u"出错："_s + message, u"错误"_s, MessageIcon::Error);
    return answered;
}
