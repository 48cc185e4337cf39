#include "platform/inet/Internet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "platform/ui/QtText.h"

namespace platform {

namespace {

// How often a wait looks at the stop request and the timeout.
constexpr int kPollIntervalMs = 25;
// What the client buffers ahead of the reader; the socket pauses beyond it.
constexpr qint64 kReadBufferSize = 64 * 1024;

bool IsRedirect(int status) {
    return status >= 300 && status < 400;
}

// The errors that only repeat an error status of the server (4xx, 5xx); the
// body of such a response arrived whole.
bool IsHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

}  // namespace

struct InternetSession::Impl {
    std::string agent;
    int timeoutMs = kDefaultTimeoutMs;
    std::function<bool()> stopRequested;
    QNetworkAccessManager manager;
};

struct InternetUrl::Impl {
    InternetSession::Impl* session = nullptr;
    QNetworkReply* reply = nullptr;

    // Processes events (the windows stay alive, the network moves) until
    // ready() holds. False when the transfer ended without it: the response
    // is over, a stop was requested, or the server sent nothing for the
    // timeout. The poll timer wakes the wait to look at the stop request; the
    // wait does not depend on an event loop that may already be quitting.
    bool WaitUntil(const std::function<bool()>& ready) {
        QElapsedTimer silence;
        silence.start();
        qint64 seenBytes = reply->bytesAvailable();
        QTimer poll;
        poll.start(kPollIntervalMs);
        while (!ready()) {
            if (reply->isFinished()) {
                return false;
            }
            if (session->stopRequested && session->stopRequested()) {
                return false;
            }
            if (reply->bytesAvailable() != seenBytes) {
                seenBytes = reply->bytesAvailable();
                silence.restart();
            }
            if (silence.elapsed() >= session->timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    QVariant Status() const { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); }

    bool HeadArrived() const {
        QVariant status = Status();
        return status.isValid() && !IsRedirect(status.toInt());
    }
};

InternetSession::InternetSession(std::string agent, int timeoutMs)
    : impl_(std::make_unique<Impl>()) {
    impl_->agent = std::move(agent);
    impl_->timeoutMs = timeoutMs;
    // A direct connection: neither the system's nor the environment's proxy.
    impl_->manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

InternetSession::~InternetSession() = default;

void InternetSession::SetStopRequest(std::function<bool()> stopRequested) {
    impl_->stopRequested = std::move(stopRequested);
}

std::unique_ptr<InternetUrl> InternetSession::OpenUrl(const std::string& url) {
    QUrl address(platform::ToQString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return nullptr;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, platform::ToQString(impl_->agent));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    auto opened = std::make_unique<InternetUrl::Impl>();
    opened->session = impl_.get();
    opened->reply = impl_->manager.get(request);
    opened->reply->setReadBufferSize(kReadBufferSize);
    InternetUrl::Impl& response = *opened;
    // The handle owns the reply from here on, so that every way out ends it.
    auto handle = std::make_unique<InternetUrl>(std::move(opened));
    if (!response.WaitUntil([&] { return response.HeadArrived(); })) {
        // A response that ended at once still has its head (an empty body).
        if (!response.reply->isFinished() || !response.HeadArrived()) {
            return nullptr;
        }
    }
    return handle;
}

InternetUrl::InternetUrl(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

InternetUrl::~InternetUrl() {
    if (impl_->reply != nullptr) {
        impl_->reply->abort();
        delete impl_->reply;
    }
}

int InternetUrl::StatusCode() const {
    return impl_->Status().toInt();
}

std::optional<uint64_t> InternetUrl::ContentLength() const {
    QVariant length = impl_->reply->header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    qulonglong value = length.toULongLong(&ok);
    if (!length.isValid() || !ok) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(value);
}

bool InternetUrl::Read(char* buffer, size_t size, size_t& bytesRead) {
    bytesRead = 0;
    QNetworkReply* reply = impl_->reply;
    const auto wanted = static_cast<qint64>(size);
    bool ready = impl_->WaitUntil([&] { return reply->bytesAvailable() >= wanted; });
    // A body that ended completely gives its last bytes; anything else that
    // stopped the wait is a failed transfer.
    bool ended = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (!ready && !ended) {
        // The error an HTTP status gives is the status's, not the transfer's.
        if (!reply->isFinished() || !IsHttpStatusError(reply->error())) {
            return false;
        }
    }
    qint64 count = reply->read(buffer, std::min(wanted, reply->bytesAvailable()));
    if (count < 0) {
        return false;
    }
    bytesRead = static_cast<size_t>(count);
    return true;
}

}  // namespace platform
