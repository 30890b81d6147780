// The orvy_setup program itself, run against servers on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "orvy_setup/components.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_voice/download/engine_status.h"
#include "tests/orvy_setup/club_server.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/orvy_setup/zip_builder.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using setup::Manifest;
using setup_testing::closed_url;
using setup_testing::ClubServer;
using setup_testing::EnvGuard;
using testing_support::LoopbackHttpServer;
using testing_support::RunResult;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using testing_support::TempDir;
using testing_support::write_bytes;

// Splits at newlines, and a final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b",
// while an empty text gives no lines at all. A last line without a newline is still kept, because
// end then falls back to the text's size.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The report's tail: cover art, voices, missing packages; the same in every case.
std::vector<std::string> tail(const std::vector<fs::path>& voices) {
    // The expectation is worked out in the test process with the same setup functions, so it
    // follows the artwork and packages of the machine that runs the tests. The voices are passed
    // in instead, since each test knows which files it wrote.
    const auto cover = setup::default_artwork();
    std::vector<std::string> lines{"cover art    " + (cover ? cover->string() : "none bundled"),
                                   "voices       " + std::to_string(voices.size())};
    for (const auto& v : voices)
        lines.push_back("  " + v.string());
    // The whole block, heading included, is left out when nothing is missing, so the status tests
    // pass both on a fully equipped machine and on a bare one.
    const auto missing = setup::missing_packages();
    if (!missing.empty()) {
        lines.push_back("missing packages:");
        for (const auto& c : missing)
            lines.push_back(setup::missing_line(c));
        lines.push_back("  " + setup::install_command(missing));
    }
    return lines;
}

// The first list is taken by value, so it can be extended and returned without touching the
// caller's copy.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two of the three entries lie under src and the README does not, which is why the install tests
// expect "installed 2 lesson files".
std::vector<setup_testing::ZipEntry> small_archive() {
    return {{"quillbank-main/src/wordfilesconfigs/wordlists.json", "{\"fileOptions\": []}"},
            {"quillbank-main/src/wordfiles/a.txt", "A"},
            {"quillbank-main/README.md", "x"}};
}

// Every outside address and folder of the program points into the test.
class SetupTool : public ::testing::Test {
  protected:
    // This runs before a test body, so a test overrides a value by setting it again before it
    // starts the program. The voice repository begins as a closed address: a test that wants a
    // voice has to bring its own server.
    void SetUp() override {
        env_.set("TORVEK_DATA_DIR", app().string())
            .set("XDG_DATA_HOME", (tmp_ / "xdg").string())
            .set("HOME", (tmp_ / "home").string())
            .set("TMPDIR", tmp_.path().string())
            .set("TORVEK_VERSION_URL", page_.url("/version.html"))
            .set("TORVEK_VOICE_REPO", closed_url("/voices/"));
    }
    fs::path app() const { return tmp_ / "app"; }
    fs::path data() const { return app() / "quillbank"; }
    RunResult run(const std::vector<std::string>& args) {
        return testing_support::run_tool("orvy_setup", args, tmp_.path());
    }
    // Closes the version page and the archive host. The voice repository is already closed by
    // SetUp unless a test has replaced it.
    void offline() {
        env_.set("TORVEK_VERSION_URL", closed_url("/version.html"))
            .set("TORVEK_ARCHIVE_HOST", closed_url(""));
    }
    // Takes the lock that the page handler also takes, so a request being answered sees either the
    // old page or the new one, whole.
    void publish(const std::string& page) {
        std::lock_guard lock(mutex_);
        page_body_ = page;
    }

    // Members are destroyed in reverse order, so this order matters. The page server goes before
    // the mutex and body its handler uses, the environment guard goes before the servers and
    // folder its values name, and the folder goes last.
    TempDir tmp_;
    std::mutex mutex_;
    std::string page_body_ = "<p>1.00</p>";
    LoopbackHttpServer page_{[this](const ServerRequest&) {
        std::lock_guard lock(mutex_);
        ServerReply reply;
        reply.body = page_body_;
        return reply;
    }};
    ClubServer club_;
    EnvGuard env_;
};

// Being offline is not an error for the report: both remote checks print "could not check", the
// exit status stays 0 and nothing is written to the error stream.
TEST_F(SetupTool, StatusOfflineWithDataInstalled) {
    offline();
    write_bytes(data() / "src" / "wordfilesconfigs" / "wordlists.json", "{}");
    // A null version is shown as "?". The 12 files come from the manifest, not from a count of the
    // folder, which holds a single lesson file here.
    setup::write_manifest(Manifest{{"version", nullptr}, {"files", 12}, {"source", "s"}}, data());

    const RunResult r = run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              join({"Ditmark 1.00", "  published  could not check",
                    "app folder   " + app().string(), "             (beside the app)",
                    "lesson data  " + data().string(), "  installed  True",
                    "  version    ?  (12 files)", "  remote     could not check (offline?)"},
                   tail({})));
    EXPECT_EQ(r.err, "");
}

TEST_F(SetupTool, StatusOnlineWithVoices) {
    // Forty characters, of which the report shows the first twelve, for the installed version and
    // the remote one alike.
    const std::string etag(40, 'e');
    publish("<html><p>Ditmark 1.01</p></html>");
    // The server sends the tag in quotes while the manifest holds it bare, so "up to date" depends
    // on the quotes being dropped before the two are compared. The body is no real archive, which
    // the report does not mind.
    club_.serve("zip", "\"" + etag + "\"");
    write_bytes(data() / "src" / "wordfilesconfigs" / "wordlists.json", "{}");
    setup::write_manifest(Manifest{{"version", etag}, {"files", 6}, {"source", "s"}}, data());
    // Written with en_US first but expected with de_DE first: the report orders voices by name.
    // Empty files are enough, as a voice is listed by its file name.
    write_bytes(app() / "voices" / "en_US-lessac-high.onnx", "");
    write_bytes(app() / "voices" / "de_DE-thorsten-low.onnx", "");

    const RunResult r = run({"--status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        lines_of(r.out),
        join({"Ditmark 1.00", "  published  1.01  UPDATE AVAILABLE",
              "app folder   " + app().string(), "             (beside the app)",
              "lesson data  " + data().string(), "  installed  True",
              "  version    eeeeeeeeeeee  (6 files)", "  remote     eeeeeeeeeeee  up to date"},
             tail({app() / "voices" / "de_DE-thorsten-low.onnx",
                   app() / "voices" / "en_US-lessac-high.onnx"})));
}

TEST_F(SetupTool, StatusWithoutDataInThePerUserFolder) {
    publish("<p>1.00</p>");
    // A weak tag keeps its prefix and opening quote, and the cut to twelve characters counts them:
    // W, the slash and the quote leave room for the nine letters "abcdefghi".
    club_.serve("zip", "W/\"abcdefghijklmnop\"");
    // The folder is set through TORVEK_DATA_DIR, yet it is reported as per-user because it lies
    // below TORVEKLessons in the XDG data folder. With no data there, the version line is left out
    // and the remote tag counts as an update.
    const fs::path inside = tmp_ / "xdg" / "TORVEKLessons" / "custom";
    env_.set("TORVEK_DATA_DIR", inside.string());

    const RunResult r = run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        lines_of(r.out),
        join({"Ditmark 1.00", "  published  1.00  up to date", "app folder   " + inside.string(),
              "             (per-user)", "lesson data  " + (inside / "quillbank").string(),
              "  installed  False", "  remote     W/\"abcdefghi  UPDATE AVAILABLE"},
             tail({})));
    EXPECT_FALSE(fs::exists(inside / "quillbank"));  // the report never makes the data folder
}

TEST_F(SetupTool, InstallPrintsProgressAndNoReport) {
    const std::string archive = setup_testing::make_zip(small_archive());
    club_.serve(archive, "\"v9\"");
    // Whole kilobytes, rounded down as in the program's message, so an archive below 1024 bytes
    // reads "0 of 0 KB".
    const std::string kb = std::to_string(archive.size() / 1024);

    RunResult r = run({"--install"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"downloading lesson data from TORVEK ...",
                                                         "  " + kb + " of " + kb + " KB",
                                                         "installed 2 lesson files"}));
    EXPECT_TRUE(setup::have_data(data()));
    // The manifest receives the tag without the quotes it was served in, the form that later
    // status reports compare with.
    EXPECT_EQ(setup::read_manifest(data())["version"], "v9");

    // The data is already current, but an explicit install fetches it again. Its three messages
    // take indexes 0 to 2, so the report starts at index 3.
    r = run({"--inst", "--status"});  // abbreviated; installs, then reports
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "installed 2 lesson files");
    EXPECT_EQ(lines[3], "Ditmark 1.00");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  remote     v9  up to date"), lines.end());
}

TEST_F(SetupTool, AFailedInstallEndsTheToolAtOnce) {
    club_.fail_with(404, "Not Found");
    // The install comes first and its failure ends the run: the output stops after the first
    // message, with no voice download and no report, and no data folder is left behind.
    const RunResult r = run({"--install", "--voice", "--status"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "downloading lesson data from TORVEK ...\n");
    EXPECT_EQ(r.err, "error: " + club_.archive_url() + ": HTTP 404 Not Found\n");
    EXPECT_FALSE(fs::exists(data()));
}

TEST_F(SetupTool, VoiceInstallsTheDefaultVoice) {
    if (!voice::speech_engine_available())
        GTEST_SKIP() << "the speech engine is not available here";
    const fs::path fixture = testing_support::fixtures() / "voice" / "test_voice.onnx";
    // Answers just the two files of the default voice. The path is built from the name:
    // en_US-lessac-high lies under en/en_US/lessac/high/. Everything else gets a 404, which the
    // second half of the test relies on.
    LoopbackHttpServer repo([&](const ServerRequest& r) {
        ServerReply reply;
        if (r.target == "/voices/en/en_US/lessac/high/en_US-lessac-high.onnx")
            reply.body = testing_support::read_bytes(fixture);
        else if (r.target == "/voices/en/en_US/lessac/high/en_US-lessac-high.onnx.json")
            reply.body = testing_support::read_bytes(fixture.string() + ".json");
        else
            reply.status = 404, reply.reason = "Not Found";
        return reply;
    });
    // Replaces the closed address from SetUp, and has to be set before the program is started.
    env_.set("TORVEK_VOICE_REPO", repo.url("/voices/"));

    RunResult r = run({"--voice"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"downloading voice en_US-lessac-high (about 100 MB) ...",
                                        "voice installed"}));
    EXPECT_TRUE(fs::exists(app() / "voices" / "en_US-lessac-high.onnx"));
    EXPECT_TRUE(fs::exists(app() / "voices" / "en_US-lessac-high.onnx.json"));

    // An abbreviated option with its value attached. The error names the .onnx.json file, which
    // shows that the config is requested before the much larger model.
    r = run({"--vo=en_GB-alan-low"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: " + repo.url("/voices/en/en_GB/alan/low/en_GB-alan-low.onnx.json") +
                         ": HTTP 404 Not Found\n");
}

TEST_F(SetupTool, AnEmptyVoiceNameIsNoVoiceRequest) {
    offline();
    // Unlike a bare --voice, which picks the default voice, an empty value asks for none. The run
    // falls through to the status report, and with the voice repository closed a download attempt
    // would have failed.
    const RunResult r = run({"--voice="});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).at(0), "Ditmark 1.00");
}

TEST_F(SetupTool, UsageErrorsEndWithStatus2BeforeAnythingHappens) {
    // An unknown option, a stray word, a stray word after a valid option, and a value given to an
    // option that takes none.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"stray"},
                                                 {"--install", "extra"},
                                                 {"--status=yes"}}) {
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("usage: orvy_setup"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Checked after all four runs. The case "--install extra" matters most here: the arguments are
    // judged as a whole before the valid part is acted on, so there is no folder and no request.
    EXPECT_FALSE(fs::exists(app()));
    EXPECT_EQ(club_.gets(), 0u);

    // Help that was asked for goes to standard output with status 0, whereas the usage text after
    // a mistake goes to the error stream with status 2.
    const RunResult help = run({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Set up the TORVEK lesson data."), std::string::npos);
    EXPECT_NE(help.out.find("--voice [NAME]"), std::string::npos);
}

// The app folder of a copy of the program, decided by where the copy lies.
TEST_F(SetupTool, AppFolderBesideACopyOrPerUser) {
    offline();
    // Unset, because otherwise the folder from SetUp would decide and the place of the copy would
    // not matter.
    env_.set("TORVEK_DATA_DIR", std::nullopt);
    const fs::path program = testing_support::program("orvy_setup");
    struct Case {
        fs::path folder;
        fs::path app_folder;
        const char* where;
    };
    // A copy in an ordinary folder keeps its data in TORVEKdata next to itself. A copy below
    // "Program Files" uses the per-user folder under XDG_DATA_HOME instead.
    const std::vector<Case> cases = {
        {tmp_ / "portable", tmp_ / "portable" / "TORVEKdata", "(beside the app)"},
        {tmp_ / "Program Files" / "Ditmark", tmp_ / "xdg" / "TORVEKLessons", "(per-user)"},
    };
    for (const auto& c : cases) {
        fs::create_directories(c.folder);
        fs::copy_file(program, c.folder / "orvy_setup");
        const RunResult r =
            testing_support::run_tool((c.folder / "orvy_setup").string(), {}, tmp_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const auto lines = lines_of(r.out);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[2], "app folder   " + c.app_folder.string());
        // Thirteen spaces are the width of "app folder" and the three blanks after it, so the
        // remark stands right under the path.
        EXPECT_EQ(lines[3], std::string(13, ' ') + c.where);
    }
    EXPECT_FALSE(fs::exists(tmp_ / "Program Files" / "Ditmark" / "TORVEKdata"));
}

// The temporary files of the program's naming directly in `folder`.
std::vector<std::string> temporary_files(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing. The loop then ends
    // and the result is an empty list, the same as for a folder without such files.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with("ditmark-"))
            names.push_back(it->path().filename().string());
    return names;
}

// Interrupted or terminated while a download hangs, the program removes its
// temporary file before it ends by the signal.
TEST_F(SetupTool, ASignalDuringADownloadLeavesNoTemporaryFile) {
    const std::string model =
        testing_support::read_bytes(testing_support::fixtures() / "voice" / "test_voice.onnx");
    // The config arrives whole, so the program goes on to the model, which stops after 100 bytes
    // and leaves the download hanging with its temporary file in place.
    LoopbackHttpServer repo([&](const ServerRequest& r) {
        ServerReply reply;
        if (r.target.ends_with(".onnx.json")) {
            reply.body = testing_support::read_bytes(testing_support::fixtures() / "voice" /
                                                     "test_voice.onnx.json");
        } else {
            reply.body = model;
            reply.stall_after = 100;
        }
        return reply;
    });
    club_.serve(setup_testing::make_zip(small_archive()));
    club_.stall_after(10);
    // The stall limit of 600 seconds is far above the 60 seconds the test waits for a download to
    // start, so it is the signal that ends the program and not its own timeout.
    env_.set("TORVEK_VOICE_REPO", repo.url("/")).set("TORVEK_STALL_SECONDS", "600");

    const struct {
        const char* what;
        std::vector<std::string> args;
        int signal;
        // Lesson data is first stored in TMPDIR, which SetUp points at the test folder, while a
        // voice's temporary file lies in the voices folder itself.
        fs::path folder;                    // where the download goes
        std::function<std::size_t()> gets;  // of what is downloaded there
    } cases[] = {
        {"lesson data, SIGTERM", {"--install"}, SIGTERM, tmp_.path(), [&] { return club_.gets(); }},
        {"lesson data, SIGINT", {"--install"}, SIGINT, tmp_.path(), [&] { return club_.gets(); }},
        {"lesson data, SIGHUP", {"--install"}, SIGHUP, tmp_.path(), [&] { return club_.gets(); }},
        {"a voice, SIGTERM",
         {"--voice"},
         SIGTERM,
         app() / "voices",
         [&] {
             // The list is held in a local so that both iterators come from the same object. Names
             // ending in .onnx.json do not match, so the wait is for the model and not for the
             // config before it.
             const auto requests = repo.requests();
             return static_cast<std::size_t>(
                 std::count_if(requests.begin(), requests.end(),
                               [](const ServerRequest& r) { return r.target.ends_with(".onnx"); }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passes over the voice case alone. GTEST_SKIP would leave the whole test.
        if (c.args[0] == "--voice" && !voice::speech_engine_available()) continue;
        // The servers live across the cases and their counts keep growing, so a new download shows
        // as a rise over this number and not as a count of one.
        const std::size_t gets_before = c.gets();
        testing_support::StartedTool tool("orvy_setup", c.args, tmp_.path());
        // The GET goes out after the temporary file is made.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (c.gets() == gets_before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(c.gets(), gets_before) << "the download never started";
        // Without this check the empty list expected after the signal would prove nothing.
        ASSERT_FALSE(temporary_files(c.folder).empty());

        tool.signal(c.signal);
        const RunResult r = tool.wait();
        // The shell's convention for a process ended by a signal: 143 for SIGTERM (15), 130 for
        // SIGINT (2) and 129 for SIGHUP (1).
        EXPECT_EQ(r.status, 128 + c.signal) << r.err;
        EXPECT_EQ(temporary_files(c.folder), std::vector<std::string>{});
    }
}

}  // namespace
