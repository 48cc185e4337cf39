#include "platform/inet/Internet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "platform/ui/QtText.h"

namespace platform {

namespace {

// How often a wait looks at the stop request and the timeouts.
constexpr int kPollIntervalMs = 25;
// What is taken from the connection ahead of the reader; the socket pauses
// beyond it. Large enough that the reader's many small reads are served from
// memory and the connection is refilled seldom, in large pieces.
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

}  // namespace

struct InternetSession::Impl {
    std::string agent;
    int timeoutMs = kDefaultTimeoutMs;
    std::function<bool()> stopRequested;
};

// One request and its response, read from the connection as it comes: the
// head line by line within its limits, then the body (by its length, in
// chunks, or up to the end of the connection) into a buffer the reader
// empties.
struct InternetUrl::Impl {
    enum class Phase { Head, Body, Done, Failed };

    InternetSession::Impl* session = nullptr;
    std::unique_ptr<QTcpSocket> socket;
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
    QByteArray body;        // parsed; read up to bodyRead
    qsizetype bodyRead = 0;

    ~Impl() {
        if (socket) {
            // Ends the transfer at once: no goodbye to a server that may not
            // answer.
            socket->abort();
        }
    }

    bool Open(const QUrl& url, const std::string& agent) {
        const bool tls = url.scheme().toLower() == QLatin1String("https");
        const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));
        // A direct connection: neither the system's nor the environment's
        // proxy.
        if (tls) {
            auto secure = std::make_unique<QSslSocket>();
            secure->setProxy(QNetworkProxy::NoProxy);
            secure->connectToHostEncrypted(url.host(), port);
            socket = std::move(secure);
        } else {
            socket = std::make_unique<QTcpSocket>();
            socket->setProxy(QNetworkProxy::NoProxy);
            socket->connectToHost(url.host(), port);
        }
        socket->setReadBufferSize(kReadBufferSize);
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
        // Written now; the socket sends it once connected (after the
        // handshake for HTTPS).
        const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                                   "\r\nUser-Agent: " + QByteArray::fromStdString(agent) +
                                   "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
        return socket->write(request) == request.size();
    }

    qsizetype BodyAvailable() const { return body.size() - bodyRead; }

    // Appends bytes to the body, dropping what the reader has taken first.
    void AppendBody(QByteArrayView bytes) {
        if (bodyRead > 0) {
            body.remove(0, bodyRead);
            bodyRead = 0;
        }
        body.append(bytes);
    }

    // Takes what the connection holds already (as much as the reader's buffer
    // may hold) and parses it; never waits.
    void Pump() {
        if (phase == Phase::Done || phase == Phase::Failed) {
            return;
        }
        const qint64 room =
            std::min(kReadBufferSize - raw.size() - BodyAvailable(), socket->bytesAvailable());
        if (room > 0) {
            if (raw.isEmpty()) {
                raw = socket->read(room);
            } else {
                raw += socket->read(room);
            }
        }
        if (phase == Phase::Head) {
            ParseHead();
        }
        if (phase == Phase::Body) {
            ParseBody();
        }
        if ((phase == Phase::Head || phase == Phase::Body) &&
            socket->state() == QAbstractSocket::UnconnectedState && socket->bytesAvailable() == 0) {
            // The connection is over: a body without length and without
            // chunks ends here; anything else has broken off.
            const bool untilClose = phase == Phase::Body && !chunked && !contentLength;
            phase = untilClose && raw.isEmpty() ? Phase::Done : Phase::Failed;
        }
    }

    void Fail() { phase = Phase::Failed; }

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

    void ParseBody() {
        if (!chunked) {
            if (contentLength) {
                const auto take = static_cast<qsizetype>(
                    std::min<uint64_t>(bodyLeft, static_cast<uint64_t>(raw.size())));
                AppendBody(QByteArrayView(raw).first(take));
                raw.remove(0, take);
                bodyLeft -= static_cast<uint64_t>(take);
                if (bodyLeft == 0) {
                    phase = Phase::Done;
                }
            } else {
                AppendBody(raw);
                raw.clear();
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
                AppendBody(QByteArrayView(raw).first(take));
                raw.remove(0, take);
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

    // Processes events (the windows stay alive, the network moves) until
    // ready() holds. False when the transfer ended without it: the response
    // is over or broke off, a stop was requested, or the timeout passed. The
    // timeout counts for the wait as a whole, not from the last byte, so a
    // server that sends a byte now and then cannot hold a wait for the head
    // or for one block. The poll timer wakes the wait to look at the stop
    // request; the wait does not depend on an event loop that may already be
    // quitting.
    bool WaitUntil(const std::function<bool()>& ready) {
        Pump();
        if (ready()) {
            return true;
        }
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.start(kPollIntervalMs);
        while (!ready()) {
            if (phase == Phase::Done || phase == Phase::Failed) {
                return false;
            }
            if (session->stopRequested && session->stopRequested()) {
                return false;
            }
            if (clock.elapsed() >= session->timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Pump();
        }
        return true;
    }
};

InternetSession::InternetSession(std::string agent, int timeoutMs)
    : impl_(std::make_unique<Impl>()) {
    impl_->agent = std::move(agent);
    impl_->timeoutMs = timeoutMs;
}

InternetSession::~InternetSession() = default;

void InternetSession::SetStopRequest(std::function<bool()> stopRequested) {
    impl_->stopRequested = std::move(stopRequested);
}

// A direct connection (no proxy, no cache). Redirects to http and https are
// followed, a few of them, never from https to http.
std::unique_ptr<InternetUrl> InternetSession::OpenUrl(const std::string& url) {
    QUrl address(platform::ToQString(url), QUrl::StrictMode);
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        if (!IsHttpScheme(address)) {
            return nullptr;
        }
        auto opened = std::make_unique<InternetUrl::Impl>();
        opened->session = impl_.get();
        if (!opened->Open(address, impl_->agent)) {
            return nullptr;
        }
        InternetUrl::Impl& response = *opened;
        // The handle owns the connection from here on, so that every way out
        // ends it.
        auto handle = std::make_unique<InternetUrl>(std::move(opened));
        if (!response.WaitUntil([&] {
                return response.phase == InternetUrl::Impl::Phase::Body ||
                       response.phase == InternetUrl::Impl::Phase::Done;
            })) {
            return nullptr;
        }
        if (!IsRedirect(response.status) || response.location.isEmpty()) {
            return handle;
        }
        const QUrl next = address.resolved(QUrl::fromEncoded(response.location));
        if (address.scheme().toLower() == QLatin1String("https") &&
            next.scheme().toLower() != QLatin1String("https")) {
            return nullptr;
        }
        address = next;
    }
    return nullptr;
}

InternetUrl::InternetUrl(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

InternetUrl::~InternetUrl() = default;

int InternetUrl::StatusCode() const {
    return impl_->status;
}

std::optional<uint64_t> InternetUrl::ContentLength() const {
    return impl_->contentLength;
}

bool InternetUrl::Read(char* buffer, size_t size, size_t& bytesRead) {
    bytesRead = 0;
    const auto wanted = static_cast<qsizetype>(std::min<size_t>(size, kReadBufferSize));
    Impl& response = *impl_;
    // Served from the buffer while it holds enough: no event is processed and
    // no clock is read for the many small reads of a fast transfer.
    if (response.BodyAvailable() < wanted && response.phase != Impl::Phase::Done) {
        response.WaitUntil([&] {
            return response.BodyAvailable() >= wanted || response.phase == Impl::Phase::Done ||
                   response.phase == Impl::Phase::Failed;
        });
    }
    // A body that ended completely gives its last bytes; anything else that
    // stopped the wait is a failed transfer.
    if (response.BodyAvailable() < wanted && response.phase != Impl::Phase::Done) {
        return false;
    }
    const qsizetype count = std::min(wanted, response.BodyAvailable());
    std::copy_n(response.body.constData() + response.bodyRead, count, buffer);
    response.bodyRead += count;
    bytesRead = static_cast<size_t>(count);
    return true;
}

}  // namespace platform
