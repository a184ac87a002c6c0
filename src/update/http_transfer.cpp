/*
 * Runs an HTTP request to its end and returns the outcome as if the call were synchronous. Get and
 * Post build the request and give the reply to Run, which spins a nested event loop until the
 * reply finishes, gathers the bytes in memory or writes them to a sink, and then judges the
 * result. Other slots can run during that loop, which is how Cancel gets its turn. reply_ and
 * cancelled_ describe the running transfer, so one object carries one transfer at a time.
 */
#include "update/http_transfer.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

HttpTransfer::HttpTransfer(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), network_(network) {}

QNetworkRequest HttpTransfer::MakeRequest(const QUrl& url, const HttpOptions& options) const {
    QNetworkRequest request(url);
    if (!options.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    if (!options.accept.isEmpty())
        request.setRawHeader("Accept", options.accept);
    // Never from https down to http: the list and the archive must not be swapped on the way.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(options.maxRedirects);
    return request;
}

TransferResult HttpTransfer::Get(const QUrl& url, const HttpOptions& options, QIODevice* sink) {
    return Run(network_.get(MakeRequest(url, options)), options, sink);
}

TransferResult HttpTransfer::Post(const QUrl& url, const HttpOptions& options,
                                  QHttpMultiPart* body) {
    QNetworkReply* reply = network_.post(MakeRequest(url, options), body);
    // The network manager does not take ownership of the multipart, and it must live until sending
    // is over; as a child of the reply it goes when Run deletes that.
    body->setParent(reply);
    return Run(reply, options, nullptr);
}

void HttpTransfer::Cancel() {
    // The flag lets Run tell this abort from a network error. Aborting makes the reply finish,
    // which ends the nested loop; with no transfer running only the flag is set, and the next Run
    // resets it.
    cancelled_ = true;
    if (reply_)
        reply_->abort();
}

TransferResult HttpTransfer::Run(QNetworkReply* reply, const HttpOptions& options,
                                 QIODevice* sink) {
    reply_ = reply;
    cancelled_ = false;
    TransferResult result;
    bool timedOut = false;
    QString writeError;
    qint64 received = 0;

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(options.idleTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    auto progress = [&](qint64 done, qint64 total) {
        // Progress in either direction restarts the countdown, so the limit applies to silence and
        // not to the whole duration.
        idle.start();
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        // The speed is the average since the start: 2 MB after 4 s gives 524288 bytes per second.
        // Within the first millisecond it is reported as 0.
        Q_EMIT Progress(done, total, seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
    };
    connect(&idle, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (!sink) {
            result.body += chunk;
        } else if (sink->write(chunk) != chunk.size()) {
            // A short write, as on a full disk, ends the transfer; the reason is kept because the
            // reply itself would report only a cancelled operation.
            writeError = sink->errorString();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    connect(reply, &QNetworkReply::uploadProgress, reply, progress);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // A reply that has already finished would never quit the loop, and exec() would wait for good.
    if (!reply->isFinished())
        loop.exec();
    idle.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The order matters: a cancel, a timeout and a failed write all abort the reply and leave it
    // with the same error, so they are tested before reply->error().
    if (cancelled_) {
        result.status = TransferStatus::Cancelled;
    } else if (timedOut) {
        result.error = u"连接超时（%1 秒内没有收到数据）"_s.arg(options.idleTimeoutMs / 1000.0);
    } else if (!writeError.isEmpty()) {
        // Qt also reports an error for a status such as 404, which the next branch words better.
        // This one takes failures without a response, where the status is 0, and connections that
        // break after a 200.
        result.error = u"无法写入下载的文件：%1"_s.arg(writeError);
    } else if (reply->error() != QNetworkReply::NoError && (status < 300 || status >= 600)) {
        result.error = u"网络错误：%1"_s.arg(reply->errorString());
    } else if (status < 200 || status >= 300) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.error = u"服务器回复 HTTP %1 %2"_s.arg(status).arg(reason).trimmed();
    } else if (length.isValid() && length.toLongLong() != received) {
        result.error =
            u"下载不完整：收到 %1 字节，应为 %2 字节"_s.arg(received).arg(length.toLongLong());
    } else {
        result.status = TransferStatus::Ok;
    }
    // A partial body is not handed out, but bytes already written to a sink stay there for the
    // caller to deal with.
    if (result.status != TransferStatus::Ok)
        result.body.clear();
    // Late signals must not reach the lambdas above, whose captures end here.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    // At once, not later: it owns an uploaded file that the caller may want to delete next.
    delete reply;
    reply_.clear();
    return result;
}

QString TransferText(qint64 done, qint64 total, double bytesPerSecond) {
    auto size = [](double bytes) {
        if (bytes >= 1024.0 * 1024.0)
            return u"%1 MB"_s.arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
        if (bytes >= 1024.0)
            return u"%1 KB"_s.arg(bytes / 1024.0, 0, 'f', 1);
        return u"%1 B"_s.arg(static_cast<qint64>(bytes));
    };
    // 1572864 of 4194304 bytes at 524288 per second reads "1.5 MB / 4.0 MB，512.0 KB/s". Qt gives
    // -1 for an unknown total, and then only the amount so far is shown.
    const QString amount =
        total > 0 ? size(static_cast<double>(done)) + u" / "_s + size(static_cast<double>(total))
                  : size(static_cast<double>(done));
    return amount + u"，"_s + size(bytesPerSecond) + u"/s"_s;
}
