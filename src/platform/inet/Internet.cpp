#include "platform/inet/Internet.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "platform/ui/QtText.h"

namespace platform {

namespace {

// What the socket takes from the connection ahead of the parser; it pauses
// beyond it until the parser has taken its bytes.
constexpr qint64 kReadBufferSize = 1024 * 1024;
// The response head: a real server sends a dozen lines of a few hundred
// bytes. A head beyond these is refused, however fast it comes.
constexpr int kMaxHeadLines = 100;
constexpr qsizetype kMaxHeadBytes = 32 * 1024;
// Interim responses (100 Continue) before the real one.
constexpr int kMaxInterimHeads = 4;
// A chunk's size line and the trailer lines after the last chunk.
constexpr qsizetype kMaxChunkLineBytes = 1024;
constexpr int kMaxRedirects = 5;

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsHttpScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool IsHttps(const QUrl& url) {
    return url.scheme().toLower() == QLatin1String("https");
}

// Takes one line (without its end, "\r\n" or "\n") from the front of bytes;
// false when no whole line is there yet.
bool TakeLine(QByteArray& bytes, QByteArray& line) {
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0) {
        return false;
    }
    line = bytes.left(end);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    bytes.remove(0, end + 1);
    return true;
}

// The request of url, written before the connection is up; the socket sends
// it once connected (after the handshake for HTTPS).
QByteArray RequestOf(const QUrl& url, const std::string& agent) {
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) {
        target = "/";
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    if (url.port() >= 0) {
        host += ':' + QByteArray::number(url.port());
    }
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: " + QByteArray::fromStdString(agent) +
           "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
}

// One response as it comes from the connection: the head line by line within
// its limits, then the body (by its length, in chunks, or up to the end of
// the connection). What is parsed of the body collects in body until taken.
struct Response {
    enum class Phase { Head, Body, Done, Failed };
    Phase phase = Phase::Head;

    // The head.
    int status = 0;
    std::optional<uint64_t> contentLength;
    bool chunked = false;
    QByteArray location;
    int headLines = 0;
    qsizetype headBytes = 0;
    int interimHeads = 0;
    bool statusLineSeen = false;

    // The body.
    enum class Chunk { Size, Data, DataEnd, Trailer };
    Chunk chunk = Chunk::Size;
    uint64_t chunkLeft = 0;
    int trailerLines = 0;
    uint64_t bodyLeft = 0;  // with a length
    QByteArray raw;         // received, not yet parsed
    QByteArray body;        // parsed, not yet taken

    void Fail() { phase = Phase::Failed; }

    void Parse(QByteArray bytes) {
        if (raw.isEmpty()) {
            raw = std::move(bytes);
        } else {
            raw += bytes;
        }
        if (phase == Phase::Head) {
            ParseHead();
        }
        if (phase == Phase::Body) {
            ParseBody();
        }
    }

    // The connection is over: a body without length and without chunks ends
    // here; anything else has broken off.
    void ConnectionOver() {
        if (phase == Phase::Head || phase == Phase::Body) {
            const bool untilClose = phase == Phase::Body && !chunked && !contentLength;
            phase = untilClose && raw.isEmpty() ? Phase::Done : Phase::Failed;
        }
    }

    void ParseHead() {
        QByteArray line;
        while (phase == Phase::Head && TakeLine(raw, line)) {
            headBytes += line.size() + 1;
            if (++headLines > kMaxHeadLines || headBytes > kMaxHeadBytes) {
                return Fail();
            }
            if (!statusLineSeen) {
                // "HTTP/1.1 200 OK"
                const QList<QByteArray> parts = line.split(' ');
                bool ok = false;
                status =
                    parts.size() >= 2 && parts[0].startsWith("HTTP/") ? parts[1].toInt(&ok) : 0;
                if (!ok || status < 100 || status > 999) {
                    return Fail();
                }
                statusLineSeen = true;
                continue;
            }
            if (line.isEmpty()) {
                EndOfHead();
                continue;
            }
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                return Fail();
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qulonglong length = value.toULongLong(&ok);
                if (!ok || (contentLength && *contentLength != length)) {
                    return Fail();
                }
                contentLength = length;
            } else if (name == "transfer-encoding") {
                chunked = value.toLower().contains("chunked");
            } else if (name == "location") {
                location = value;
            }
        }
        // Nothing beyond the limits waits to be parsed either.
        if (phase == Phase::Head && (raw.size() > kMaxHeadBytes - headBytes)) {
            Fail();
        }
    }

    void EndOfHead() {
        if (status < 200) {
            // An interim answer; the real head follows.
            if (++interimHeads > kMaxInterimHeads) {
                return Fail();
            }
            statusLineSeen = false;
            contentLength.reset();
            chunked = false;
            location.clear();
            return;
        }
        phase = Phase::Body;
        if (chunked) {
            contentLength.reset();
        } else if (contentLength) {
            bodyLeft = *contentLength;
        }
        if (status == 204 || status == 304 || (contentLength && *contentLength == 0)) {
            phase = Phase::Done;
        }
    }

    // Moves count bytes from the front of raw to the body.
    void TakeBody(qsizetype count) {
        if (count == raw.size() && body.isEmpty()) {
            body = std::exchange(raw, {});
            return;
        }
        body.append(QByteArrayView(raw).first(count));
        raw.remove(0, count);
    }

    void ParseBody() {
        if (!chunked) {
            if (contentLength) {
                const auto take = static_cast<qsizetype>(
                    std::min<uint64_t>(bodyLeft, static_cast<uint64_t>(raw.size())));
                TakeBody(take);
                bodyLeft -= static_cast<uint64_t>(take);
                if (bodyLeft == 0) {
                    phase = Phase::Done;
                }
            } else {
                TakeBody(raw.size());
            }
            return;
        }
        QByteArray line;
        while (phase == Phase::Body) {
            if (chunk == Chunk::Data) {
                const auto take = static_cast<qsizetype>(
                    std::min<uint64_t>(chunkLeft, static_cast<uint64_t>(raw.size())));
                if (take == 0) {
                    return;
                }
                TakeBody(take);
                chunkLeft -= static_cast<uint64_t>(take);
                if (chunkLeft == 0) {
                    chunk = Chunk::DataEnd;
                }
                continue;
            }
            if (!TakeLine(raw, line)) {
                if (raw.size() > kMaxChunkLineBytes) {
                    Fail();
                }
                return;
            }
            if (line.size() > kMaxChunkLineBytes) {
                return Fail();
            }
            if (chunk == Chunk::DataEnd) {
                if (!line.isEmpty()) {
                    return Fail();
                }
                chunk = Chunk::Size;
            } else if (chunk == Chunk::Size) {
                bool ok = false;
                chunkLeft = line.split(';').value(0).trimmed().toULongLong(&ok, 16);
                if (!ok) {
                    return Fail();
                }
                chunk = chunkLeft == 0 ? Chunk::Trailer : Chunk::Data;
            } else if (line.isEmpty()) {
                phase = Phase::Done;
            } else if (++trailerLines > kMaxHeadLines) {
                return Fail();
            }
        }
    }
};

}  // namespace

// The transfer: the connection of the current hop, its response, and the
// deadline of the next step (the head, then each stepBytes of the body).
struct HttpTransfer::Impl {
    HttpTransfer* owner = nullptr;
    std::string agent;
    int timeoutMs = kDefaultTimeoutMs;
    size_t stepBytes = 1;

    bool running = false;
    QUrl address;
    int hops = 0;
    QTcpSocket* socket = nullptr;  // a child of the owner
    Response response;
    QTimer deadline;
    uint64_t bodyCount = 0;
    uint64_t nextStep = 0;

    // Ends the connection at once (no goodbye to a server that may not
    // answer). The socket goes once control is back in the event loop: this
    // may run inside its own signal.
    void DropSocket() {
        if (socket == nullptr) {
            return;
        }
        socket->disconnect(owner);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }

    void Finish(bool complete) {
        if (!running) {
            return;
        }
        running = false;
        deadline.stop();
        DropSocket();
        emit owner->finished(complete);
    }

    // A direct connection: neither the system's nor the environment's proxy.
    void Connect(const QUrl& url) {
        DropSocket();
        response = Response();
        address = url;
        if (IsHttps(url)) {
            auto* secure = new QSslSocket(owner);
            secure->setProxy(QNetworkProxy::NoProxy);
            secure->connectToHostEncrypted(url.host(), Port(url));
            socket = secure;
        } else {
            socket = new QTcpSocket(owner);
            socket->setProxy(QNetworkProxy::NoProxy);
            socket->connectToHost(url.host(), Port(url));
        }
        socket->setReadBufferSize(kReadBufferSize);
        QObject::connect(socket, &QTcpSocket::readyRead, owner, [this] { OnSocket(); });
        QObject::connect(socket, &QTcpSocket::disconnected, owner, [this] { OnSocket(); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, owner,
                         [this](QAbstractSocket::SocketError error) { OnError(error); });
        deadline.start(timeoutMs);
        const QByteArray request = RequestOf(url, agent);
        if (socket->write(request) != request.size()) {
            FailLater();
        }
    }

    static quint16 Port(const QUrl& url) {
        return static_cast<quint16>(url.port(IsHttps(url) ? 443 : 80));
    }

    // Reported from the event loop: the caller of start() sees no signal
    // inside the call.
    void FailLater() {
        QMetaObject::invokeMethod(
            owner, [this] { Finish(false); }, Qt::QueuedConnection);
    }

    // A refused connection, a failed handshake and the like end the transfer;
    // the server closing the line is the end of a body that runs to it.
    void OnError(QAbstractSocket::SocketError error) {
        OnSocket();
        if (running && error != QAbstractSocket::RemoteHostClosedError) {
            Finish(false);
        }
    }

    void OnSocket() {
        if (!running || socket == nullptr) {
            return;
        }
        QPointer<HttpTransfer> alive(owner);
        const bool inHead = response.phase == Response::Phase::Head;
        response.Parse(socket->readAll());
        if (inHead && response.phase != Response::Phase::Head &&
            response.phase != Response::Phase::Failed) {
            if (FollowRedirect()) {
                return;
            }
            emit owner->headReceived();
            if (alive == nullptr || !running) {
                return;
            }
            deadline.start(timeoutMs);
            nextStep = stepBytes;
        }
        if (!response.body.isEmpty()) {
            bodyCount += static_cast<uint64_t>(response.body.size());
            if (bodyCount >= nextStep) {
                // The step's bytes came in time: the next step has the whole
                // timeout again.
                deadline.start(timeoutMs);
                nextStep = (bodyCount / stepBytes + 1) * stepBytes;
            }
            emit owner->bodyReceived(std::exchange(response.body, {}));
            if (alive == nullptr || !running) {
                return;
            }
        }
        if (socket->state() == QAbstractSocket::UnconnectedState && socket->bytesAvailable() == 0) {
            response.ConnectionOver();
        }
        if (response.phase == Response::Phase::Done) {
            Finish(true);
        } else if (response.phase == Response::Phase::Failed) {
            Finish(false);
        }
    }

    // A redirect's head: the next hop starts (true), or the transfer fails
    // (true) when there are too many or one leads from https to http.
    bool FollowRedirect() {
        if (!IsRedirect(response.status) || response.location.isEmpty()) {
            return false;
        }
        const QUrl next = address.resolved(QUrl::fromEncoded(response.location));
        if (++hops > kMaxRedirects || !IsHttpScheme(next) || (IsHttps(address) && !IsHttps(next))) {
            Finish(false);
        } else {
            Connect(next);
        }
        return true;
    }
};

HttpTransfer::HttpTransfer(std::string agent, int timeoutMs, size_t stepBytes, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->agent = std::move(agent);
    impl_->timeoutMs = timeoutMs;
    impl_->stepBytes = std::max<size_t>(stepBytes, 1);
    impl_->deadline.setSingleShot(true);
    connect(&impl_->deadline, &QTimer::timeout, this, [this] { impl_->Finish(false); });
}

HttpTransfer::~HttpTransfer() {
    abort();
}

void HttpTransfer::start(const std::string& url) {
    if (impl_->running) {
        return;
    }
    impl_->running = true;
    const QUrl address(platform::ToQString(url), QUrl::StrictMode);
    if (!IsHttpScheme(address)) {
        impl_->FailLater();
        return;
    }
    impl_->Connect(address);
}

void HttpTransfer::abort() {
    impl_->running = false;
    impl_->deadline.stop();
    impl_->DropSocket();
}

bool HttpTransfer::running() const {
    return impl_->running;
}

int HttpTransfer::statusCode() const {
    return impl_->response.status;
}

std::optional<uint64_t> HttpTransfer::contentLength() const {
    return impl_->response.contentLength;
}

}  // namespace platform
