// A small HTTP/1.1 server on a loopback address for tests: each request is
// answered by a handler; the connection closes after each reply.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// The name of the server's threads, as the system lists them.
inline constexpr const char* SERVER_THREAD_NAME = "loopback-http";

struct ServerRequest {
    std::string method;
    std::string target;                          // path and query as sent
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct ServerReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};
    bool content_length = true;  // send Content-Length (the full body's)
    long long cut_after = -1;    // >= 0: send only this many body bytes, then close
    long long stall_after = -1;  // >= 0: send only this many body bytes, then nothing
                                 // more until the client goes or the server stops
    bool endless = false;        // after the body, send filler until the client goes
                                 // or the server stops
    int delay_ms = 0;            // wait before answering
    int drip_ms = 0;             // > 0: send the whole reply, head included, one byte
                                 // at a time with this pause after each
    bool silent = false;         // send nothing at all, not even the head, and keep the
                                 // connection until the client goes or the server stops
};

class LoopbackHttpServer {
  public:
    using Handler = std::function<ServerReply(const ServerRequest&)>;

    // Listens on host:port; port 0 picks a free one. Throws when it cannot bind.
    explicit LoopbackHttpServer(Handler handler, const std::string& host = "127.0.0.1",
                                int port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    const std::string& host() const { return host_; }
    std::string url(const std::string& path = "/") const;
    std::vector<ServerRequest> requests() const;  // every request so far, in order

  private:
    void serve();
    void handle(int fd);
    bool send_while_running(int fd, const char* data, size_t size) const;
    void wait_for_client_to_go(int fd) const;

    Handler handler_;
    std::string host_;
    int port_ = 0;
    int listen_fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<ServerRequest> requests_;
};

}  // namespace testing_support
