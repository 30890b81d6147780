#include "base/net.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "tests/orvy_gui/phone/loopback.h"
#include "tests/support/http_server.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;

ServerReply ok(const ServerRequest&) {
    return {};
}

TEST(TcpCanConnectTest, OpenClosedAndUnusableHosts) {
    LoopbackHttpServer server(ok, "127.0.0.7");
    EXPECT_TRUE(base::tcp_can_connect("127.0.0.7", server.port(), 0.25));
    // The same port on a neighbouring loopback address has no listener.
    EXPECT_FALSE(base::tcp_can_connect("127.0.0.8", server.port(), 0.25));
    EXPECT_FALSE(base::tcp_can_connect("127.0.0.1", phone_testing::unused_port(), 0.25));
    EXPECT_FALSE(base::tcp_can_connect("", server.port(), 0.25));
    EXPECT_FALSE(base::tcp_can_connect("127.0.0.7", 0, 0.25));
    EXPECT_FALSE(base::tcp_can_connect("127.0.0.7", 70000, 0.25));
    // Nothing was sent on the connection that opened.
    EXPECT_TRUE(server.requests().empty());
}

TEST(TcpCanConnectTest, ResolvesAHostName) {
    LoopbackHttpServer server(ok, "127.0.0.1");
    EXPECT_TRUE(base::tcp_can_connect("localhost", server.port(), 0.6));
}

#ifdef __linux__
// A listener whose accept queue is full drops new connection requests, so the
// attempt can only end by its time-out.
TEST(TcpCanConnectTest, GivesUpAfterTheTimeOut) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(0x7f000009);  // 127.0.0.9
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    EXPECT_TRUE(base::tcp_can_connect("127.0.0.9", port, 0.25));  // fills the queue
    EXPECT_FALSE(base::tcp_can_connect("127.0.0.9", port, 0.25));
    ::close(fd);
}
#endif

TEST(LocalIpv4TowardsTest, LoopbackAndBadAddresses) {
    EXPECT_EQ(base::local_ipv4_towards("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(base::local_ipv4_towards("not an address"), std::nullopt);
    EXPECT_EQ(base::local_ipv4_towards(""), std::nullopt);
}

}  // namespace
