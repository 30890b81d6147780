#include "base/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "base/errors.h"
#include "tests/support/http_server.h"
#include "tests/support/stop_during.h"
#include "tests/support/support.h"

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

// A transfer is given up when no byte has moved for the stall limit, however
// long it has run; a server that keeps sending is never stalled.
TEST(HttpTest, AStallEndsTheTransferAfterTheLimit) {
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        reply.body = std::string(100000, 'x');
        if (r.target == "/stall") reply.stall_after = 1000;
        if (r.target == "/silent") reply.stall_after = 0;
        if (r.target == "/late") reply.delay_ms = 1500;
        return reply;
    });
    for (const char* path : {"/stall", "/silent"}) {
        const auto started = std::chrono::steady_clock::now();
        try {
            base::http_request({.url = server.url(path), .read_timeout = 0.5});
            ADD_FAILURE() << path << ": no error";
        } catch (const base::IOError& e) {
            EXPECT_EQ(std::string(e.what()),
                      server.url(path) + ": the transfer stalled (no data for 0.5 s)");
        }
        // The check runs about once a second while nothing moves.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << path;
    }
    // A reply that takes longer than the limit to start is stalled too; one
    // that starts within it is not.
    EXPECT_THROW(base::http_request({.url = server.url("/late"), .read_timeout = 0.5}),
                 base::IOError);
    EXPECT_EQ(base::http_request({.url = server.url("/late"), .read_timeout = 5}).body.size(),
              100000u);
}

// A stop ends a transfer on which nothing moves long before any time-out:
// a reply that never starts, one that stops after its head, one that stops
// mid-body; asked of a request and of a download alike.
TEST(HttpTest, AStopEndsATransferOnWhichNothingMoves) {
    std::atomic<bool> release{false};
    LoopbackHttpServer server([&](const ServerRequest& r) {
        ServerReply reply;
        reply.body = std::string(300000, 'x');
        if (r.target == "/mute") {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (r.target == "/head-only") reply.stall_after = 0;
        if (r.target == "/mid-body") reply.stall_after = 100000;
        return reply;
    });
    testing_support::TempDir tmp;
    const struct {
        const char* name;
        std::function<void(const std::string&, std::stop_token)> run;
    } ways[] = {
        {"request", [](const std::string& url,
                       std::stop_token stop) { base::http_request({.url = url, .stop = stop}); }},
        {"download",
         [&](const std::string& url, std::stop_token stop) {
             base::http_download({.url = url, .max_bytes = 1 << 20, .stop = stop}, tmp / "f");
         }},
    };
    for (const auto& way : ways) {
        for (const char* path : {"/mute", "/head-only", "/mid-body"}) {
            const std::string url = server.url(path);
            const auto stopped = testing_support::stop_during(
                [&](std::stop_token stop) { way.run(url, stop); }, std::chrono::milliseconds(300));
            std::cout << "[ measured ] " << way.name << " " << path << ": ended " << stopped.seconds
                      << " s after the stop\n";
            EXPECT_EQ(stopped.error, "Cancelled: " + url + ": cancelled") << way.name << path;
            EXPECT_GE(stopped.seconds, 0) << way.name << path;
            EXPECT_LT(stopped.seconds, 2) << way.name << path;
        }
    }
    release = true;
}

TEST(HttpDownload, WritesTheBodyInPiecesAndReportsThem) {
    const std::size_t piece = base::DOWNLOAD_PIECE_BYTES;
    const std::string body(2 * piece + 100, 'b');
    const struct {
        bool stated;
        std::uintmax_t total;
    } cases[] = {{true, body.size()}, {false, 0}};
    for (const auto& c : cases) {
        LoopbackHttpServer server([&](const ServerRequest&) {
            return ServerReply{.body = body, .content_length = c.stated};
        });
        testing_support::TempDir tmp;
        std::vector<std::pair<std::uintmax_t, std::uintmax_t>> reports;
        base::http_download({.url = server.url("/f"),
                             .max_bytes = body.size(),
                             .progress =
                                 [&](std::uintmax_t got, std::uintmax_t total) {
                                     reports.push_back({got, total});
                                 }},
                            tmp / "f");
        EXPECT_EQ(testing_support::read_bytes(tmp / "f"), body);
        EXPECT_EQ(reports, (std::vector<std::pair<std::uintmax_t, std::uintmax_t>>{
                               {piece, c.total}, {2 * piece, c.total}, {body.size(), c.total}}));
    }
}

TEST(HttpDownload, RefusesWhatItCannotTake) {
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        reply.body = std::string(300000, 'z');
        if (r.target == "/endless") reply.endless = true, reply.content_length = false;
        if (r.target == "/stated") {
            reply.content_length = false;
            reply.headers.push_back({"Content-Length", "99999999999"});
        }
        if (r.target == "/stall") reply.stall_after = 10;
        if (r.target == "/gone") reply.status = 410, reply.reason = "Gone";
        return reply;
    });
    const struct {
        const char* path;
        std::string error;
    } cases[] = {
        {"/endless",
         "RuntimeError: " + server.url("/endless") + ": the download is larger than 1 MB"},
        {"/stated",
         "RuntimeError: " + server.url("/stated") + ": the download is larger than 1 MB"},
        {"/stall",
         "IOError: " + server.url("/stall") + ": the transfer stalled (no data for 0.3 s)"},
        {"/gone", "IOError: " + server.url("/gone") + ": HTTP 410 Gone"},
    };
    testing_support::TempDir tmp;
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::error_of([&] {
                      base::http_download(
                          {.url = server.url(c.path), .max_bytes = 1 << 20, .stall_timeout = 0.3},
                          tmp / "f");
                  }),
                  c.error);
    // The cap itself is allowed.
    EXPECT_NO_THROW(
        base::http_download({.url = server.url("/exact"), .max_bytes = 300000}, tmp / "f"));
    EXPECT_THROW(base::http_download({.url = server.url("/exact"), .max_bytes = 299999}, tmp / "f"),
                 base::RuntimeError);
}

// Servers that would keep a download going for days or send it elsewhere:
// each is given up on, within a bound, with the reason. A download must
// average MIN_DOWNLOAD_RATE over every window of twice its stall limit
// (1 s here), a header's bytes counting as they come.
TEST(HttpDownload, RunawayServersAreGivenUpOn) {
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        reply.body = std::string(5000, 'x');
        if (r.target == "/drip-body") reply.drip_ms = 10;
        if (r.target == "/drip-head") {
            reply.drip_ms = 10;
            reply.headers.push_back({"X-Pad", std::string(5000, 'p')});
        }
        if (r.target == "/to-ftp") {
            reply.status = 302;
            reply.reason = "Found";
            reply.headers.push_back({"Location", "ftp://127.0.0.1:9/lessons.zip"});
        }
        return reply;
    });
    const struct {
        const char* path;
        std::string error_start;
    } cases[] = {
        {"/drip-body", "IOError: " + server.url("/drip-body") + ": the server sends too slowly: "},
        {"/drip-head", "IOError: " + server.url("/drip-head") + ": the server sends too slowly: "},
        {"/to-ftp", "IOError: " + server.url("/to-ftp") +
                        ": the server redirects to an address that is not http or https"},
    };
    testing_support::TempDir tmp;
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const std::string error = testing_support::error_of([&] {
            base::http_download(
                {.url = server.url(c.path), .max_bytes = 1 << 20, .stall_timeout = 0.5}, tmp / "f");
        });
        EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << error;
        if (error.find("too slowly") != std::string::npos) {
            EXPECT_EQ(error.substr(error.size() - 13), " bytes in 1 s") << error;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
    }
}

// What the server did, in the message: a header too large for the client is
// said to be one (not "Out of memory"), and a header that comes slowly but
// steadily is no stall.
TEST(HttpTest, MessagesSayWhatTheServerDid) {
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        reply.body = "ok";
        if (r.target == "/huge-head") reply.headers.push_back({"X-Pad", std::string(1 << 20, 'p')});
        if (r.target == "/slow-head") {
            reply.drip_ms = 10;
            reply.headers.push_back({"X-Pad", std::string(150, 'p')});
        }
        return reply;
    });
    EXPECT_EQ(
        testing_support::error_of([&] { base::http_request({.url = server.url("/huge-head")}); }),
        "IOError: " + server.url("/huge-head") + ": the server's reply header is too large");
    // Each byte of the long header line comes within the stall limit; the
    // whole line takes three times as long.
    const auto slow = base::http_request({.url = server.url("/slow-head"), .read_timeout = 0.5});
    EXPECT_EQ(slow.body, "ok");
    EXPECT_EQ(slow.headers.at("x-pad").size(), 150u);
}

}  // namespace
