#include "base/http.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/support/http_server.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;

TEST(HttpTest, GetHeadPostAndRedirects) {
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        if (r.target == "/old") {
            reply.status = 302;
            reply.reason = "Found";
            reply.headers.push_back({"Location", "/new"});
        } else if (r.method == "POST") {
            reply.body = "got " + r.body + " as " + r.headers.at("content-type");
        } else {
            reply.headers.push_back({"ETag", "\"abc\""});
            reply.body = "hello";
        }
        return reply;
    });
    auto get = base::http_request({.url = server.url("/old")});
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, "hello");
    EXPECT_EQ(get.headers.at("etag"), "\"abc\"");

    auto head = base::http_request({.method = "HEAD", .url = server.url("/x")});
    EXPECT_EQ(head.headers.at("content-length"), "5");
    EXPECT_EQ(head.body, "");

    auto post = base::http_request({.method = "POST",
                                    .url = server.url("/upload"),
                                    .headers = {{"Content-Type", "text/plain"}},
                                    .body = "data"});
    EXPECT_EQ(post.body, "got data as text/plain");
}

TEST(HttpTest, CutOffTransferAndRefusedConnectionAreErrors) {
    LoopbackHttpServer server([](const ServerRequest&) {
        ServerReply reply;
        reply.body = std::string(100000, 'x');
        reply.cut_after = 1000;
        return reply;
    });
    EXPECT_THROW(base::http_request({.url = server.url("/")}), base::IOError);
    const int port = server.port();
    // Nothing listens on port 9 of loopback in the test environment.
    EXPECT_THROW(base::http_request({.url = "http://127.0.0.1:9/", .connect_timeout = 2}),
                 base::IOError);
    (void)port;
}

}  // namespace
