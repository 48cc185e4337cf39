// The internet client against a server on 127.0.0.1 in the test process: the
// request it sends, the response's status and length, reads of up to n bytes,
// and the ways a transfer fails (broken line, silent server, stop request).

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <optional>
#include <string>

#include "app/AppTestSupport.h"
#include "platform/inet/Internet.h"
#include "update/LoopbackHttpServer.h"

namespace {

using platform::InternetSession;
using updatetest::LoopbackHttpServer;
using updatetest::Response;

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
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

TEST_F(InternetTest, ReadsTheBodyInBlocksAndTellsTheAgentAndLength) {
    server.Serve("/files/a.bin", {200, Pattern(600)});
    InternetSession session("Pixmarrow Update");
    auto handle = session.OpenUrl(url("files/a.bin"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->StatusCode(), 200);
    EXPECT_EQ(handle->ContentLength(), 600u);
    std::string body;
    std::vector<size_t> reads;
    char block[256];
    size_t count = 0;
    do {
        ASSERT_TRUE(handle->Read(block, sizeof block, count));
        reads.push_back(count);
        body.append(block, count);
    } while (count > 0);
    EXPECT_EQ(reads, (std::vector<size_t>{256, 256, 88, 0}));
    EXPECT_EQ(body, Pattern(600));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].userAgent, "Pixmarrow Update");
}

TEST_F(InternetTest, ABodyWithoutLengthEndsWithTheConnection) {
    Response response{200, Pattern(300)};
    response.contentLength = false;
    server.Serve("/x", response);
    InternetSession session("Pixmarrow Update");
    auto handle = session.OpenUrl(url("x"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->ContentLength(), std::nullopt);
    char block[256];
    size_t count = 0;
    ASSERT_TRUE(handle->Read(block, sizeof block, count));
    EXPECT_EQ(count, 256u);
    ASSERT_TRUE(handle->Read(block, sizeof block, count));
    EXPECT_EQ(count, 44u);
}

TEST_F(InternetTest, AnErrorStatusIsReportedWithItsResponse) {
    server.Serve("/missing", {404, "<html><body>Not Found</body></html>"});
    InternetSession session("Pixmarrow Update");
    auto handle = session.OpenUrl(url("missing"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->StatusCode(), 404);
}

TEST_F(InternetTest, ALineThatBreaksMidBodyFailsTheRead) {
    server.Serve("/cut", {200, Pattern(5000), Response::Kind::CloseEarly, 1000});
    InternetSession session("Pixmarrow Update");
    auto handle = session.OpenUrl(url("cut"));
    ASSERT_NE(handle, nullptr);
    char block[256];
    size_t count = 0;
    size_t total = 0;
    bool ok = true;
    for (int i = 0; i < 40 && ok; ++i) {
        ok = handle->Read(block, sizeof block, count);
        total += count;
        ASSERT_FALSE(ok && count < sizeof block) << "a broken body ended as complete";
    }
    EXPECT_FALSE(ok);
    EXPECT_LE(total, 1000u);
}

TEST_F(InternetTest, ASilentServerFailsAfterTheTimeout) {
    server.Serve("/silent", {200, "", Response::Kind::Silent});
    InternetSession session("Pixmarrow Update", 300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.OpenUrl(url("silent")), nullptr);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(InternetTest, AServerSilentMidBodyFailsTheReadAfterTheTimeout) {
    server.Serve("/stall", {200, Pattern(5000), Response::Kind::Stall, 300});
    InternetSession session("Pixmarrow Update", 300);
    auto handle = session.OpenUrl(url("stall"));
    ASSERT_NE(handle, nullptr);
    char block[256];
    size_t count = 0;
    ASSERT_TRUE(handle->Read(block, sizeof block, count));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(handle->Read(block, sizeof block, count));
    EXPECT_GE(clock.elapsed(), 250);
}

// A server that sends a byte now and then does not hold a read: the bytes
// asked for must come within the timeout as a whole.
TEST_F(InternetTest, ATricklingServerFailsTheReadAfterTheTimeout) {
    Response trickle{200, Pattern(5000), Response::Kind::Trickle};
    trickle.tickMs = 20;
    server.Serve("/trickle", trickle);
    InternetSession session("Pixmarrow Update", 500);
    auto handle = session.OpenUrl(url("trickle"));
    ASSERT_NE(handle, nullptr);
    char block[256];
    size_t count = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(handle->Read(block, sizeof block, count));
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(InternetTest, AStopRequestEndsAReadThatWaits) {
    server.Serve("/stall", {200, Pattern(5000), Response::Kind::Stall, 256});
    bool stop = false;
    InternetSession session("Pixmarrow Update");
    session.SetStopRequest([&] { return stop; });
    auto handle = session.OpenUrl(url("stall"));
    ASSERT_NE(handle, nullptr);
    char block[256];
    size_t count = 0;
    ASSERT_TRUE(handle->Read(block, sizeof block, count));
    EXPECT_EQ(count, 256u);
    QTimer::singleShot(100, [&] { stop = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(handle->Read(block, sizeof block, count));
    EXPECT_LT(clock.elapsed(), 10000);
}

// Responses as servers write them: in chunks (with extensions and a trailer),
// behind redirects, after an interim answer; and broken ones that must fail.
TEST_F(InternetTest, ChunksRedirectsAndBrokenResponses) {
    struct Case {
        const char* name;
        std::string response;
        std::optional<std::string> body;  // nullopt: the open or a read fails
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
        InternetSession session("Pixmarrow Update", 5000);
        auto handle = session.OpenUrl(url("raw"));
        std::optional<std::string> body;
        if (handle != nullptr) {
            body.emplace();
            char block[4];
            size_t count = 0;
            do {
                if (!handle->Read(block, sizeof block, count)) {
                    body.reset();
                    break;
                }
                body->append(block, count);
            } while (count > 0);
        }
        EXPECT_EQ(body, c.body);
    }
}

// Header lines without end fail the open once the head passes its limits,
// long before the timeout.
TEST_F(InternetTest, AHeadWithoutEndFailsTheOpen) {
    Response endless{200, "", Response::Kind::EndlessHead};
    endless.tickMs = 1;
    server.Serve("/endless", endless);
    InternetSession session("Pixmarrow Update", 60000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.OpenUrl(url("endless")), nullptr);
    EXPECT_LT(clock.elapsed(), 30000) << "the limits, not the timeout";
}

TEST_F(InternetTest, OnlyHttpAndHttpsUrlsOpen) {
    InternetSession session("Pixmarrow Update");
    EXPECT_EQ(session.OpenUrl("file:///etc/hostname"), nullptr);
    EXPECT_EQ(session.OpenUrl("not a url"), nullptr);
    EXPECT_EQ(session.OpenUrl(""), nullptr);
}

// HTTPS goes through TLS: a server that answers in plain HTTP fails the
// handshake, and nothing of its answer is taken.
TEST_F(InternetTest, HttpsToAPlainServerFailsTheOpen) {
    server.Serve("/x", {200, "2.307\n"});
    InternetSession session("Pixmarrow Update", 5000);
    const std::string https = "https" + url("x").substr(4);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.OpenUrl(https), nullptr);
    EXPECT_LT(clock.elapsed(), 4000) << "the handshake failed, not the timeout";
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "TLS");
}

TEST_F(InternetTest, ARefusedConnectionFailsTheOpen) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string closedPort = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/x";
    probe.close();
    InternetSession session("Pixmarrow Update", 5000);
    EXPECT_EQ(session.OpenUrl(closedPort), nullptr);
}

}  // namespace
