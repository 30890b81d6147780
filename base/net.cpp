/*
 * Answers reachability and traffic questions by asking the kernel through sockets.
 * tcp_can_connect() resolves a host and hands each address to try_connect(), which starts a
 * non-blocking connect, waits for it in wait_writable() and then reads the outcome from SO_ERROR.
 * Sockets opened here belong to a SocketCloser, which closes them on every return path;
 * tcp_bytes_received() only borrows its caller's descriptor. No state is kept between calls, and a
 * failure comes back as false or as no value.
 */
#include "base/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#if defined(__linux__)
#include <linux/tcp.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>

namespace base {

namespace {

using Socket = int;
constexpr Socket kNoSocket = -1;
void close_socket(Socket s) {
    ::close(s);
}
bool start_sockets() {
    return true;
}

bool set_nonblocking(Socket s) {
    // The current flags are read first because F_SETFL replaces the whole set.
    const int flags = ::fcntl(s, F_GETFL, 0);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Must run straight after connect(), before another call can overwrite errno.
bool connect_in_progress() {
    return errno == EINPROGRESS;
}

// Waits for the connect to finish, over interruptions by signals, looking
// at `stop` every STOP_POLL_MS.
bool wait_writable(Socket s, int timeout_ms, const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    // One fixed deadline for the whole wait, so that neither signals nor the short polls lengthen
    // it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (stop.stop_requested()) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With 250 ms left, a token that can be stopped gives a poll of 20 ms, one that cannot
        // gives the full 250. The floor of 0 matters because poll() takes a negative time-out as
        // "wait for ever".
        const long long slice = std::min<long long>(std::max<long long>(0, left.count()),
                                                    stop.stop_possible() ? STOP_POLL_MS : INT_MAX);
        pollfd p{s, POLLOUT, 0};
        const int n = ::poll(&p, 1, static_cast<int>(slice));
        if (n > 0) return true;  // writable or failed; SO_ERROR tells which
        if (n < 0 && errno != EINTR) return false;
        // An expired poll is the final time-out only when its slice covered all the time left; 20
        // ms out of 250 goes round again.
        if (n == 0 && slice >= left.count()) return false;
    }
}

// Owns one descriptor. It must not be copied, or the same descriptor would be closed twice.
struct SocketCloser {
    Socket s;
    ~SocketCloser() {
        if (s != kNoSocket) close_socket(s);
    }
};

// One non-blocking connection attempt to one resolved address.
bool try_connect(const addrinfo& a, int timeout_ms, const std::stop_token& stop) {
    SocketCloser sock{::socket(a.ai_family, a.ai_socktype, a.ai_protocol)};
    if (sock.s == kNoSocket || !set_nonblocking(sock.s)) return false;
    if (::connect(sock.s, a.ai_addr, static_cast<int>(a.ai_addrlen)) == 0) return true;
    if (!connect_in_progress() || !wait_writable(sock.s, timeout_ms, stop)) return false;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(sock.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0)
        return false;
    return error == 0;
}

struct AddrInfoFree {
    void operator()(addrinfo* a) const { ::freeaddrinfo(a); }
};

}  // namespace

bool tcp_can_connect(const std::string& host, int port, double timeout, std::stop_token stop) {
    if (stop.stop_requested() || host.empty() || port <= 0 || port > 65535 || !start_sockets())
        return false;
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted. Fixing the socket type below keeps the resolver
    // from listing an address once for each type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    const std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    // Rounded up, so that a tiny time-out such as 0.0004 s becomes 1 ms and not 0; a negative one
    // counts as 0.
    const int timeout_ms = static_cast<int>(std::ceil(std::max(0.0, timeout) * 1000));
    for (const addrinfo* a = list.get(); a; a = a->ai_next)
        if (try_connect(*a, timeout_ms, stop)) return true;
    return false;
}

std::optional<std::string> local_ipv4_towards(const std::string& remote, int port) {
    if (!start_sockets()) return std::nullopt;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<unsigned short>(port));
    // inet_pton() takes dotted addresses only, so a host name gives no value here.
    if (::inet_pton(AF_INET, remote.c_str(), &to.sin_addr) != 1) return std::nullopt;
    SocketCloser sock{::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)};
    if (sock.s == kNoSocket) return std::nullopt;
    if (::connect(sock.s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return std::nullopt;
    // Only the connect above gives the socket its local address, so getsockname() has to come
    // after it.
    sockaddr_in mine{};
    socklen_t len = sizeof mine;
    if (::getsockname(sock.s, reinterpret_cast<sockaddr*>(&mine), &len) != 0) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {0};
    if (!::inet_ntop(AF_INET, &mine.sin_addr, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

std::optional<std::uint64_t> tcp_bytes_received([[maybe_unused]] std::intptr_t socket) {
#if defined(__linux__)
    tcp_info info{};
    // Goes in as the room available and comes back as the bytes filled in, which the check below
    // depends on.
    socklen_t len = sizeof info;
    if (::getsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_INFO, &info, &len) != 0)
        return std::nullopt;
    // Kernels before 4.1 fill a shorter record without the count.
    if (len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return std::nullopt;
    return info.tcpi_bytes_received;
#else
    return std::nullopt;
#endif
}

}  // namespace base
