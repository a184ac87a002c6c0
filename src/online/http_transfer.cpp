/*
 * Makes an HTTP request look like a plain blocking call. Get() and Post() build the request and
 * pass the reply to Run(), which turns a local event loop until the reply has finished and then
 * sorts the outcome into a TransferResult with a text for the person. The timers, the size bound
 * and a failed write all stop a transfer the same way: they record a reason and abort the reply.
 * Cancel() gets at the running reply through reply_, so one object carries one transfer at a time.
 * The remaining functions word errors, status codes, sizes and speed.
 */
#include "online/http_transfer.h"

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
    // Empty options set nothing, so Qt's own defaults apply.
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
    // The reply reads from the body while sending. As its child the body is deleted with it at the
    // end of Run(), so the caller must not delete it.
    body->setParent(reply);
    return Run(reply, options, nullptr);
}

void HttpTransfer::Cancel() {
    // Set before the abort, so that Run() reports a cancel and not the network error the abort
    // leaves behind.
    cancelled_ = true;
    if (reply_)
        reply_->abort();
}

TransferResult HttpTransfer::Run(QNetworkReply* reply, const HttpOptions& options,
                                 QIODevice* sink) {
    reply_ = reply;
    // A cancel made before this point is forgotten; a caller that must honour one keeps its own
    // flag, as UpdateModel does.
    cancelled_ = false;
    TransferResult result;
    enum class Stop { None, Idle, Deadline, TooLarge, Write };
    Stop stop = Stop::None;
    QString writeError;
    qint64 received = 0;
    qint64 sent = 0;
    // Stays -1 when no upload progress with a known total was reported, as in a download.
    qint64 toSend = -1;

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(options.idleTimeoutMs);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(options.deadlineMs);
    QElapsedTimer clock;
    clock.start();
    auto stopWith = [&](Stop why) {
        // The first reason wins, since aborting can set off further signals that must not replace
        // the real cause.
        if (stop == Stop::None)
            stop = why;
        reply->abort();
    };
    auto progress = [&](qint64 done, qint64 total) {
        // Every progress report, up or down, starts the idle time anew, so a slow but steady
        // transfer is limited by the deadline alone.
        idle.start();
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        // The rate is the average since the start: 3000000 bytes after 2 seconds give 1500000. In
        // the first millisecond the elapsed time may be 0, hence the guard.
        Q_EMIT Progress(done, total, seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
    };
    // A negative maxBytes means no limit.
    const bool bounded = options.maxBytes >= 0;
    connect(&idle, &QTimer::timeout, reply, [&] { stopWith(Stop::Idle); });
    connect(&deadline, &QTimer::timeout, reply, [&] { stopWith(Stop::Deadline); });
    // A declared length above the bound ends the transfer before its body is read. The count in
    // readyRead is still needed, as a server may declare no length.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (bounded && length.isValid() && length.toLongLong() > options.maxBytes)
            stopWith(Stop::TooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Data that arrives after a stop was decided is left in the reply and not added to the
        // result.
        if (stop != Stop::None)
            return;
        // Never more than the bound is taken out of the reply, whatever the server sends.
        const qint64 room = bounded ? options.maxBytes - received : reply->bytesAvailable();
        // With a bound of 1000 and 900 bytes received, an arrival of 300 gives 100 here and leaves
        // 200 behind, which the test at the end of this handler reports as too large. Exactly 1000
        // bytes pass.
        const QByteArray chunk = reply->read(std::min(reply->bytesAvailable(), room));
        received += chunk.size();
        if (!sink) {
            result.body += chunk;
        } else if (sink->write(chunk) != chunk.size()) {
            writeError = sink->errorString();
            stopWith(Stop::Write);
            return;
        }
        if (reply->bytesAvailable() > 0)
            stopWith(Stop::TooLarge);
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 done, qint64 total) {
        // An abort reports 0 of 0 at the end, which must not hide what was sent.
        if (total > 0) {
            sent = done;
            toSend = total;
        }
        progress(done, total);
    });
    // An aborted reply also emits finished(), so every way of stopping leaves the loop through
    // this connection.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // A deadline of 0 or less means none; the idle limit has no such switch.
    if (options.deadlineMs > 0)
        deadline.start();
    // A reply that has already finished will not emit finished() again, and the loop would never
    // end.
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    deadline.stop();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // True only if the last reported upload count reached its total and no status line came back.
    // A status would prove that the server answered.
    const bool sentWhole = toSend > 0 && sent == toSend && !statusAttribute.isValid();
    // The order of these cases matters: an abort leaves an error in the reply too, so the cancel
    // and the recorded reasons are asked before reply->error().
    if (cancelled_) {
        result.status = TransferStatus::Cancelled;
    } else if ((stop == Stop::Idle || stop == Stop::Deadline) && sentWhole) {
        // An upload that left whole may have been taken in by a slow server: say so, not more.
        result.sentWithoutReply = true;
        const int waitedMs = stop == Stop::Idle ? options.idleTimeoutMs : options.deadlineMs;
        result.error = u"已全部发出（%1），但服务器 %2 秒内没有答复"_s.arg(ByteSizeText(toSend))
                           .arg(waitedMs / 1000.0);
    } else if (stop == Stop::Idle) {
        result.error = u"连接超时（%1 秒内没有收到数据）"_s.arg(options.idleTimeoutMs / 1000.0);
    } else if (stop == Stop::Deadline) {
        result.error = u"%1 秒内没有完成，已停止"_s.arg(options.deadlineMs / 1000.0);
    } else if (stop == Stop::TooLarge) {
        result.error =
            u"服务器发来的内容超过 %1 的上限，已停止接收"_s.arg(ByteSizeText(options.maxBytes));
    } else if (stop == Stop::Write) {
        result.error = u"无法写入下载的文件：%1"_s.arg(writeError);
    } else if (reply->error() != QNetworkReply::NoError && (status < 300 || status >= 600)) {
        // Qt reports an error for 4xx and 5xx answers as well; those are left to HttpStatusText(),
        // which can name the code. A connection that never got an answer has status 0 and is
        // worded here, as is one that broke off after a 200.
        result.error = NetworkErrorText(reply->error(), reply->url().host());
    } else if (status < 200 || status >= 300) {
        result.error = HttpStatusText(status);
    } else if (length.isValid() && length.toLongLong() != received) {
        // Reached without any network error: 900 bytes where 1000 were declared still count as a
        // failure. Without a declared length this cannot be checked.
        result.error =
            u"下载不完整：收到 %1 字节，应为 %2 字节"_s.arg(received).arg(length.toLongLong());
    } else {
        result.status = TransferStatus::Ok;
    }
    // A caller never sees a partial body. What was already written to a sink stays there, and the
    // caller has to discard it.
    if (result.status != TransferStatus::Ok)
        result.body.clear();
    // Late signals must not reach the lambdas above, whose captures end here.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    // At once, not later: it owns an uploaded file that the caller may want to delete next.
    delete reply;
    // Cancel() tests reply_ before aborting, so it must not keep the deleted reply.
    reply_.clear();
    return result;
}

QString NetworkErrorText(QNetworkReply::NetworkError error, const QString& host) {
    using E = QNetworkReply::NetworkError;
    // The phrase is put into the messages below, so that they read properly with or without a host
    // name.
    const QString server = host.isEmpty() ? u"服务器"_s : u"服务器 %1"_s.arg(host);
    switch (error) {
    case E::NoError:
        return QString();
    case E::HostNotFoundError:
        return u"找不到%1（请检查网址和网络连接）"_s.arg(server);
    case E::ConnectionRefusedError:
        return u"%1拒绝连接"_s.arg(server);
    case E::RemoteHostClosedError:
        return u"%1中途断开了连接"_s.arg(server);
    case E::TimeoutError:
        return u"连接%1超时"_s.arg(server);
    case E::OperationCanceledError:
        return u"连接被中止"_s;
    case E::SslHandshakeFailedError:
        return u"无法与%1建立安全连接（证书或加密协商失败）"_s.arg(server);
    case E::TemporaryNetworkFailureError:
        return u"网络暂时中断"_s;
    case E::NetworkSessionFailedError:
        return u"网络不可用，请检查网络连接"_s;
    case E::BackgroundRequestNotAllowedError:
        return u"系统不允许在后台访问网络"_s;
    case E::TooManyRedirectsError:
        return u"%1转向其他地址的次数过多"_s.arg(server);
    case E::InsecureRedirectError:
        return u"%1要求从加密的安全连接转到不加密的地址，已拒绝"_s.arg(server);
    case E::ProxyConnectionRefusedError:
        return u"代理服务器拒绝连接"_s;
    case E::ProxyConnectionClosedError:
        return u"代理服务器中途断开了连接"_s;
    case E::ProxyNotFoundError:
        return u"找不到代理服务器"_s;
    case E::ProxyTimeoutError:
        return u"连接代理服务器超时"_s;
    case E::ProxyAuthenticationRequiredError:
        return u"代理服务器要求身份验证"_s;
    case E::UnknownProxyError:
        return u"代理服务器出错"_s;
    case E::ContentAccessDenied:
        return u"%1拒绝访问"_s.arg(server);
    case E::ContentOperationNotPermittedError:
        return u"%1不允许此操作"_s.arg(server);
    case E::ContentNotFoundError:
        return u"%1上没有这个网址"_s.arg(server);
    case E::AuthenticationRequiredError:
        return u"%1要求身份验证"_s.arg(server);
    case E::ContentReSendError:
        return u"请求需要重新发送，但未能重发"_s;
    case E::ContentConflictError:
        return u"请求与%1上的内容冲突"_s.arg(server);
    case E::ContentGoneError:
        return u"%1上的这个网址已不再提供"_s.arg(server);
    case E::UnknownContentError:
        return u"%1拒绝了请求"_s.arg(server);
    case E::ProtocolUnknownError:
        return u"不支持这个网址的协议"_s;
    case E::ProtocolInvalidOperationError:
        return u"这个网址的协议不支持此操作"_s;
    case E::ProtocolFailure:
        return u"与%1通信出错（回复不合协议）"_s.arg(server);
    case E::InternalServerError:
        return u"%1内部出错"_s.arg(server);
    case E::OperationNotImplementedError:
        return u"%1不支持此操作"_s.arg(server);
    case E::ServiceUnavailableError:
        return u"%1暂时不可用"_s.arg(server);
    case E::UnknownServerError:
        return u"%1出错"_s.arg(server);
    case E::UnknownNetworkError:
        break;
    }
    // Reached by UnknownNetworkError and by codes the switch does not list; the number at least
    // lets the person report it.
    return u"网络错误（代码 %1）"_s.arg(int(error));
}

QString HttpStatusText(int status) {
    static const std::pair<int, const char16_t*> kKnown[] = {
        {400, u"请求有误"},
        {401, u"需要身份验证"},
        {403, u"拒绝访问"},
        {404, u"找不到这个网址"},
        {405, u"不接受这种请求"},
        {408, u"等待请求超时"},
        {410, u"这个网址已不再提供"},
        {413, u"发送的内容太大"},
        {429, u"请求过于频繁"},
        {500, u"服务器内部错误"},
        {501, u"服务器不支持这种请求"},
        {502, u"网关出错"},
        {503, u"服务暂时不可用"},
        {504, u"网关超时"},
    };
    QString meaning;
    for (const auto& [code, text] : kKnown)
        if (code == status)
            meaning = QString::fromUtf16(text);
    // Codes outside the table are described by their class: 520 as a server error, 418 as a
    // refused request, 304 as an unfinished redirect. Anything lower is an unexpected reply.
    if (meaning.isEmpty())
        meaning = status >= 500   ? u"服务器出错"_s
                  : status >= 400 ? u"请求被拒绝"_s
                  : status >= 300 ? u"转向其他地址未完成"_s
                                  : u"不是预期的回复"_s;
    return u"服务器回复 HTTP %1（%2）"_s.arg(status).arg(meaning);
}

// Units are steps of 1024 with one decimal: 1536 gives "1.5 KB", and 1023 is still shown in bytes.
QString ByteSizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024)
        return u"%1 MB"_s.arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    if (bytes >= 1024)
        return u"%1 KB"_s.arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
    return u"%1 B"_s.arg(bytes);
}

QString TransferText(qint64 done, qint64 total, double bytesPerSecond) {
    // An unknown total leaves only the amount done. With 512 of 2048 bytes at 1024 bytes per
    // second the text is "512 B / 2.0 KB，1.0 KB/s".
    const QString amount =
        total > 0 ? ByteSizeText(done) + u" / "_s + ByteSizeText(total) : ByteSizeText(done);
    return amount + u"，"_s + ByteSizeText(static_cast<qint64>(bytesPerSecond)) + u"/s"_s;
}
