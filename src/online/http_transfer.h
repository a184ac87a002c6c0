#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;

struct HttpOptions {
    // Each field has an initializer, so a designated initializer may leave any of them out.
    QString userAgent;
    QByteArray accept{};
    // A transfer during which nothing arrives or leaves for this long fails; it covers the
    // connection, the wait for the reply and a stalled download alike.
    int idleTimeoutMs = 30000;
    // However steadily the data trickles, the whole transfer ends after this long.
    int deadlineMs = 120000;
    // The most the reply's body may hold: a reply that announces more is refused before its body,
    // and one that brings more is cut off at the bound. Negative: no bound.
    qint64 maxBytes = -1;
    int maxRedirects = 5;
};

enum class TransferStatus { Ok, Failed, Cancelled };

struct TransferResult {
    TransferStatus status = TransferStatus::Failed;
    QString error;   // for the person, when Failed
    QByteArray body; // when no sink was given
    // The request's body left whole but no reply came in time: the server may well have got it.
    bool sentWithoutReply = false;
};

// One HTTP request at a time. The calls block the caller but keep the event loop turning, so a
// window stays responsive and Cancel() can be called from it while the transfer runs. A transfer
// succeeds only with a 2xx status after the redirects and with every byte the server announced.
class HttpTransfer : public QObject {
    Q_OBJECT
public:
    explicit HttpTransfer(QNetworkAccessManager& network, QObject* parent = nullptr);

    // The body goes into sink when one is given (written as it arrives), else into the result.
    TransferResult Get(const QUrl& url, const HttpOptions& options, QIODevice* sink = nullptr);
    TransferResult Post(const QUrl& url, const HttpOptions& options, QHttpMultiPart* body);

    void Cancel();
    bool IsRunning() const { return !reply_.isNull(); }

Q_SIGNALS:
    // Bytes so far, of total (-1 while unknown), and the mean rate since the start.
    void Progress(qint64 done, qint64 total, double bytesPerSecond);

private:
    TransferResult Run(QNetworkReply* reply, const HttpOptions& options, QIODevice* sink);
    QNetworkRequest MakeRequest(const QUrl& url, const HttpOptions& options) const;

    QNetworkAccessManager& network_;
    QPointer<QNetworkReply> reply_;
    bool cancelled_ = false;
};

// What went wrong on the way to a server, in Chinese, for a TransferResult's error: every
// failure of the network layer (host the server's name, where one helps) and every HTTP status
// that is no success. The network layer's own texts are English and are never shown.
QString NetworkErrorText(QNetworkReply::NetworkError error, const QString& host);
QString HttpStatusText(int status);

// "1.5 MB / 3.2 MB，120.0 KB/s" for a progress line.
QString TransferText(qint64 done, qint64 total, double bytesPerSecond);

// "512 B", "64.0 KB", "1.5 MB".
QString ByteSizeText(qint64 bytes);
