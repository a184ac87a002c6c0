/*
 * Collects the bytes of each connection until a whole request is there, records it in requests and
 * passes it to handler, whose reply is written at once, in timed pieces or not at all. Bytes may
 * arrive in any portions, so the unfinished ones are kept per socket between signals. Faults are
 * described in the reply: a wrong length, a slow body or silence.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for the tests, in the test's own thread: the client's
// blocking calls turn the event loop, which serves the requests. One request per connection.
struct HttpRequestSeen {
    QByteArray method;
    QByteArray target;                    // the request line's path and query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body{};
};

struct HttpReply {
    // Each field has an initializer, so a designated initializer may leave any of them out.
    int status = 200;
    QByteArray reason = "OK";
    QList<std::pair<QByteArray, QByteArray>> headers{};
    QByteArray body{};
    qint64 announcedLength = -1; // Content-Length sent; -1: the body's size
    bool silent = false;         // never answer (a server that hangs)
    int chunkBytes = 0;          // >0: send the body in pieces of this size ...
    int chunkDelayMs = 0;        // ... this far apart
};

class TestHttpServer : public QObject {
public:
    // Must be set before the first request arrives, since calling an empty std::function throws.
    std::function<HttpReply(const HttpRequestSeen&)> handler;
    QList<HttpRequestSeen> requests;

    TestHttpServer() {
        // No port is given, so the system picks a free one and tests can run side by side.
        // Addresses have to come from Url for that reason.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { OnRead(socket); });
            }
        });
    }

    // The path must begin with a slash and is put in as it is, without encoding.
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    void OnRead(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        // A large upload takes many signals. For headers ending at 100 and a Content-Length of 50,
        // nothing is answered until 100 + 4 + 50 = 154 bytes are there.
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HttpRequestSeen request;
        // Splitting at LF leaves a CR at the end of each line, which trimmed() takes off.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without the header the length is 0, so a GET is complete as soon as its headers are.
        const qint64 length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // The reference buffer points into this map and is dead from here on, so the body was
        // copied out above.
        buffers_.remove(socket);
        // Recorded before the handler is asked, so requests that are never answered are counted
        // too.
        requests.append(request);
        Respond(socket, handler(request));
    }

    void Respond(QTcpSocket* socket, const HttpReply& reply) {
        if (reply.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason +
                          "\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength
                                                                        : reply.body.size()) +
                          "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n");
        if (reply.chunkBytes <= 0) {
            socket->write(reply.body);
            // Closes only after the pending bytes have been written, so the body is not lost.
            socket->disconnectFromHost();
            return;
        }
        auto* timer = new QTimer(socket);
        QPointer<QTcpSocket> guard(socket);
        // The slot is a const lambda holding copies, so the position lives behind a pointer it can
        // write through. The reply is copied too, because the reference ends when Respond returns
        // while the timer runs on.
        auto offset = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [=] {
            // The client may have hung up in the meantime, for example after cancelling or
            // reaching its size limit.
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            guard->write(reply.body.mid(*offset, reply.chunkBytes));
            *offset += reply.chunkBytes;
            if (*offset >= reply.body.size()) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        timer->start(reply.chunkDelayMs);
    }

    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};
