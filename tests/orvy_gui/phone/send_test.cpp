// The Send to VLC steps: the start taken on the UI thread and the worker's log.
#include <gtest/gtest.h>

#include "orvy_gui/phone/phone.h"
#include "tests/orvy_gui/phone/loopback.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using testing_support::TempDir;

// An address refusal comes before a rendering refusal, and a plan with a refusal carries no paths.
// Files are matched by name inside the output folder, so what counts is what exists on disk at the
// moment of the call.
TEST(PlanSendTest, RefusalsAndTheExistingFilesInQueueOrder) {
    TempDir dir;
    testing_support::write_bytes(dir / "b.mp3", "b");
    testing_support::write_bytes(dir / "a.mp3", "a");
    const std::string outdir = dir.path().string();

    // The file a.mp3 exists here, so the refusal can come from the blank address alone.
    auto none = phone::plan_send(" \t", outdir, {"a.mp3"});
    EXPECT_EQ(none.refusal, "no VLC address; press Find phone first");
    EXPECT_TRUE(none.paths.empty());

    auto unrendered = phone::plan_send("203.0.113.20", outdir, {"x.mp3", "y.mp3"});
    EXPECT_EQ(unrendered.refusal, "nothing rendered yet");
    EXPECT_EQ(phone::plan_send("203.0.113.20", outdir, {}).refusal, "nothing rendered yet");

    // Spaces around the address are trimmed. gone.mp3 is dropped without a refusal because other
    // files remain, and the paths keep the order of the list, b before a, not the order of the
    // alphabet.
    auto some = phone::plan_send("  203.0.113.20 ", outdir, {"b.mp3", "gone.mp3", "a.mp3"});
    EXPECT_EQ(some.refusal, "");
    EXPECT_EQ(some.host, "203.0.113.20");
    EXPECT_EQ(some.paths, (std::vector<std::filesystem::path>{dir / "b.mp3", dir / "a.mp3"}));

    // The output folder is taken as it stands, not trimmed.
    EXPECT_EQ(phone::plan_send("h", outdir + " ", {"a.mp3"}).refusal, "nothing rendered yet");
}

// Log lines and pauses go into one list, so a test sees where each pause falls between two files.
// Both functions capture `this`, so the Log must outlive the send and must not be moved meanwhile.
struct Log {
    std::vector<std::string> lines;
    phone::Say say() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    // Notes the pause and returns at once, so the tests don't wait. std::to_string prints six
    // decimals: a gap of 2 s becomes "(pause 2.000000)".
    phone::Sleep sleep() {
        return [this](double s, std::stop_token) {
            lines.push_back("(pause " + std::to_string(s) + ")");
        };
    }
};

std::vector<std::filesystem::path> three_files(const TempDir& dir) {
    std::vector<std::filesystem::path> paths;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        paths.push_back(dir / name);
        testing_support::write_bytes(paths.back(), name);
    }
    return paths;
}

TEST(SendWorkerTest, AllAcceptedAsksForTheQueueToBeCleared) {
    TempDir dir;
    LoopbackHttpServer server([](const ServerRequest&) {
        ServerReply reply;
        reply.body = "{\"ok\":1}";
        return reply;
    });
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    Log log;
    EXPECT_TRUE(phone::send_worker(host, three_files(dir), log.say(), log.sleep()).all_sent());
    // Three files make two pauses, as there is none after the last one. The worker's own lines end
    // with the count; READY_LINE is not among them.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "sending 3 file(s) to " + host + " ...",
                             "  a.mp3  -> HTTP 200 {\"ok\":1}",
                             "(pause 2.000000)",
                             "  b.mp3  -> HTTP 200 {\"ok\":1}",
                             "(pause 2.000000)",
                             "  c.mp3  -> HTTP 200 {\"ok\":1}",
                             "sent 3 file(s)",
                         }));
    EXPECT_EQ(phone::READY_LINE, "ready for the next batch");
}

TEST(SendWorkerTest, OneOfThreeRefusedKeepsTheQueue) {
    TempDir dir;
    LoopbackHttpServer server([](const ServerRequest& r) {
        ServerReply reply;
        // The raw body is searched for the filename parameter of the form, which is enough to
        // single out one file without parsing the upload.
        if (r.body.find("filename=\"b.mp3\"") != std::string::npos) {
            reply.status = 500;
            reply.reason = "Internal Server Error";
        }
        return reply;
    });
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    Log log;
    EXPECT_FALSE(phone::send_worker(host, three_files(dir), log.say(), log.sleep()).all_sent());
    // An empty reply body still leaves the space after "HTTP 200". The refused file doesn't stop
    // the send: the pause follows it, c.mp3 goes up, and the count covers the two accepted files.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "sending 3 file(s) to " + host + " ...",
                             "  a.mp3  -> HTTP 200 ",
                             "(pause 2.000000)",
                             "  FAILED b.mp3: HTTP error 500: Internal Server Error",
                             "(pause 2.000000)",
                             "  c.mp3  -> HTTP 200 ",
                             "sent 2 file(s)",
                             "if uploads keep failing, open http://" + host +
                                 "/ in a browser and drag the files instead",
                         }));
}

TEST(SendWorkerTest, NothingReachable) {
    TempDir dir;
    const std::string host = "127.0.0.1:" + std::to_string(phone_testing::unused_port());
    Log log;
    EXPECT_FALSE(phone::send_worker(host, three_files(dir), log.say(), log.sleep()).all_sent());
    // One line per file, its failure; no "sent" line.
    ASSERT_EQ(log.lines.size(), 7u);
    // The seven lines are the heading at 0, the three results at 1, 3 and 5, the two pauses at 2
    // and 4, and the hint at 6.
    EXPECT_EQ(log.lines[0], "sending 3 file(s) to " + host + " ...");
    EXPECT_EQ(log.lines[2], "(pause 2.000000)");
    EXPECT_EQ(log.lines[4], "(pause 2.000000)");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(log.lines[1 + 2 * i].rfind(
                      "  FAILED " + std::string(1, char('a' + i)) + ".mp3: Failed to connect", 0),
                  0u)
            << log.lines[1 + 2 * i];
    EXPECT_EQ(log.lines[6], "if uploads keep failing, open http://" + host +
                                "/ in a browser and drag the files instead");
}

}  // namespace
