/*
 * Answers HTTP requests on the loopback interface with canned responses, including deliberately
 * broken or slow ones. Serve fills a table from path to Response, and Accept takes connections up
 * to a budget and hands each one's incoming bytes to Answer. Answer records the request, looks up
 * its path and writes the reply in the way the response's kind asks for. Kinds that go on sending
 * are driven by a timer or by the socket's bytesWritten signal, so everything needs a running
 * event loop. Listen must succeed before BaseUrl gives a usable address.
 */
#include "update/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace updatetest {

namespace {

// A request head larger than this is refused (the connection closes).
constexpr qsizetype kMaxHeadBytes = 8192;
// How far a generated body runs ahead of what the line has taken.
constexpr qint64 kGeneratedAhead = 1024 * 1024;

std::string ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// The value of a header line "Name: value" of the head, or empty.
std::string HeaderValue(const QByteArray& head, const QByteArray& name) {
    // Lines are split at LF, and trimming drops the CR left at their end. Cutting at the first
    // colon keeps later colons in the value; the first matching line wins.
    for (const QByteArray& line : head.split('\n')) {
        int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
            return line.mid(colon + 1).trimmed().toStdString();
        }
    }
    return {};
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(int maxRequests, int lifetimeMs)
    : requestsLeft_(maxRequests), lifetimeMs_(lifetimeMs) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
}

bool LoopbackHttpServer::Listen() {
    // Port 0 lets the system pick a free port, which BaseUrl then reads back.
    if (!server_.listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    QTimer::singleShot(lifetimeMs_, this, [this] { Stop(); });
    return true;
}

std::string LoopbackHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/";
}

void LoopbackHttpServer::Serve(const std::string& path, Response response) {
    // A second call for the same path replaces the response, so a test can reuse one path for
    // several cases.
    routes_[path] = std::move(response);
}

void LoopbackHttpServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The budget counts connections, not requests. Those still pending once it is spent are
        // dropped without being recorded.
        if (requestsLeft_ <= 0) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        --requestsLeft_;
        sockets_.push_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
    }
    if (requestsLeft_ <= 0) {
        server_.close();
    }
}

void LoopbackHttpServer::Answer(QTcpSocket* socket) {
    // Peeking leaves a partial head in the socket, so the next readyRead sees it again from its
    // start. The one extra byte lets the size check below tell a head over the limit from one
    // exactly at it.
    QByteArray received = socket->peek(kMaxHeadBytes + 1);
    // A TLS client's hello (a handshake record) gets a plain HTTP answer, as a
    // plain server gives it: the client's handshake fails.
    if (received.startsWith('\x16')) {
        requests.push_back({"TLS", "", ""});
        socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    int end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        if (received.size() > kMaxHeadBytes) {
            socket->abort();
        }
        return;
    }
    QByteArray head = socket->read(end + 4);
    // One request is answered per connection; bytes after its head must not start a second answer.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    SeenRequest seen;
    seen.method = requestLine.value(0).toStdString();
    seen.path = requestLine.value(1).toStdString();
    seen.userAgent = HeaderValue(head, "User-Agent");
    requests.push_back(seen);

    auto route = routes_.find(seen.path);
    Response response =
        route != routes_.end() ? route->second : Response{404, "<html>Not Found</html>"};
    // The connection stays open without a byte, so it is up to the client to give up.
    if (response.kind == Response::Kind::Silent) {
        return;
    }
    // The body is the entire response, status line included; the status field is not used.
    if (response.kind == Response::Kind::Raw) {
        socket->write(response.body.data(), static_cast<qint64>(response.body.size()));
        socket->disconnectFromHost();
        return;
    }
    if (response.kind == Response::Kind::EndlessHead) {
        socket->write("HTTP/1.1 200 OK\r\n");
        KeepSending(socket, response);
        return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " +
                        ReasonOf(response.status) +
                        "\r\nContent-Type: application/octet-stream\r\n";
    const bool generated = response.kind == Response::Kind::Generated;
    // The announced length is that of the full body even if less is sent. With a body of 5000 and
    // sendBytes 1000, CloseEarly announces 5000 and closes after 1000.
    if (response.contentLength) {
        const size_t length = generated ? response.sendBytes : response.body.size();
        reply += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    reply += "Connection: close\r\n\r\n";
    if (response.kind == Response::Kind::Whole) {
        reply += response.body;
    } else if (response.kind != Response::Kind::Trickle && !generated) {
        reply += response.body.substr(0, response.sendBytes);
    }
    socket->write(reply.data(), static_cast<qint64>(reply.size()));
    if (response.kind == Response::Kind::Trickle) {
        KeepSending(socket, response);
    } else if (generated) {
        // Stall matches no branch here: its connection stays open after the partial body.
        SendGenerated(socket, response.sendBytes);
    } else if (response.kind != Response::Kind::Stall) {
        socket->disconnectFromHost();
    }
}

void LoopbackHttpServer::KeepSending(QTcpSocket* socket, const Response& response) {
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<size_t>(0);
    // The response is captured by copy because the caller's object is gone when the timer fires.
    // The counter is shared through a pointer, as a non-mutable lambda can't change its own copy.
    connect(timer, &QTimer::timeout, socket, [socket, response, sent] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            return;
        }
        if (response.kind == Response::Kind::EndlessHead) {
            // Many lines per tick, as fast as a server can make them.
            QByteArray lines;
            for (int i = 0; i < 200; ++i) {
                lines += "X-Padding-" + QByteArray::number(static_cast<qulonglong>((*sent)++)) +
                         ": " + QByteArray(40, 'x') + "\r\n";
            }
            socket->write(lines);
        } else if (*sent < response.body.size()) {
            // One byte per tick; after the last one the connection stays open.
            socket->write(response.body.data() + (*sent)++, 1);
        }
    });
    timer->start(response.tickMs);
}

void LoopbackHttpServer::SendGenerated(QTcpSocket* socket, uint64_t size) {
    // The pattern repeats every 251 bytes, so a piece of a multiple of that
    // length continues it seamlessly.
    static const QByteArray piece = [] {
        QByteArray bytes(251 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = GeneratedByte(static_cast<uint64_t>(i));
        }
        return bytes;
    }();
    // The connected copy of fill and the direct call below must count down the same remainder.
    auto left = std::make_shared<uint64_t>(size);
    auto fill = [socket, left] {
        if (*left == 0) {
            return;
        }
        // Queues pieces of 257024 bytes until 1 MiB is waiting, so a huge body never sits in
        // memory whole. Only the last piece can be shorter, which keeps the pattern aligned.
        while (*left > 0 && socket->bytesToWrite() < kGeneratedAhead) {
            const auto count =
                static_cast<qint64>(std::min<uint64_t>(*left, static_cast<uint64_t>(piece.size())));
            socket->write(piece.constData(), count);
            *left -= static_cast<uint64_t>(count);
        }
        if (*left == 0) {
            // Closes once the rest has gone out.
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, fill);
    fill();
}

void LoopbackHttpServer::Stop() {
    // Closing the listener first keeps new connections out. Clearing the list at the end makes a
    // repeated call harmless, as when the lifetime timer ran before the destructor.
    server_.close();
    for (QTcpSocket* socket : sockets_) {
        socket->abort();
        socket->deleteLater();
    }
    sockets_.clear();
}

}  // namespace updatetest
