// The internet client against a server on 127.0.0.1 in the test process: the
// request it sends, the response's status, length and body as reported, and
// the ways a transfer fails (broken line, silent server) or is aborted.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>

#include "app/AppTestSupport.h"
#include "platform/inet/Internet.h"
#include "update/LoopbackHttpServer.h"

namespace {

using platform::HttpTransfer;
using updatetest::LoopbackHttpServer;
using updatetest::Response;

constexpr char kAgent[] = "Pixmarrow Update";
constexpr size_t kBlock = 256;

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

// What a transfer reported, in the order it came; the times count from the
// start.
struct Outcome {
    bool head = false;
    int status = 0;
    std::optional<uint64_t> length;
    std::string body;
    qint64 lastBytesMs = -1;
    std::optional<bool> complete;  // nullopt: not ended
    qint64 endedMs = -1;
    bool reportedInsideStart = false;
};

// Starts the transfer of url and lets the events run until it has ended or
// boundMs have passed.
Outcome Transfer(HttpTransfer& transfer, const std::string& url, int boundMs = 20000) {
    Outcome outcome;
    QElapsedTimer clock;
    QObject::connect(&transfer, &HttpTransfer::headReceived, [&] {
        outcome.head = true;
        outcome.status = transfer.statusCode();
        outcome.length = transfer.contentLength();
    });
    QObject::connect(&transfer, &HttpTransfer::bodyReceived, [&](const QByteArray& bytes) {
        outcome.body.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        outcome.lastBytesMs = clock.elapsed();
    });
    QObject::connect(&transfer, &HttpTransfer::finished, [&](bool complete) {
        outcome.complete = complete;
        outcome.endedMs = clock.elapsed();
    });
    clock.start();
    transfer.start(url);
    outcome.reportedInsideStart = outcome.complete.has_value();
    // Whether it ended is in the outcome.
    static_cast<void>(QTest::qWaitFor([&] { return outcome.complete.has_value(); }, boundMs));
    QObject::disconnect(&transfer, nullptr, nullptr, nullptr);
    return outcome;
}

class InternetTest : public ::testing::Test {
protected:
    void SetUp() override {
        apptest::Application();
        ASSERT_TRUE(server.Listen());
    }

    std::string url(const std::string& path) const { return server.BaseUrl() + path; }

    LoopbackHttpServer server;
};

TEST_F(InternetTest, ReceivesTheBodyAndTellsTheAgentAndLength) {
    server.Serve("/files/a.bin", {200, Pattern(600)});
    HttpTransfer transfer(kAgent, HttpTransfer::kDefaultTimeoutMs, kBlock);
    const Outcome outcome = Transfer(transfer, url("files/a.bin"));
    EXPECT_TRUE(outcome.head);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.length, 600u);
    EXPECT_EQ(outcome.body, Pattern(600));
    EXPECT_EQ(outcome.complete, true);
    EXPECT_FALSE(transfer.running());
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].userAgent, "Pixmarrow Update");
}

TEST_F(InternetTest, ABodyWithoutLengthEndsWithTheConnection) {
    Response response{200, Pattern(300)};
    response.contentLength = false;
    server.Serve("/x", response);
    HttpTransfer transfer(kAgent, HttpTransfer::kDefaultTimeoutMs, kBlock);
    const Outcome outcome = Transfer(transfer, url("x"));
    EXPECT_TRUE(outcome.head);
    EXPECT_EQ(outcome.length, std::nullopt);
    EXPECT_EQ(outcome.body, Pattern(300));
    EXPECT_EQ(outcome.complete, true);
}

TEST_F(InternetTest, AnErrorStatusIsReportedWithItsResponse) {
    server.Serve("/missing", {404, "<html><body>Not Found</body></html>"});
    HttpTransfer transfer(kAgent, HttpTransfer::kDefaultTimeoutMs, kBlock);
    const Outcome outcome = Transfer(transfer, url("missing"));
    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(outcome.body, "<html><body>Not Found</body></html>");
}

TEST_F(InternetTest, ALineThatBreaksMidBodyFailsTheTransfer) {
    server.Serve("/cut", {200, Pattern(5000), Response::Kind::CloseEarly, 1000});
    HttpTransfer transfer(kAgent, HttpTransfer::kDefaultTimeoutMs, kBlock);
    const Outcome outcome = Transfer(transfer, url("cut"));
    EXPECT_TRUE(outcome.head);
    EXPECT_EQ(outcome.complete, false) << "a broken body ended as complete";
    EXPECT_LE(outcome.body.size(), 1000u);
}

TEST_F(InternetTest, ASilentServerFailsAfterTheTimeout) {
    server.Serve("/silent", {200, "", Response::Kind::Silent});
    HttpTransfer transfer(kAgent, 300, kBlock);
    const Outcome outcome = Transfer(transfer, url("silent"));
    EXPECT_FALSE(outcome.head);
    EXPECT_EQ(outcome.complete, false);
    EXPECT_GE(outcome.endedMs, 250);
    EXPECT_LT(outcome.endedMs, 10000);
}

TEST_F(InternetTest, AServerSilentMidBodyFailsAfterTheTimeout) {
    server.Serve("/stall", {200, Pattern(5000), Response::Kind::Stall, 300});
    HttpTransfer transfer(kAgent, 300, kBlock);
    const Outcome outcome = Transfer(transfer, url("stall"));
    EXPECT_EQ(outcome.body, Pattern(300));
    EXPECT_EQ(outcome.complete, false);
    EXPECT_GE(outcome.endedMs - outcome.lastBytesMs, 250);
}

// A server that sends a byte now and then does not hold the transfer: each
// block of the body must come within the timeout as a whole.
TEST_F(InternetTest, ATricklingServerFailsAfterTheTimeout) {
    Response trickle{200, Pattern(5000), Response::Kind::Trickle};
    trickle.tickMs = 20;
    server.Serve("/trickle", trickle);
    HttpTransfer transfer(kAgent, 500, kBlock);
    const Outcome outcome = Transfer(transfer, url("trickle"));
    EXPECT_TRUE(outcome.head);
    EXPECT_FALSE(outcome.body.empty());
    EXPECT_LT(outcome.body.size(), kBlock);
    EXPECT_EQ(outcome.complete, false);
    EXPECT_GE(outcome.endedMs, 450);
    EXPECT_LT(outcome.endedMs, 10000);
}

// An abort ends a transfer that waits for the server at once: nothing is
// reported after it, not even the timeout.
TEST_F(InternetTest, AnAbortEndsATransferThatWaitsAndReportsNothingMore) {
    server.Serve("/stall", {200, Pattern(5000), Response::Kind::Stall, 256});
    HttpTransfer transfer(kAgent, 300, kBlock);
    QObject::connect(&transfer, &HttpTransfer::bodyReceived, &transfer,
                     [&] { QTimer::singleShot(100, &transfer, [&] { transfer.abort(); }); });
    const Outcome outcome = Transfer(transfer, url("stall"), 1500);
    EXPECT_EQ(outcome.body, Pattern(256));
    EXPECT_EQ(outcome.complete, std::nullopt);
    EXPECT_FALSE(transfer.running());
}

// Responses as servers write them: in chunks (with extensions and a trailer),
// behind redirects, after an interim answer; and broken ones that must fail.
TEST_F(InternetTest, ChunksRedirectsAndBrokenResponses) {
    struct Case {
        const char* name;
        std::string response;
        std::optional<std::string> body;  // nullopt: the transfer fails
    };
    const std::string target = url("target");
    server.Serve("/target", {200, "moved here"});
    const Case cases[] = {
        {"chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5\r\nhello\r\n6;note=x\r\n world\r\n0\r\nTrailer: 1\r\n\r\n",
         "hello world"},
        {"lines ending in LF alone", "HTTP/1.0 200 OK\nContent-Length: 3\n\nabc", "abc"},
        {"interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: " + target + "\r\n\r\n", "moved here"},
        {"redirect to a file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n\r\n",
         std::nullopt},
        {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nshort",
         std::nullopt},
        {"chunk size no number",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
         std::nullopt},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
         std::nullopt},
        {"no status line", "hello\r\n\r\n", std::nullopt},
        {"head line too long", "HTTP/1.1 200 OK\r\nX: " + std::string(40000, 'x') + "\r\n\r\nbody",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Serve("/raw", {200, c.response, Response::Kind::Raw});
        HttpTransfer transfer(kAgent, 5000, kBlock);
        const Outcome outcome = Transfer(transfer, url("raw"));
        ASSERT_TRUE(outcome.complete.has_value());
        std::optional<std::string> body;
        if (*outcome.complete) {
            body = outcome.body;
        }
        EXPECT_EQ(body, c.body);
    }
}

// Header lines without end fail the transfer once the head passes its
// limits, long before the timeout.
TEST_F(InternetTest, AHeadWithoutEndFailsTheTransfer) {
    Response endless{200, "", Response::Kind::EndlessHead};
    endless.tickMs = 1;
    server.Serve("/endless", endless);
    HttpTransfer transfer(kAgent, 60000, kBlock);
    const Outcome outcome = Transfer(transfer, url("endless"), 60000);
    EXPECT_FALSE(outcome.head);
    EXPECT_EQ(outcome.complete, false);
    EXPECT_LT(outcome.endedMs, 30000) << "the limits, not the timeout";
}

// Another scheme fails too, reported from the event loop as every end is.
TEST_F(InternetTest, OnlyHttpAndHttpsUrlsAreFetched) {
    for (const char* address : {"file:///etc/hostname", "not a url", ""}) {
        SCOPED_TRACE(address);
        HttpTransfer transfer(kAgent, 5000, kBlock);
        const Outcome outcome = Transfer(transfer, address);
        EXPECT_FALSE(outcome.reportedInsideStart);
        EXPECT_EQ(outcome.complete, false);
    }
}

// HTTPS goes through TLS: a server that answers in plain HTTP fails the
// handshake, and nothing of its answer is taken.
TEST_F(InternetTest, HttpsToAPlainServerFailsTheTransfer) {
    server.Serve("/x", {200, "2.307\n"});
    HttpTransfer transfer(kAgent, 5000, kBlock);
    const std::string https = "https" + url("x").substr(4);
    const Outcome outcome = Transfer(transfer, https);
    EXPECT_FALSE(outcome.head);
    EXPECT_EQ(outcome.complete, false);
    EXPECT_LT(outcome.endedMs, 4000) << "the handshake failed, not the timeout";
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "TLS");
}

TEST_F(InternetTest, ARefusedConnectionFailsTheTransfer) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string closedPort = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/x";
    probe.close();
    HttpTransfer transfer(kAgent, 5000, kBlock);
    const Outcome outcome = Transfer(transfer, closedPort);
    EXPECT_EQ(outcome.complete, false);
    EXPECT_LT(outcome.endedMs, 4000) << "refused, not the timeout";
}

}  // namespace
