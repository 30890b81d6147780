#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

bool send_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    const size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const std::string& host, int port)
    : handler_(std::move(handler)), host_(host) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), SERVER_THREAD_NAME);
        serve();
    });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    acceptor_.join();
    ::close(listen_fd_);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://" + host_ + ":" + std::to_string(port_) + path;
}

std::vector<ServerRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::serve() {
    while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, fd] {
            ::pthread_setname_np(::pthread_self(), SERVER_THREAD_NAME);
            handle(fd);
            ::close(fd);
        });
    }
}

void LoopbackHttpServer::handle(int fd) {
    std::string data;
    char buf[65536];
    auto read_more = [&] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
        return true;
    };
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos)
        if (!read_more()) return;

    ServerRequest request;
    const std::string head = data.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    while (line_end != std::string::npos) {
        const size_t next = head.find("\r\n", line_end + 2);
        const std::string line = head.substr(line_end + 2, next - line_end - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
        line_end = next;
    }
    size_t body_length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
        body_length = std::stoull(it->second);
    while (data.size() < head_end + 4 + body_length)
        if (!read_more()) break;
    request.body = data.substr(head_end + 4, body_length);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }

    ServerReply reply = handler_(request);
    if (reply.silent) return wait_for_client_to_go(fd);
    if (reply.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delay_ms));
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    if (reply.content_length)
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.drip_ms > 0) {
        if (request.method != "HEAD") out += reply.body;
        for (const char c : out) {
            if (stopping_ || !send_while_running(fd, &c, 1)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.drip_ms));
        }
        ::shutdown(fd, SHUT_WR);
        return;
    }
    if (!send_all(fd, out.data(), out.size())) return;
    if (request.method == "HEAD") return;
    const long long limit = reply.stall_after >= 0 ? reply.stall_after : reply.cut_after;
    const size_t n =
        limit >= 0 ? std::min(reply.body.size(), static_cast<size_t>(limit)) : reply.body.size();
    if (!send_while_running(fd, reply.body.data(), n)) return;
    if (reply.stall_after >= 0) return wait_for_client_to_go(fd);
    if (reply.endless) {
        const std::string filler(65536, 'x');
        while (send_while_running(fd, filler.data(), filler.size())) {
        }
        return;
    }
    ::shutdown(fd, SHUT_WR);
}

// send_all that gives up when the client stops reading and the server stops.
bool LoopbackHttpServer::send_while_running(int fd, const char* data, size_t size) const {
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        if (stopping_) return false;
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void LoopbackHttpServer::wait_for_client_to_go(int fd) const {
    char buf[4096];
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

}  // namespace testing_support
