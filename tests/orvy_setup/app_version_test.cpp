/*
 * Checks how a version and its release notes are read from a web page and compared with the
 * running program. Tables run the pure text functions on page snippets, then the VersionPage tests
 * send the whole check over HTTP to a loopback server. TORVEK_VERSION_URL points the check at that
 * server, so the variable and the reply have to be in place before app_update_available is called.
 * A failed fetch is expected to come back as an empty result, not as an exception.
 */
#include "orvy_setup/app_version.h"

#include <gtest/gtest.h>

#include <mutex>

#include "tests/orvy_setup/club_server.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/support/http_server.h"

namespace {

using setup_testing::EnvGuard;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using Tuple = std::array<long long, 4>;

TEST(ParseVersion, VersionTable) {
    const struct {
        const char* page;
        std::optional<std::string> version;
        Tuple numbers;
    } cases[] = {
        {"<p>1.01</p>", "1.01", {1, 1, 0, 0}},
        {"Version 1.2.3", "1.2.3", {1, 2, 3, 0}},
        {"<p>1.00</p>", "1.00", {1, 0, 0, 0}},
        {"1.2.3.4.5", "1.2.3.4", {1, 2, 3, 4}},
        {"ver1.2", std::nullopt, {}},
        {"ver1.2.3", "2.3", {2, 3, 0, 0}},
        {"10", std::nullopt, {}},
        {"1.0beta", std::nullopt, {}},
        {"(1.2)", "1.2", {1, 2, 0, 0}},
        {"<span data-v=\"2.5\">x</span> 2.0", "2.0", {2, 0, 0, 0}},
        {"Released 12.05.2024", "12.05.2024", {12, 5, 2024, 0}},
        // Numbers in the notes comment are never the version.
        {"<!-- RELEASE NOTES\n 9.9 fixes\n--><p>1.5</p>", "1.5", {1, 5, 0, 0}},
        {"1.2.3.4x", "1.2.3", {1, 2, 3, 0}},
        {"v_1.2 and 3.4", "3.4", {3, 4, 0, 0}},
        {"caf\xc3\xa9"
         "1.2 or 5.6",
         "5.6",
         {5, 6, 0, 0}},  // a letter before is no boundary
        {"a <> 1.7", "1.7", {1, 7, 0, 0}},
        {"", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto version = setup::parse_version(c.page);
        EXPECT_EQ(version, c.version) << c.page;
        // Rows without a version leave their numbers unused, since there is nothing to convert.
        if (version) {
            EXPECT_EQ(setup::version_tuple(*version), c.numbers) << c.page;
        }
    }
}

// A part that is no number counts as 0 but keeps its place, so "1.x.3" gives 1, 0, 3, 0. Parts
// after the fourth are dropped.
TEST(VersionTuple, FourNumbersMissingPartsZero) {
    const struct {
        const char* text;
        Tuple numbers;
    } cases[] = {
        {"1.00", {1, 0, 0, 0}},
        {"1.0", {1, 0, 0, 0}},
        {"1.0.0.0", {1, 0, 0, 0}},
        {"1.10", {1, 10, 0, 0}},
        {"1.9", {1, 9, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1.x.3", {1, 0, 3, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {" 7 .8", {7, 8, 0, 0}},
        {"1..2", {1, 0, 2, 0}},
        {"\xd9\xa1.\xd9\xa2", {1, 2, 0, 0}},  // Arabic-Indic digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::version_tuple(c.text), c.numbers) << c.text;
    EXPECT_EQ(setup::version_tuple("1.00"), setup::version_tuple("1.0.0.0"));
    // Compared as numbers, 10 is above 9; compared as text, "1.10" would sort below "1.9".
    EXPECT_GT(setup::version_tuple("1.10"), setup::version_tuple("1.9"));
}

// Blank lines are cut at both ends and trailing spaces on each line. Only the first line loses its
// indentation, so nested list items keep theirs.
TEST(ParseReleaseNotes, Cases) {
    const struct {
        const char* what;
        const char* page;
        const char* notes;
    } cases[] = {
        {"blank lines, indentation, trailing spaces",
         "<p>1.01</p><!-- RELEASE NOTES\n\n   Faster downloads   \n    - new voices  \n\n-->",
         "Faster downloads\n    - new voices"},
        {"heading only", "<!-- RELEASE NOTES -->", ""},
        {"colon and a word", "<!--RELEASE NOTES: fixes-->", ": fixes"},
        {"any letter case", "<!--\n  release Notes\nOne\n-->", "One"},
        {"first of two", "<!-- RELEASE NOTES\nfirst\n--><!-- RELEASE NOTES\nsecond\n-->", "first"},
        {"other comments first", "<!-- build 7 --><!-- RELEASE NOTES\nA\n-->", "A"},
        {"empty lines between notes kept", "<!-- RELEASE NOTES\nA\n\n\nB\n-->", "A\n\n\nB"},
        {"CR LF line ends", "<!-- RELEASE NOTES\r\nA \r\nB\r\n-->", "A\nB"},
        {"no comment", "<p>1.01</p>", ""},
        {"never closed", "<!-- RELEASE NOTES\nA\n", ""},
        {"not the heading", "<!-- NOTES\nA\n-->", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::parse_release_notes(c.page), c.notes) << c.what;
}

// The maker's version page on loopback.
class VersionPage : public ::testing::Test {
  protected:
    void SetUp() override { env_.set("TORVEK_VERSION_URL", server_.url("/version.html")); }
    void serve(ServerReply reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }
    // Takes no lock itself: the overload it calls locks mutex_, which cannot be locked twice by
    // one thread.
    void serve(const std::string& page) {
        ServerReply reply;
        reply.body = page;
        serve(reply);
    }
    std::mutex mutex_;
    ServerReply reply_;
    // Declared after mutex_ and reply_, so both exist before the handler can run and outlive the
    // server.
    LoopbackHttpServer server_{[this](const ServerRequest&) {
        std::lock_guard lock(mutex_);
        return reply_;
    }};
    EnvGuard env_;
};

TEST_F(VersionPage, NewerEqualAndOlder) {
    serve("<html><p>1.01</p><!-- RELEASE NOTES\n  Better voices\n--></html>");
    auto result = setup::app_update_available();
    EXPECT_TRUE(result.newer);
    EXPECT_EQ(result.version, "1.01");
    EXPECT_EQ(result.notes, "Better voices");
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Ditmark/1.00");

    // "1.0" and the program's own 1.00 differ as text but are equal as numbers, so the version is
    // reported without being newer.
    serve("<p>1.0</p>");
    result = setup::app_update_available();
    EXPECT_FALSE(result.newer);
    EXPECT_EQ(result.version, "1.0");

    serve("<p>0.99</p>");
    EXPECT_FALSE(setup::app_update_available().newer);
}

TEST_F(VersionPage, OnlyTheFirst64KiBAreRead) {
    serve(std::string(65536, ' ') + "<p>2.0</p>");
    auto result = setup::app_update_available();
    EXPECT_FALSE(result.newer);
    EXPECT_EQ(result.version, std::nullopt);

    // The version starts at byte 65526 and its closing space is byte 65529, so both lie inside the
    // first 65536 bytes. The rest of the long body must not turn the result into a failure.
    serve(std::string(65526, ' ') + "3.1 " + std::string(200000, 'x'));
    result = setup::app_update_available();
    EXPECT_EQ(result.version, "3.1");
}

TEST_F(VersionPage, FailuresMeanNothingIsKnown) {
    ServerReply missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "<p>9.0</p>";
    ServerReply slow;
    slow.body = "<p>9.0</p>";
    slow.delay_ms = 3000;
    ServerReply cut;
    // The version lies within the 5000 bytes that arrive, but an incomplete body of 10010 bytes
    // must not be used at all.
    cut.body = "<p>9.0</p>" + std::string(10000, ' ');
    cut.cut_after = 5000;
    ServerReply no_version;
    no_version.body = "<p>soon</p>";

    const struct {
        const char* what;
        ServerReply reply;
    } cases[] = {
        {"404", missing}, {"too slow", slow}, {"cut off", cut}, {"no version", no_version}};
    for (const auto& c : cases) {
        serve(c.reply);
        // The short limit of 1 makes the reply delayed by 3000 ms arrive too late.
        const auto result = setup::app_update_available(1);
        EXPECT_FALSE(result.newer) << c.what;
        EXPECT_EQ(result.version, std::nullopt) << c.what;
        EXPECT_EQ(result.notes, "") << c.what;
    }

    env_.set("TORVEK_VERSION_URL", setup_testing::closed_url("/version.html"));
    EXPECT_EQ(setup::app_update_available().version, std::nullopt);
}

}  // namespace
