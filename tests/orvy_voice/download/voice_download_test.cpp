/*
 * Tests a voice download from end to end against a small HTTP server on the loopback address, with
 * the environment variable for the repository pointing at it. A download builds the URLs from the
 * parts of the voice's name, fetches the config and then the model, checks both and only then puts
 * them under their final names. The tests therefore look at three things: the requests made, the
 * error's text, and the folder afterwards. After a failure the folder must hold just what it held
 * before, with no temporary file left in it.
 */
#include "orvy_voice/download/voice_download.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>

#include "base/errors.h"
#include "tests/orvy_voice/download/test_voice.h"
#include "tests/support/http_server.h"
#include "tests/support/stop_during.h"
#include "tests/support/support.h"
#include "tests/support/voice_repository.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::read_bytes;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using testing_support::TempDir;
using testing_support::VoiceRepository;

// The folder below follows from this name: "en_US-tester-low" splits at its hyphens into en_US,
// tester and low, and the part before the underscore, en, comes first.
constexpr const char* kName = "en_US-tester-low";
constexpr const char* kDir = "/voices/en/en_US/tester/low/";

// Points the voice repository at `url` for one test.
class RepositoryOverride {
  public:
    // The environment belongs to the whole process, so the change is tied to the life of a local
    // object and undone when the test ends, also when an ASSERT returns early. The old value is
    // copied first, because setenv may make the pointer from getenv invalid.
    explicit RepositoryOverride(const std::string& url) {
        if (const char* old = std::getenv("TORVEK_VOICE_REPO")) saved_ = old;
        setenv("TORVEK_VOICE_REPO", url.c_str(), 1);
    }
    ~RepositoryOverride() {
        if (saved_.empty())
            unsetenv("TORVEK_VOICE_REPO");
        else
            setenv("TORVEK_VOICE_REPO", saved_.c_str(), 1);
    }

  private:
    // Empty when the variable was not set, and then the destructor removes the variable instead of
    // restoring a value.
    std::string saved_;
};

// The repository's root has no trailing slash on purpose.
struct Repository : VoiceRepository {
    // Since the root is "/voices", the URL builder has to put in the slash before "en/" itself.
    // The URL test further down gives a root that already ends in one, so both forms are covered.
    Repository() : VoiceRepository(kName, "en/en_US/tester/low/", "/voices") {}
    void put_voice(const std::string& model = test_voice::model(),
                   const std::string& config = test_voice::config()) {
        // The config comes first and the model second, the same order in which a download asks for
        // them.
        serve(ServerReply{.body = config}, ServerReply{.body = model});
    }
};

// Lists whatever is in the folder, so a forgotten temporary file shows up as an extra name. The
// names are sorted because a directory is read in no fixed order.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(VoiceUrl, FollowsTheRepositoryLayout) {
    // A value from the developer's own environment would replace the default repository and break
    // the first comparison.
    unsetenv("TORVEK_VOICE_REPO");
    EXPECT_EQ(voice::voice_url("en_US-lessac-high", ".onnx"),
              std::string(voice::DEFAULT_VOICE_REPOSITORY) +
                  "en/en_US/lessac/high/en_US-lessac-high.onnx");
    RepositoryOverride local("http://127.0.0.1:1/repo/");
    // Only hyphens separate the parts: the underscore in "thorsten_emotional" stays, while the one
    // in "de_DE" marks the end of the language, "de".
    EXPECT_EQ(voice::voice_url("de_DE-thorsten_emotional-medium", ".onnx.json"),
              "http://127.0.0.1:1/repo/de/de_DE/thorsten_emotional/medium/"
              "de_DE-thorsten_emotional-medium.onnx.json");
}

// A name becomes part of a URL path, so its form is strict: three parts between hyphens, none of
// them empty, and a language with an underscore and text before it. Slashes, dots and spaces are
// refused, which also rules out "../" and a name that already has its suffix.
TEST(VoiceUrl, RefusesNamesThatAreNotVoiceNames) {
    for (const char* bad : {"", "en_US-lessac", "en_US-lessac-high-x", "enUS-lessac-high",
                            "_US-lessac-high", "en_US--high", "../en_US-lessac-high",
                            "en_US-les/sac-high", "en_US-lessac-high.onnx", "en_US-les sac-high"})
        EXPECT_THROW(voice::voice_url(bad, ".onnx"), base::ValueError) << bad;
}

TEST(DownloadVoice, FetchesTheConfigAndTheModelIntoTheFolder) {
    Repository repo;
    repo.put_voice();
    TempDir tmp;
    // This folder does not exist yet, so the download has to create it.
    const fs::path folder = tmp / "voices";

    std::vector<std::string> lines;
    const fs::path model =
        voice::download_voice(kName, folder, [&](const std::string& l) { lines.push_back(l); });

    EXPECT_EQ(model, folder / "en_US-tester-low.onnx");
    EXPECT_EQ(read_bytes(model), test_voice::model());
    EXPECT_EQ(read_bytes(folder / "en_US-tester-low.onnx.json"), test_voice::config());
    EXPECT_EQ(folder_entries(folder),
              (std::vector<std::string>{"en_US-tester-low.onnx", "en_US-tester-low.onnx.json"}));
    EXPECT_TRUE(lines.empty());  // small files: no progress lines
    const auto requests = repo.http().requests();
    ASSERT_EQ(requests.size(), 2u);
    // The config is asked for before the model, and each file just once.
    EXPECT_EQ(requests[0].target, std::string(kDir) + "en_US-tester-low.onnx.json");
    EXPECT_EQ(requests[1].target, std::string(kDir) + "en_US-tester-low.onnx");
}

TEST(DownloadVoice, A404NamesTheUrlAndStatusAndLeavesNothing) {
    Repository repo;
    // The config is served in full and only the model is missing, so the empty folder at the end
    // shows that a config which did arrive is not left behind alone.
    repo.serve(ServerReply{.body = test_voice::config()}, std::nullopt);
    TempDir tmp;
    try {
        voice::download_voice(kName, tmp.path());
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        EXPECT_EQ(std::string(e.what()), repo.url(".onnx") + ": HTTP 404 Not Found");
    }
    EXPECT_TRUE(folder_entries(tmp.path()).empty());
}

TEST(DownloadVoice, ACutOffTransferLeavesNoVoiceAndKeepsTheOldOne) {
    Repository repo;
    // The reply promises 200000 bytes and ends after 70000, so the transfer fails partway through
    // the model, after the config has arrived whole.
    repo.serve(ServerReply{.body = test_voice::config()},
               ServerReply{.body = test_voice::model_of_size(200000), .cut_after = 70000});
    TempDir tmp;
    EXPECT_THROW(voice::download_voice(kName, tmp.path()), base::IOError);
    EXPECT_TRUE(folder_entries(tmp.path()).empty());

    // A voice that was there before stays as it was.
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx", "old model");
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx.json", "{\"old\": true}");
    // The repository still serves the same cut reply, so this is the same failure, now with files
    // to lose.
    EXPECT_THROW(voice::download_voice(kName, tmp.path()), base::IOError);
    EXPECT_EQ(read_bytes(tmp / "en_US-tester-low.onnx"), "old model");
    EXPECT_EQ(read_bytes(tmp / "en_US-tester-low.onnx.json"), "{\"old\": true}");
    // With both old files proved intact, a count of 2 leaves no room for a temporary file.
    EXPECT_EQ(folder_entries(tmp.path()).size(), 2u);
}

TEST(DownloadVoice, ProgressLineEveryFiveMegabytesWhenTheSizeIsKnown) {
    Repository repo;
    const long long MiB = 1024 * 1024;
    // The size is 12 MB and 300 bytes, so marks are passed at 5 and 10 MB, the next one at 15 is
    // never reached, and the total is shown rounded down to 12. The end of the file gets no line
    // of its own.
    const std::string model = test_voice::model_of_size(12 * MiB + 300);
    repo.put_voice(model);
    TempDir tmp;
    std::vector<std::string> lines;
    voice::download_voice(kName, tmp.path(), [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"  5 of 12 MB", "  10 of 12 MB"}));

    // Without a stated length there is nothing to measure against.
    repo.serve(ServerReply{.body = test_voice::config()},
               ServerReply{.body = model, .content_length = false});
    // The lines of the first download would otherwise still be there and hide whether the second
    // one added any.
    lines.clear();
    voice::download_voice(kName, tmp.path(), [&](const std::string& l) { lines.push_back(l); });
    EXPECT_TRUE(lines.empty());
    // This second download replaced the voice of the first. Its size shows that a reply without a
    // stated length is still received to the end.
    EXPECT_EQ(fs::file_size(tmp / "en_US-tester-low.onnx"), static_cast<uintmax_t>(12 * MiB + 300));
}

// The model's bytes are handed on from the first piece to the last, with
// the stated length, or 0 when none was stated.
TEST(DownloadVoice, ByteProgressCountsTheModelToItsEnd) {
    const std::string model = test_voice::model_of_size(300000);
    for (const bool stated : {true, false}) {
        SCOPED_TRACE(stated ? "length stated" : "no length");
        Repository repo;
        repo.serve(ServerReply{.body = test_voice::config()},
                   ServerReply{.body = model, .content_length = stated});
        TempDir tmp;
        std::vector<std::pair<std::uintmax_t, std::uintmax_t>> bytes;
        // The empty arguments switch off the progress lines and the stop, so that only the byte
        // callback is watched.
        voice::download_voice(kName, tmp.path(), {}, base::DEFAULT_STALL_SECONDS, {},
                              [&](std::uintmax_t got, std::uintmax_t total) {
                                  bytes.push_back({got, total});
                              });
        const std::uintmax_t total = stated ? model.size() : 0;
        ASSERT_FALSE(bytes.empty());
        // The first report comes after one piece of 64 KB and already carries the model's total,
        // so the config, which was fetched earlier, is not reported.
        EXPECT_EQ(bytes.front(), (std::pair<std::uintmax_t, std::uintmax_t>{65536, total}));
        EXPECT_EQ(bytes.back(), (std::pair<std::uintmax_t, std::uintmax_t>{model.size(), total}));
        // Pairs compare by their first member first, so this means that the count of received
        // bytes never goes back.
        EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
    }
}

// A stop while either file arrives from a repository that has stopped
// sending ends the download at once and leaves the installed voice as it was.
TEST(DownloadVoice, AStopMidDownloadLeavesTheInstalledVoiceByteIdentical) {
    const std::string model = test_voice::model_of_size(300000);
    // Each case stalls one of the two files partway: the config after 10 bytes, or the model after
    // 100000 of its 300000. The error has to name the file that stalled.
    const struct {
        const char* what;
        ServerReply config, model;
        const char* stalled;  // the file that stalls
    } cases[] = {
        {"config",
         {.body = test_voice::config(), .stall_after = 10},
         {.body = model},
         ".onnx.json"},
        {"model", {.body = test_voice::config()}, {.body = model, .stall_after = 100000}, ".onnx"},
    };
    TempDir tmp;
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx", "old model");
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx.json", "{\"old\": true}");
    // The snapshot must be taken after the old files are written and before the first download. It
    // serves both cases, so harm done by the first would show in the second as well.
    const testing_support::InstalledVoice before{tmp.path(), kName};
    Repository repo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        repo.serve(c.config, c.model);
        // The 300 milliseconds let the transfer get under way and reach the point where the server
        // goes quiet, so that the stop meets a download that is waiting for data.
        const auto stopped = testing_support::stop_during(
            [&](std::stop_token stop) {
                voice::download_voice(kName, tmp.path(), {}, base::DEFAULT_STALL_SECONDS, stop);
            },
            std::chrono::milliseconds(300));
        std::cout << "[ measured ] voice download stopped while the " << c.what
                  << " stalled: ended " << stopped.seconds << " s after the stop\n";
        // The text ends in "cancelled", so the stop ended the download and not the stall limit,
        // which has a message of its own.
        EXPECT_EQ(stopped.error, "Cancelled: " + repo.url(c.stalled) + ": cancelled");
        EXPECT_GE(stopped.seconds, 0);
        EXPECT_LT(stopped.seconds, 2);
        before.expect_unchanged();
    }
}

TEST(DownloadVoice, UnreachableRepositoryIsAnIOErrorNamingTheUrl) {
    int port;
    {
        // The server lives only in this block. Once it is gone its port should have no listener,
        // which gives an address that refuses connections without relying on a fixed number.
        LoopbackHttpServer gone([](const ServerRequest&) { return ServerReply{}; });
        port = gone.port();
    }
    RepositoryOverride local("http://127.0.0.1:" + std::to_string(port) + "/");
    TempDir tmp;
    try {
        voice::download_voice(kName, tmp.path(), {}, 2);
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        // Only the URL is looked for, since the rest of the message depends on how the connection
        // failed. It is the config's URL because that file is requested first.
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(port) +
                                             "/en/en_US/tester/low/en_US-tester-low.onnx.json"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(folder_entries(tmp.path()).empty());
}

// What the repository may send instead of a voice: each is refused before
// anything is renamed, and the installed voice stays byte for byte.
TEST(DownloadVoice, ADownloadThatIsNoVoiceLeavesTheInstalledOneByteIdentical) {
    const std::string portal =
        "<!DOCTYPE html><html><body><form>Sign in to the WiFi</form></body></html>";
    const std::string invalid = "the download is not a valid voice: ";
    const std::string model = test_voice::model();
    ServerReply stalled{.body = model, .stall_after = 100};
    ServerReply too_large{.body = model, .content_length = false};
    // The built-in length is switched off so that this header is the only one. 2000000000 is above
    // 1024 MB, which is 1073741824 bytes, while the body is small, so the refusal can only come
    // from the stated size.
    too_large.headers.push_back({"Content-Length", "2000000000"});
    ServerReply large_config{.body = test_voice::config(), .content_length = false};
    // This works the same way for the config, whose limit is lower: 20000000 is above 16 MB, which
    // is 16777216 bytes.
    large_config.headers.push_back({"Content-Length", "20000000"});

    // The repository must exist before the list of cases, because some expected messages are built
    // from its URLs.
    Repository repo;
    const std::vector<testing_support::NotAVoice> cases = {
        {"a sign-in page",
         {.body = portal},
         {.body = portal},
         invalid + "malformed JSON in en_US-tester-low.onnx.json: "},
        {"a config without the phoneme map",
         {.body = R"({"audio": {"sample_rate": 16000}})"},
         {.body = model},
         invalid + "voice config en_US-tester-low.onnx.json: phoneme_id_map is missing or empty"},
        {"a sign-in page for the model",
         {.body = test_voice::config()},
         {.body = portal},
         invalid + "en_US-tester-low.onnx is not an ONNX model"},
        {"an empty model",
         {.body = test_voice::config()},
         {.body = ""},
         invalid + "en_US-tester-low.onnx is not an ONNX model"},
        {"a cut model",
         {.body = test_voice::config()},
         {.body = model.substr(0, model.size() / 2)},
         invalid + "en_US-tester-low.onnx is not an ONNX model"},
        {"a model of other inputs",
         {.body = test_voice::config()},
         {.body = read_bytes(testing_support::fixtures() / "voice" / "not_a_voice.onnx")},
         invalid + "en_US-tester-low.onnx is not a Piper voice model: it has no input \"input\""},
        {"a stalled model",
         {.body = test_voice::config()},
         stalled,
         repo.url(".onnx") + ": the transfer stalled (no data for 0.5 s)"},
        {"a model stated larger than 1 GB",
         {.body = test_voice::config()},
         too_large,
         repo.url(".onnx") + ": the download is larger than 1024 MB"},
        {"a config stated larger than 16 MB",
         large_config,
         {.body = model},
         repo.url(".onnx.json") + ": the download is larger than 16 MB"},
    };
    TempDir tmp;
    // The installed voice is the two-speaker one, which differs from what the repository serves,
    // so a file replaced by mistake cannot pass for the old one.
    const std::string old_model =
        read_bytes(testing_support::fixtures() / "voice" / "test_voice_2spk.onnx");
    const std::string old_config =
        read_bytes(testing_support::fixtures() / "voice" / "test_voice_2spk.onnx.json");
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx", old_model);
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx.json", old_config);
    testing_support::expect_refused_leaving_the_voice(repo, cases, {tmp.path(), kName}, [&] {
        // The short stall limit keeps the stalled case quick, and it is the 0.5 s that the
        // expected message quotes.
        voice::download_voice(kName, tmp.path(), {}, 0.5);
    });
}

// A run that was killed cannot remove its temporary files; the next download
// into the folder removes those whose process is gone.
TEST(DownloadVoice, LeftoversOfADeadRunGoWithTheNextDownload) {
    // A child that ends at once gives a process id that was real and is now unused. It leaves
    // through _exit so that it does not run the exit handlers or flush the output buffers it
    // shares with the test runner.
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    // Waiting is needed, not just tidy: until the parent collects it, an ended child keeps its
    // process id and could still count as running.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    TempDir tmp;
    // The process id is part of the temporary file's name, and this is how a later run can tell
    // whether the owner is still alive.
    const std::string leftover = "ditmark-" + std::to_string(dead) + "-0123456789abcdef.part";
    testing_support::write_bytes(tmp / leftover, "half a model");

    Repository repo;
    repo.put_voice();
    voice::download_voice(kName, tmp.path());
    // The exact list proves both that the new voice is in place and that the leftover is gone.
    EXPECT_EQ(folder_entries(tmp.path()),
              (std::vector<std::string>{"en_US-tester-low.onnx", "en_US-tester-low.onnx.json"}));
}

}  // namespace
