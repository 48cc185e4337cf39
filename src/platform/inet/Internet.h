#pragma once

// The internet client of the update: one GET over HTTP or HTTPS with an agent
// name, connecting directly (no proxy) and caching nothing. It runs in the
// event loop of the thread that made it and reports by signals: the response
// head, the body's bytes as they arrive, and the end. Nothing waits. A
// response head beyond a hundred lines or 32 KiB is refused; a server that
// does not send the head, or the next bytes of the body, within the timeout
// fails the transfer. Aborting or destroying a transfer ends it at once.

#include <QByteArray>
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class HttpTransfer final : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // timeoutMs: how long the server may take as a whole for the response
    // head, and then for each further stepBytes of the body. A server that
    // sends a byte now and then does not extend it.
    HttpTransfer(std::string agent, int timeoutMs, size_t stepBytes, QObject* parent = nullptr);
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer() override;

    // Sends a GET for url; the answer comes by the signals below. Redirects to
    // http and https are followed, a few of them, never from https to http. A
    // URL that is not http or https fails (reported from the event loop, never
    // inside this call). One start per transfer.
    void start(const std::string& url);

    // Ends a running transfer at once; no signal follows. Safe inside the
    // transfer's own signals.
    void abort();

    bool running() const;

    // The response's HTTP status code, and the Content-Length the server
    // sent, when it sent one; known from headReceived on.
    int statusCode() const;
    std::optional<uint64_t> contentLength() const;

    struct Impl;

signals:
    // The head of the response (after redirects and interim answers).
    void headReceived();
    // The next bytes of the body, in order.
    void bodyReceived(const QByteArray& bytes);
    // The transfer has ended: complete when the whole body arrived; false when
    // the server could not be reached, the response broke off or was refused,
    // or the timeout passed.
    void finished(bool complete);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
