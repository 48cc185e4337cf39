#pragma once

// The internet client of the update: a session with an agent name that
// connects directly (no proxy) and caches nothing, URLs opened with GET over
// HTTP or HTTPS, the response's status and content length, and reads of up to
// n bytes. Waiting for the server runs the event loop, so the windows stay
// responsive; a stop request and the timeout end the wait. A read served from
// what has arrived already does not wait and processes no events. A response
// head beyond a hundred lines or 32 KiB is refused, and so is one that takes
// longer than the timeout as a whole; closing a transfer ends it at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InternetUrl;

class InternetSession {
public:
    // How long one wait for the server may take as a whole: for the
    // response's head, and for the bytes one read asks for. A server that
    // sends a byte now and then does not extend it.
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit InternetSession(std::string agent, int timeoutMs = kDefaultTimeoutMs);
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;
    ~InternetSession();

    // Asked while waiting for the server; true ends the wait and the open or
    // read in progress fails.
    void SetStopRequest(std::function<bool()> stopRequested);

    // Sends a GET for url and waits for the response's head. Null when the
    // URL is not http or https, the server cannot be reached, does not answer
    // in time, or a stop is requested. A response of any status is returned.
    std::unique_ptr<InternetUrl> OpenUrl(const std::string& url);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// An opened URL: the response of one request. Closing it (destruction) ends a
// transfer that is still running.
class InternetUrl {
public:
    struct Impl;
    explicit InternetUrl(std::unique_ptr<Impl> impl);
    InternetUrl(const InternetUrl&) = delete;
    InternetUrl& operator=(const InternetUrl&) = delete;
    ~InternetUrl();

    // The HTTP status code of the response.
    int StatusCode() const;
    // The Content-Length the server sent, when it sent one.
    std::optional<uint64_t> ContentLength() const;

    // Waits until size bytes of the body have arrived or the body has ended,
    // then copies up to size bytes into buffer. bytesRead is 0 at the end of
    // the body. False when the transfer failed: the connection broke, the
    // bytes did not come within the timeout, or a stop was requested.
    bool Read(char* buffer, size_t size, size_t& bytesRead);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
