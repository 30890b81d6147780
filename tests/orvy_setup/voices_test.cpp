#include "orvy_setup/voices.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "orvy_setup/components.h"
#include "orvy_voice/download/engine_status.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using setup_testing::EnvGuard;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using testing_support::TempDir;
using testing_support::write_bytes;

TEST(VoiceLabel, WorkedExamples) {
    const struct {
        const char* file;
        const char* label;
    } cases[] = {
        {"en_US-lessac-high.onnx", "Claire (high)"},
        {"en_US-LESSAC-medium.onnx", "Claire (medium)"},
        {"en_US-hfc_male-x_low.onnx", "Gordon (basic)"},
        {"en_GB-north_wind-medium.onnx", "North Wind (medium)  [en_GB]"},
        {"de_DE-studio2b-x_low.onnx", "Studio2B (basic)  [de_DE]"},
        {"en_us-harbor-extra-HIGH.onnx", "Harbor (high)"},
        {"en_US-harbor-Ultra.onnx", "Harbor (Ultra)"},
        {"en_US-harbor.onnx", "Harbor"},
        {"EN-US-harbor-low.onnx", "Us (low)  [EN]"},
        {"-lessac-high.onnx", "Claire (high)"},
        {"mymodel.onnx", "mymodel"},
        {"/voices/folder/en_US-libritts_r-medium.onnx", "LibriTTS (medium)"},
        {"en_US-hfc_female-low.onnx", "Grace (low)"},
        {"en_US-harbor-.onnx", "Harbor"},  // an empty quality
        {"fr_FR-\xc3\xa9lise_o\xc3\xafl-low.onnx", "\xc3\x89lise O\xc3\xafl (low)  [fr_FR]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::voice_label(c.file), c.label) << c.file;
}

class Voices : public ::testing::Test {
  protected:
    void SetUp() override { env_.set("TORVEK_DATA_DIR", (tmp_ / "app").string()); }
    TempDir tmp_;
    EnvGuard env_;
};

TEST_F(Voices, ListsModelsFolderByFolderOnce) {
    const fs::path voices = tmp_ / "app" / "voices";
    const fs::path beside = tmp_ / "beside";
    write_bytes(beside / "b-voice-low.onnx", "");
    write_bytes(beside / "A-voice-low.onnx", "");
    write_bytes(beside / "VOICE.ONNX", "");
    write_bytes(beside / "voice.onnx.json", "");
    write_bytes(beside / "notes.txt", "");
    write_bytes(voices / "en_US-lessac-high.onnx", "");
    write_bytes(voices / "en_US-lessac-high.onnx.json", "");

    const std::vector<fs::path> expected{beside / "A-voice-low.onnx", beside / "VOICE.ONNX",
                                         beside / "b-voice-low.onnx",
                                         voices / "en_US-lessac-high.onnx"};
    EXPECT_EQ(setup::installed_voices({beside, fs::path(), tmp_ / "missing", beside, voices}),
              expected);
    EXPECT_EQ(setup::installed_voices(),
              (std::vector<fs::path>{voices / "en_US-lessac-high.onnx"}));
}

TEST_F(Voices, NoModelsNoPaths) {
    EXPECT_TRUE(setup::installed_voices().empty());
    EXPECT_TRUE(fs::is_directory(tmp_ / "app" / "voices"));  // made on the way
}

TEST_F(Voices, InstallReportsAndChecksTheExpectedFile) {
    if (!voice::speech_engine_available())
        GTEST_SKIP() << "the speech engine is not available here";
    std::vector<std::string> lines;
    auto say = [&](const std::string& l) { lines.push_back(l); };

    const fs::path made = setup::detail::install_voice(
        "en_GB-alba-medium", say,
        [](const std::string& name, const fs::path& folder, const setup::Progress& p) {
            p("  5 of 60 MB");
            write_bytes(folder / (name + ".onnx"), "model");
        });
    EXPECT_EQ(made, tmp_ / "app" / "voices" / "en_GB-alba-medium.onnx");
    EXPECT_EQ(lines,
              (std::vector<std::string>{"downloading voice en_GB-alba-medium (about 100 MB) ...",
                                        "  5 of 60 MB", "voice installed"}));

    // A downloader that reports no error but leaves no model behind.
    lines.clear();
    try {
        setup::detail::install_voice(
            "en_GB-ghost-low", say,
            [](const std::string&, const fs::path&, const setup::Progress&) {});
        FAIL() << "no error";
    } catch (const base::RuntimeError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "voice not found after download: " +
                      (tmp_ / "app" / "voices" / "en_GB-ghost-low.onnx").string());
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"downloading voice en_GB-ghost-low (about 100 MB) ..."}));
}

TEST_F(Voices, InstallWithoutTheEngineFailsBeforeAnyMessage) {
    if (voice::speech_engine_available()) GTEST_SKIP() << "the speech engine is available here";
    std::vector<std::string> lines;
    EXPECT_THROW(setup::install_voice("en_US-lessac-high",
                                      [&](const std::string& l) { lines.push_back(l); }),
                 base::MissingComponent);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Voices, InstallFetchesFromTheVoiceRepository) {
    if (!voice::speech_engine_available())
        GTEST_SKIP() << "the speech engine is not available here";
    const fs::path fixture = testing_support::fixtures() / "voice" / "test_voice.onnx";
    LoopbackHttpServer repo([&](const ServerRequest& r) {
        ServerReply reply;
        if (r.target == "/en/en_US/lessac/high/en_US-lessac-high.onnx.json")
            reply.body = testing_support::read_bytes(fixture.string() + ".json");
        else if (r.target == "/en/en_US/lessac/high/en_US-lessac-high.onnx")
            reply.body = testing_support::read_bytes(fixture);
        else
            reply.status = 404, reply.reason = "Not Found";
        return reply;
    });
    env_.set("TORVEK_VOICE_REPO", repo.url("/"));
    std::vector<std::string> lines;
    const fs::path model = setup::install_voice(std::string(setup::DEFAULT_VOICE),
                                                [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(model, tmp_ / "app" / "voices" / "en_US-lessac-high.onnx");
    EXPECT_EQ(testing_support::read_bytes(model), testing_support::read_bytes(fixture));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"downloading voice en_US-lessac-high (about 100 MB) ...",
                                        "voice installed"}));

    try {
        setup::install_voice("en_US-nobody-low");
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            repo.url("/en/en_US/nobody/low/en_US-nobody-low.onnx.json") + ": HTTP 404 Not Found");
    }
    EXPECT_EQ(setup::installed_voices(), (std::vector<fs::path>{model}));
}

// A network's sign-in page in place of a voice, or a repository that stops
// sending within the stall limit of the settings, leaves the voice in use as
// it was.
TEST_F(Voices, AFailedInstallLeavesTheWorkingVoiceByteIdentical) {
    if (!voice::speech_engine_available())
        GTEST_SKIP() << "the speech engine is not available here";
    const fs::path voices = tmp_ / "app" / "voices";
    const fs::path fixture = testing_support::fixtures() / "voice" / "test_voice.onnx";
    const std::string model = testing_support::read_bytes(fixture);
    const std::string config = testing_support::read_bytes(fixture.string() + ".json");
    write_bytes(voices / "en_US-lessac-high.onnx", model);
    write_bytes(voices / "en_US-lessac-high.onnx.json", config);

    const std::string portal = "<html><body>Sign in to the WiFi</body></html>";
    const struct {
        const char* what;
        ServerReply config, model;
        std::string message;  // its start
    } cases[] = {
        {"a sign-in page",
         {.body = portal},
         {.body = portal},
         "the download is not a valid voice: malformed JSON in en_US-lessac-high.onnx.json: "},
        {"a stalled model", {.body = config}, {.body = model, .stall_after = 10}, ""},
    };
    env_.set("TORVEK_STALL_SECONDS", "0.5");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer repo([&](const ServerRequest& r) {
            return r.target.ends_with(".json") ? c.config : c.model;
        });
        env_.set("TORVEK_VOICE_REPO", repo.url("/"));
        const std::string model_url = repo.url("/en/en_US/lessac/high/en_US-lessac-high.onnx");
        const std::string message = c.message.empty()
                                        ? model_url + ": the transfer stalled (no data for 0.5 s)"
                                        : c.message;
        try {
            setup::install_voice("en_US-lessac-high");
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
        }
        EXPECT_EQ(testing_support::read_bytes(voices / "en_US-lessac-high.onnx"), model);
        EXPECT_EQ(testing_support::read_bytes(voices / "en_US-lessac-high.onnx.json"), config);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(voices))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names.size(), 2u) << "a temporary file was left behind";
    }
}

TEST(MissingPackages, RowsOfTheTableInOrder) {
    const auto missing = setup::missing_packages();
    std::size_t at = 0;
    for (const auto& component : missing) {
        while (at < setup::REQUIRED.size() &&
               setup::REQUIRED[at].identifier != component.identifier)
            ++at;
        ASSERT_LT(at, setup::REQUIRED.size()) << component.identifier << " out of order";
    }
    const bool engine_missing = std::any_of(missing.begin(), missing.end(),
                                            [](const auto& c) { return c.identifier == "piper"; });
    EXPECT_EQ(engine_missing, !voice::speech_engine_available());
}

TEST(MissingPackages, ReportLinesAndTheInstallCommand) {
    const setup::Component lame = setup::REQUIRED[2], qr = setup::REQUIRED[4],
                           engine = setup::REQUIRED[1];
    EXPECT_EQ(setup::missing_line({"x", "libfoo", "MP3 encoding"}),
              "  libfoo       needed for MP3 encoding");
    EXPECT_EQ(setup::missing_line(qr), "  libqrencode-dev needed for the VLC install QR codes");
    EXPECT_EQ(setup::install_command({engine}), "sudo apt-get install espeak-ng-data");
    EXPECT_EQ(setup::install_command({lame, qr}),
              "sudo apt-get install libmp3lame-dev libqrencode-dev && make release");
    const std::vector<std::string> reasons{"Morse audio generation", "spoken answers",
                                           "MP3 encoding", "MP3 tags and cover art",
                                           "the VLC install QR codes"};
    for (std::size_t i = 0; i < reasons.size(); ++i)
        EXPECT_EQ(setup::REQUIRED[i].reason, reasons[i]);
}

}  // namespace
