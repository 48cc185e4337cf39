#pragma once

// A small HTTP/1.1 server for the update tests, in the test process: it
// listens on 127.0.0.1 only, on a free port, answers each path from a table
// and records what the client sent. It serves a bounded number of requests
// and stops by itself after its lifetime, so a test that goes wrong cannot
// leave it running. It runs in the event loop of the thread that made it.

#include <QObject>
#include <QTcpServer>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QTcpSocket;

namespace updatetest {

struct Response {
    enum class Kind {
        Whole,        // head and body, then the connection closes
        CloseEarly,   // head with the full length, sendBytes of the body, close
        Stall,        // head, sendBytes of the body, then nothing (the line stays open)
        Silent,       // the request is read and never answered
        EndlessHead,  // a status line, then header lines without end
        Trickle,      // head with the full length, then one byte of the body per tick
        Raw,          // body is the whole response, head included; then close
        Generated,    // head with a length of sendBytes, then that many pattern bytes
                      // made as the line takes them (bodies larger than memory)
    };
    int status = 200;
    std::string body;
    Kind kind = Kind::Whole;
    size_t sendBytes = 0;
    bool contentLength = true;  // send a Content-Length header
    int tickMs = 100;           // EndlessHead and Trickle: how often they send
};

// Byte i of a Generated body.
inline char GeneratedByte(uint64_t i) {
    return static_cast<char>(i % 251);
}

struct SeenRequest {
    std::string method;
    std::string path;
    std::string userAgent;
};

class LoopbackHttpServer final : public QObject {
    Q_OBJECT

public:
    explicit LoopbackHttpServer(int maxRequests = 16, int lifetimeMs = 60000);
    ~LoopbackHttpServer() override;

    // False when no port on 127.0.0.1 could be had.
    bool Listen();
    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const;

    void Serve(const std::string& path, Response response);

    std::vector<SeenRequest> requests;

private:
    void Accept();
    void Answer(QTcpSocket* socket);
    void Stop();
    // Sends more of an EndlessHead or Trickle response on each tick until
    // the client goes.
    void KeepSending(QTcpSocket* socket, const Response& response);
    // Sends size bytes of the generated pattern, a little ahead of the line.
    void SendGenerated(QTcpSocket* socket, uint64_t size);

    QTcpServer server_;
    std::map<std::string, Response> routes_;
    std::vector<QTcpSocket*> sockets_;
    int requestsLeft_;
    int lifetimeMs_;
};

}  // namespace updatetest
