// upload_to_vlc against a server on loopback that reads each request's form
// as the phone would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stop_token>
#include <thread>

#include "base/errors.h"

#include "orvy_gui/phone/phone.h"
#include "tests/orvy_gui/phone/loopback.h"
#include "tests/support/http_server.h"
#include "tests/support/stop_during.h"
#include "tests/support/support.h"

namespace {

using phone_testing::parse_upload;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using testing_support::TempDir;

// Bytes that a text-mode read or a line-based parser would spoil; the first
// file is the size of a short lesson, large enough for a client that would
// otherwise wait for a go-ahead before sending the body.
std::string awkward_bytes(int seed) {
    // The length 12 is given because the literal holds a NUL after "ID3"; without it the string
    // would end after three bytes.
    std::string bytes("ID3\0\r\n\r\n--\n\r", 12);
    // With the 12 bytes in front, seed 0 gives 1,500,012 bytes and the other seeds 3,012.
    const int size = seed == 0 ? 1500000 : 3000;
    // 37 is odd, so 256 steps in a row run through all 256 byte values, and the seed shifts where
    // the run starts. Files of different seeds therefore differ, and a mix-up between them shows.
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((i * 37 + seed) & 0xff);
    return bytes;
}

// Results and pauses share one list in the order they happen, so its indexes alternate: file,
// pause, file. The functions capture `this`, so an Events must stay in place until the upload has
// returned.
struct Events {
    std::vector<std::string> list;
    phone::UploadProgress progress() {
        return [this](const std::string& name, const std::string& detail, phone::Outcome outcome) {
            // The mark between name and detail shows the outcome: " | " for sent, " ? " for a file
            // whose reply is missing and " X " for a failure.
            const char* mark = outcome == phone::Outcome::sent         ? " | "
                               : outcome == phone::Outcome::unanswered ? " ? "
                                                                       : " X ";
            list.push_back(name + mark + detail);
        };
    }
    phone::Sleep sleep() {
        // Records the length of the pause without waiting and ignores the stop token, so it can't
        // serve a test that stops an upload during a pause.
        return [this](double s, std::stop_token) { list.push_back("sleep " + std::to_string(s)); };
    }
};

std::string host_of(const LoopbackHttpServer& server) {
    return server.host() + ":" + std::to_string(server.port());
}

// One file to send, and a phone that takes the connection and then answers
// nothing for five seconds.
struct SilentPhone {
    // The order of the members matters: `file` is built from `dir`, so `dir` has to come first.
    // The server is declared last and so goes first, while the folder still exists.
    TempDir dir;
    std::filesystem::path file = dir / "a.mp3";
    LoopbackHttpServer server{[](const ServerRequest&) { return ServerReply{.delay_ms = 5000}; }};

    SilentPhone() { testing_support::write_bytes(file, "x"); }
    std::string host() const { return host_of(server); }
};

TEST(UploadToVlcTest, EachFileGoesUpAsOneFormWithItsBytesNameAndType) {
    TempDir dir;
    // The names cover a space, letters outside ASCII, double quotes, which have a meaning inside a
    // form header, and an extension other than .mp3.
    const std::vector<std::string> names = {"K7 Koch.mp3", "Übung ß 日本.mp3", "say \"hi\".mp3",
                                            "notes.bin"};
    std::vector<std::filesystem::path> paths;
    for (size_t i = 0; i < names.size(); ++i) {
        // The name passes through a u8string so that the path takes its bytes as UTF-8 whatever
        // the platform's narrow encoding is.
        paths.push_back(dir.path() /
                        std::filesystem::path(std::u8string(names[i].begin(), names[i].end())));
        testing_support::write_bytes(paths.back(), awkward_bytes(static_cast<int>(i)));
    }
    LoopbackHttpServer server([](const ServerRequest&) {
        ServerReply reply;
        reply.body = "{\"ok\": true}\n";
        return reply;
    });
    Events events;
    const auto result =
        phone::upload_to_vlc(host_of(server), paths, events.progress(), 2.0, events.sleep());

    EXPECT_EQ(result.sent, names);
    EXPECT_TRUE(result.failures.empty());
    // The newline at the end of the reply is gone from the detail. Progress shows the names as
    // they are on disk, with their quotes, unlike the filename in the form.
    EXPECT_EQ(events.list, (std::vector<std::string>{
                               "K7 Koch.mp3 | HTTP 200 {\"ok\": true}", "sleep 2.000000",
                               "Übung ß 日本.mp3 | HTTP 200 {\"ok\": true}", "sleep 2.000000",
                               "say \"hi\".mp3 | HTTP 200 {\"ok\": true}", "sleep 2.000000",
                               "notes.bin | HTTP 200 {\"ok\": true}"}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), names.size());
    // A double quote would end the quoted filename parameter early, so it goes out as %22. The
    // other characters travel as plain UTF-8.
    const std::vector<std::string> sent_names = {"K7 Koch.mp3", "Übung ß 日本.mp3",
                                                 "say %22hi%22.mp3", "notes.bin"};
    const std::vector<std::string> types = {"audio/mpeg", "audio/mpeg", "audio/mpeg",
                                            "application/octet-stream"};
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto up = parse_upload(requests[i]);
        EXPECT_EQ(up.error, "");
        EXPECT_EQ(up.field, "file");
        EXPECT_EQ(up.filename, sent_names[i]);
        EXPECT_EQ(up.type, types[i]);
        // With == inside EXPECT_TRUE a mismatch prints the file's name instead of a megabyte and a
        // half of bytes.
        EXPECT_TRUE(up.bytes == awkward_bytes(static_cast<int>(i))) << names[i];
        EXPECT_EQ(requests[i].headers.at("host"), host_of(server));
    }
}

TEST(UploadToVlcTest, ARefusedFileFailsAloneAndTheOthersGoUp) {
    TempDir dir;
    std::vector<std::filesystem::path> paths;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        paths.push_back(dir / name);
        testing_support::write_bytes(paths.back(), name);
    }
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        if (r.body.find("filename=\"b.mp3\"") != std::string::npos) {
            reply.status = 500;
            reply.reason = "Internal Server Error";
            reply.body = "disk full";
        }
        return reply;
    });
    Events events;
    const auto result =
        phone::upload_to_vlc(host_of(server), paths, events.progress(), 2.0, events.sleep());
    EXPECT_EQ(result.sent, (std::vector<std::string>{"a.mp3", "c.mp3"}));
    using Failures = std::vector<std::pair<std::string, std::string>>;
    // The reason is built from the status line, "500" and "Internal Server Error"; the reply's
    // body "disk full" is not part of it.
    EXPECT_EQ(result.failures, (Failures{{"b.mp3", "HTTP error 500: Internal Server Error"}}));
    // Index 2 is the second file, since index 1 holds the pause after the first.
    EXPECT_EQ(events.list[2], "b.mp3 X HTTP error 500: Internal Server Error");
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST(UploadToVlcTest, NothingReachableFailsEveryFileWithThePausesBetween) {
    TempDir dir;
    std::vector<std::filesystem::path> paths;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        paths.push_back(dir / name);
        testing_support::write_bytes(paths.back(), "x");
    }
    const std::string host = "127.0.0.1:" + std::to_string(phone_testing::unused_port());
    Events events;
    const auto result = phone::upload_to_vlc(host, paths, events.progress(), 2.0, events.sleep());
    EXPECT_TRUE(result.sent.empty());
    ASSERT_EQ(result.failures.size(), 3u);
    // Three results and two pauses: a failed file is followed by the same pause as a sent one.
    ASSERT_EQ(events.list.size(), 5u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.failures[i].first, paths[i].filename().string());
        // The client's reason, without the address the log shows anyway.
        EXPECT_EQ(result.failures[i].second.rfind("Failed to connect", 0), 0u)
            << result.failures[i].second;
        EXPECT_LE(result.failures[i].second.size(), 80u);
        // The detail holds the same reason, cut at 120 instead of 80 characters.
        EXPECT_EQ(events.list[2 * i].rfind(
                      result.failures[i].first + " X " + result.failures[i].second, 0),
                  0u);
    }
    EXPECT_EQ(events.list[1], "sleep 2.000000");
    EXPECT_EQ(events.list[3], "sleep 2.000000");
}

TEST(UploadToVlcTest, ReplyDetail) {
    // `detail` is the text expected after the " | " mark, and `name` labels the row in a failure
    // message.
    struct Row {
        const char* name;
        int status;
        std::string body;
        std::string detail;
    };
    const std::string e_acute = "\xc3\xa9";
    std::string e_acutes;
    // The body starts with two spaces and a newline, so 397 of the first 400 bytes are left for
    // the accents: 198 whole ones in 396 bytes and half of another. With the replacement character
    // that makes 199 characters, still within the limit of 200.
    for (int i = 0; i < 198; ++i)
        e_acutes += e_acute;
    const std::vector<Row> rows = {
        {"empty body keeps the space", 200, "", "HTTP 200 "},
        {"white space trimmed", 201, " \r\n\tstored \n", "HTTP 201 stored"},
        {"200 characters of the reply", 200, std::string(300, 'a'),
         "HTTP 200 " + std::string(200, 'a')},
        // 400 bytes end inside a two-byte character, which becomes U+FFFD.
        {"400 bytes of the reply", 200,
         "  \n" +
             [&] {
                 std::string s;
                 for (int i = 0; i < 300; ++i)
                     s += e_acute;
                 return s;
             }(),
         "HTTP 200 " + e_acutes + "\xef\xbf\xbd"},
        {"any 2xx is success", 299, "error: not really", "HTTP 299 error: not really"},
    };
    TempDir dir;
    testing_support::write_bytes(dir / "a.mp3", "x");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh server for each row, because its handler refers to that row. One file goes up,
        // so the list has a single entry and no pause.
        LoopbackHttpServer server([&](const ServerRequest&) {
            ServerReply reply;
            reply.status = row.status;
            reply.body = row.body;
            return reply;
        });
        Events events;
        const auto result = phone::upload_to_vlc(host_of(server), {dir / "a.mp3"},
                                                 events.progress(), 2.0, events.sleep());
        EXPECT_EQ(result.sent, std::vector<std::string>{"a.mp3"});
        EXPECT_EQ(events.list, std::vector<std::string>{"a.mp3 | " + row.detail});
    }
}

TEST(UploadToVlcTest, LongErrorsAreCutTo120And80Characters) {
    TempDir dir;
    testing_support::write_bytes(dir / "a.mp3", "x");
    // The two-byte letter stands right at the start of the reason, so a cut that counted bytes
    // would come out one "r" too short in both texts.
    const std::string reason = "Ö" + std::string(200, 'r');
    LoopbackHttpServer server([&](const ServerRequest&) {
        ServerReply reply;
        reply.status = 503;
        reply.reason = reason;
        return reply;
    });
    Events events;
    const auto result = phone::upload_to_vlc(host_of(server), {dir / "a.mp3"}, events.progress());
    const std::string full = "HTTP error 503: " + reason;
    // Characters, not bytes: "Ö" is one character of two bytes.
    ASSERT_EQ(result.failures.size(), 1u);
    // "HTTP error 503: " takes 16 characters, so 80 characters are those, the "Ö" and 63 times
    // "r", which is 81 bytes. The limit of 120 gives 121 bytes in the same way.
    EXPECT_EQ(result.failures[0].second, full.substr(0, 81));
    EXPECT_EQ(events.list, std::vector<std::string>{"a.mp3 X " + full.substr(0, 121)});
}

TEST(UploadToVlcTest, AFileThatCannotBeReadFailsAndTheSendGoesOn) {
    TempDir dir;
    testing_support::write_bytes(dir / "a.mp3", "aaa");
    testing_support::write_bytes(dir / "d.mp3", "ddd");
    // A directory with the name of a file exists but has no bytes to read, so its reason must
    // differ from that of a file that is gone.
    std::filesystem::create_directory(dir / "c.mp3");
    LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{}; });
    Events events;
    const auto result = phone::upload_to_vlc(
        host_of(server), {dir / "a.mp3", dir / "gone.mp3", dir / "c.mp3", dir / "d.mp3"},
        events.progress(), 2.0, events.sleep());
    EXPECT_EQ(result.sent, (std::vector<std::string>{"a.mp3", "d.mp3"}));
    using Failures = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(result.failures,
              (Failures{{"gone.mp3", "file not found"}, {"c.mp3", "cannot read the file"}}));
    EXPECT_EQ(events.list.size(), 7u);  // four files, three pauses
    // The two bad files fail before a request is made for them, so the second request the server
    // sees is already that of d.mp3.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(parse_upload(server.requests()[1]).bytes, "ddd");
}

// A phone that takes the whole file and then answers nothing, or answers
// after the stall limit, has the file: it is "sent, reply missing", neither
// sent nor failed, and the wait for the reply was announced. A reply that
// comes late but within the limit is a success. A phone that cannot be
// reached at all is a failure.
TEST(UploadToVlcTest, AMissingReplyIsToldApartFromAFailedUpload) {
    TempDir dir;
    const std::filesystem::path file = dir / "a.mp3";
    const std::string bytes = awkward_bytes(1);
    testing_support::write_bytes(file, bytes);
    // Held by pointer because the last row runs without a server, and because the delay differs
    // from row to row.
    const auto phone_replying_after = [](int ms) {
        return std::make_unique<LoopbackHttpServer>(
            [ms](const ServerRequest&) { return ServerReply{.body = "{}", .delay_ms = ms}; });
    };
    // The replies are timed in milliseconds but the stall limit in seconds: 2500 ms is past a
    // limit of 1 s, while 1200 ms is within one of 4 s. The unreachable row has no event text,
    // since its wording comes from the client and only its start is checked.
    const struct {
        const char* name;
        int reply_ms;  // -1: nothing listens
        double stall;
        std::string event;
        bool waited;
    } cases[] = {
        {"never replies", 5000, 1, "a.mp3 ? sent, reply missing (the phone stopped answering)",
         true},
        {"replies after the limit", 2500, 1,
         "a.mp3 ? sent, reply missing (the phone stopped answering)", true},
        {"replies late within the limit", 1200, 4, "a.mp3 | HTTP 200 {}", true},
        {"cannot be reached", -1, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LoopbackHttpServer> server;
        // Starts as an address that nobody answers and is replaced when the row has a server, so
        // the row with -1 needs no code of its own.
        std::string host = "127.0.0.1:" + std::to_string(phone_testing::unused_port());
        if (c.reply_ms >= 0) {
            server = phone_replying_after(c.reply_ms);
            host = host_of(*server);
        }
        phone::UploadOptions options;
        options.stall = c.stall;
        std::vector<std::string> waited;
        // Called with the file's name once the upload has begun to wait for the reply. The row
        // that ends in success also expects the call, but the row without a connection must not
        // make it.
        options.waiting = [&](const std::string& name) { waited.push_back(name); };
        Events events;
        const auto result =
            phone::upload_to_vlc(host, {file}, events.progress(), 0, events.sleep(), options);
        ASSERT_EQ(events.list.size(), 1u);
        EXPECT_EQ(waited,
                  c.waited ? std::vector<std::string>{"a.mp3"} : std::vector<std::string>{});
        // A missing reply is enough to make all_sent() false although nothing failed, so a caller
        // has to look at `unanswered` as well as `failures`.
        EXPECT_EQ(result.all_sent(), c.reply_ms == 1200);
        if (c.reply_ms < 0) {
            EXPECT_TRUE(events.list[0].starts_with("a.mp3 X "));
            EXPECT_EQ(result.failures.size(), 1u);
            EXPECT_TRUE(result.unanswered.empty());
            continue;
        }
        EXPECT_EQ(events.list[0], c.event);
        // The phone stored the whole file each time.
        ASSERT_EQ(server->requests().size(), 1u);
        // The body arrived complete even where the reply was missing, which is what sets this
        // outcome apart from a failure.
        EXPECT_EQ(parse_upload(server->requests()[0]).bytes, bytes);
        EXPECT_TRUE(result.failures.empty());
        if (c.reply_ms == 1200) {
            EXPECT_EQ(result.sent, std::vector<std::string>{"a.mp3"});
        } else {
            EXPECT_EQ(result.unanswered, std::vector<std::string>{"a.mp3"});
            EXPECT_TRUE(result.sent.empty());
        }
    }
}

// The bytes of each file are reported as they go out, up to its size.
TEST(UploadToVlcTest, BytesSentPerFile) {
    TempDir dir;
    const std::string big(3'000'000, 'b');
    testing_support::write_bytes(dir / "a.mp3", big);
    testing_support::write_bytes(dir / "c.mp3", "c");
    LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{}; });
    std::map<std::string, std::vector<std::uintmax_t>> seen;
    phone::UploadOptions options;
    // Gets the file's name, the bytes sent so far and the file's size. The count belongs to the
    // one file, not to the whole upload: c.mp3 ends at 1 after three million bytes of a.mp3.
    options.bytes = [&](const std::string& name, std::uintmax_t sent, std::uintmax_t size) {
        EXPECT_LE(sent, size);
        seen[name].push_back(sent);
    };
    // Progress and sleep may be empty functions; the gap here is 0.
    const auto result =
        phone::upload_to_vlc(host_of(server), {dir / "a.mp3", dir / "c.mp3"}, {}, 0, {}, options);
    EXPECT_EQ(result.sent, (std::vector<std::string>{"a.mp3", "c.mp3"}));
    // An ASSERT, because back() on an empty vector below would be undefined. The sorted check
    // allows the same count to be reported twice but not a step back.
    ASSERT_FALSE(seen["a.mp3"].empty());
    EXPECT_TRUE(std::is_sorted(seen["a.mp3"].begin(), seen["a.mp3"].end()));
    EXPECT_EQ(seen["a.mp3"].back(), big.size());
    EXPECT_EQ(seen["c.mp3"].back(), 1u);
}

// A stop ends the upload at once, whether a file is on its way to a phone
// that answers nothing or the upload pauses between two files; the file
// being sent is not counted and the files after it are not tried.
TEST(UploadToVlcTest, AStopEndsTheUpload) {
    const SilentPhone silent;
    LoopbackHttpServer quick([](const ServerRequest&) { return ServerReply{}; });
    // The first row has nothing sent, because the stop meets the first file before its reply. In
    // the second row the first file is already accepted and the stop falls into the ten seconds
    // before the next.
    const struct {
        const char* when;
        std::string host;
        double gap;
        std::vector<std::string> sent;
    } cases[] = {
        {"while a file goes out", silent.host(), 0, {}},
        {"in the pause between files", host_of(quick), 10, {"a.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        phone::UploadResult result;
        const auto stopped = testing_support::stop_during(
            [&](std::stop_token stop) {
                phone::UploadOptions options;
                options.stop = stop;
                // The same file is listed twice so that there is one left that must not be tried.
                // The real sleep_seconds is passed because the pause itself has to react to the
                // stop token.
                result = phone::upload_to_vlc(c.host, {silent.file, silent.file}, {}, c.gap,
                                              phone::sleep_seconds, options);
            },
            std::chrono::milliseconds(300));
        std::cout << "[ measured ] upload stopped " << c.when << ": ended " << stopped.seconds
                  << " s after the stop\n";
        // Being stopped is an outcome of its own: the file that was on its way appears neither
        // under `sent` nor under `failures`.
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.sent, c.sent);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_GE(stopped.seconds, 0);
        // Two seconds is well below both the five-second silence and the ten-second pause, so an
        // upload that sat out either of them would fail here.
        EXPECT_LT(stopped.seconds, 2);
    }
}

TEST(UploadToVlcTest, AHostNameWorksAsTyped) {
    TempDir dir;
    testing_support::write_bytes(dir / "a.mp3", "x");
    LoopbackHttpServer server([](const ServerRequest&) { return ServerReply{}; });
    // The name is resolved by the client, and the gap, the sleep and the progress function are
    // left at their defaults.
    const auto result =
        phone::upload_to_vlc("localhost:" + std::to_string(server.port()), {dir / "a.mp3"});
    EXPECT_EQ(result.sent, std::vector<std::string>{"a.mp3"});
}

}  // namespace
