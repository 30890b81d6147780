/*
 * Checks how voices are named, listed and installed, and how missing packages are reported. The
 * install tests run against a throwaway app folder and a voice repository on loopback, and compare
 * the messages, the error text and the files left on disk. Most of them need the speech engine and
 * skip without it, while one runs just where the engine is absent. The failure cases start from a
 * working voice and demand that it survives a bad, stalled or stopped download unchanged.
 */
#include "orvy_setup/voices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "base/errors.h"
#include "orvy_setup/components.h"
#include "orvy_voice/download/engine_status.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/support/http_server.h"
#include "tests/support/stop_during.h"
#include "tests/support/support.h"
#include "tests/support/voice_repository.h"

namespace {

namespace fs = std::filesystem;
using setup_testing::EnvGuard;
using testing_support::ServerReply;
using testing_support::TempDir;
using testing_support::VoiceRepository;
using testing_support::write_bytes;

// The second dash-separated part gives the name and the last one the quality; parts between are
// dropped, as in en_us-harbor-extra-HIGH. Some names map to fixed labels whatever their case.
// Known qualities are lowered and x_low becomes "basic", but an unknown one such as Ultra stays as
// written. The language is added unless it is en_US in any case or empty. A name without dashes is
// returned as it is.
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

// The repository's copy of the default voice.
VoiceRepository lessac() {
    return VoiceRepository("en_US-lessac-high", "en/en_US/lessac/high/");
}

class Voices : public ::testing::Test {
  protected:
    // Points the app folder at a path that does not exist yet, so a test sees just the voices it
    // wrote or installed itself.
    void SetUp() override { env_.set("TORVEK_DATA_DIR", (tmp_ / "app").string()); }
    TempDir tmp_;
    EnvGuard env_;
};

TEST_F(Voices, ListsModelsFolderByFolderOnce) {
    const fs::path voices = tmp_ / "app" / "voices";
    const fs::path beside = tmp_ / "beside";
    write_bytes(beside / "b-voice-low.onnx", "");
    write_bytes(beside / "A-voice-low.onnx", "");
    // The extension matches in any case, so this one counts. The .onnx.json and .txt files below
    // do not.
    write_bytes(beside / "VOICE.ONNX", "");
    write_bytes(beside / "voice.onnx.json", "");
    write_bytes(beside / "notes.txt", "");
    write_bytes(voices / "en_US-lessac-high.onnx", "");
    write_bytes(voices / "en_US-lessac-high.onnx.json", "");

    // Within a folder the order is by character code: "A" before "V" before "b". The order of the
    // folders comes first, so en_US-lessac-high stays last although its name would sort before
    // VOICE.ONNX only if case were ignored.
    const std::vector<fs::path> expected{beside / "A-voice-low.onnx", beside / "VOICE.ONNX",
                                         beside / "b-voice-low.onnx",
                                         voices / "en_US-lessac-high.onnx"};
    // The empty path and the missing folder add nothing and raise no error, and the folder given
    // twice is listed once.
    EXPECT_EQ(setup::installed_voices({beside, fs::path(), tmp_ / "missing", beside, voices}),
              expected);
    // Without arguments the voices folder of the app is searched, so the models in the other
    // folder do not appear.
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

    // The downloader is passed in, which lets the test decide what it reports and leaves behind.
    // Its progress line reaches the caller unchanged, between the opening and the closing message.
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
    // Success is judged by the file and not by the downloader's silence: the expected path is
    // checked afterwards, and "voice installed" is never said.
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

// The counterpart of the tests that skip without the engine. The check comes before the first
// message, so a user is not told of a download that cannot be used.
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
    VoiceRepository repo = lessac();
    // The config is the first reply and the model the second, the order in which the install asks
    // for them.
    repo.serve(ServerReply{.body = testing_support::read_bytes(fixture.string() + ".json")},
               ServerReply{.body = testing_support::read_bytes(fixture)});
    std::vector<std::string> lines;
    const fs::path model = setup::install_voice(std::string(setup::DEFAULT_VOICE),
                                                [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(model, tmp_ / "app" / "voices" / "en_US-lessac-high.onnx");
    EXPECT_EQ(testing_support::read_bytes(model), testing_support::read_bytes(fixture));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"downloading voice en_US-lessac-high (about 100 MB) ...",
                                        "voice installed"}));

    // The first request, for the config, already fails, so the error names that file. The list
    // checked below still holds just the voice installed before.
    try {
        setup::install_voice("en_US-nobody-low");
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        EXPECT_EQ(std::string(e.what()),
                  repo.http().url("/en/en_US/nobody/low/en_US-nobody-low.onnx.json") +
                      ": HTTP 404 Not Found");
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
    // The same name as the one installed below, so the failing download aims at exactly these two
    // files.
    write_bytes(voices / "en_US-lessac-high.onnx", model);
    write_bytes(voices / "en_US-lessac-high.onnx.json", config);

    const std::string portal = "<html><body>Sign in to the WiFi</body></html>";
    VoiceRepository repo = lessac();
    // The sign-in page is served for both files and is refused at the config, which does not parse
    // as JSON. The second case sends a good config, so the install gets as far as the model and
    // stalls there after 10 bytes.
    const std::vector<testing_support::NotAVoice> cases = {
        {"a sign-in page",
         {.body = portal},
         {.body = portal},
         "the download is not a valid voice: malformed JSON in en_US-lessac-high.onnx.json: "},
        {"a stalled model",
         {.body = config},
         {.body = model, .stall_after = 10},
         repo.url(".onnx") + ": the transfer stalled (no data for 0.5 s)"},
    };
    // Has to agree with the "0.5 s" in the expected message above, and keeps the stalled case
    // short.
    env_.set("TORVEK_STALL_SECONDS", "0.5");
    testing_support::expect_refused_leaving_the_voice(
        repo, cases, {voices, "en_US-lessac-high"},
        [] { setup::install_voice("en_US-lessac-high"); });
}

// A stop while the model arrives ends the install at once, from a
// repository that has stopped sending, with the voice in use as it was.
TEST_F(Voices, AStopMidDownloadEndsTheInstallAndKeepsTheWorkingVoice) {
    if (!voice::speech_engine_available())
        GTEST_SKIP() << "the speech engine is not available here";
    const fs::path voices = tmp_ / "app" / "voices";
    const fs::path fixture = testing_support::fixtures() / "voice" / "test_voice.onnx";
    const std::string config = testing_support::read_bytes(fixture.string() + ".json");
    write_bytes(voices / "en_US-lessac-high.onnx", testing_support::read_bytes(fixture));
    write_bytes(voices / "en_US-lessac-high.onnx.json", config);
    // Made once both files are in place and before the install begins, as the state to compare
    // with afterwards.
    const testing_support::InstalledVoice before{voices, "en_US-lessac-high"};

    VoiceRepository repo = lessac();
    // The model announces 300000 bytes and falls silent after 100000, so the install is still
    // waiting for data when the stop comes.
    repo.serve(ServerReply{.body = config},
               ServerReply{.body = std::string(300000, 'm'), .stall_after = 100000});
    std::vector<std::pair<std::uintmax_t, std::uintmax_t>> bytes;
    const auto stopped = testing_support::stop_during(
        [&](std::stop_token stop) {
            // The empty second argument means no messages are wanted; the last one receives the
            // byte counts.
            setup::install_voice("en_US-lessac-high", {}, stop,
                                 [&](std::uintmax_t got, std::uintmax_t total) {
                                     bytes.push_back({got, total});
                                 });
        },
        std::chrono::milliseconds(300));
    std::cout << "[ measured ] voice install stopped mid-download: ended " << stopped.seconds
              << " s after the stop\n";
    EXPECT_EQ(stopped.error, "Cancelled: " + repo.url(".onnx") + ": cancelled");
    EXPECT_GE(stopped.seconds, 0);
    // No stall limit is set in this test, so an early end has to come from the stop itself.
    EXPECT_LT(stopped.seconds, 2);
    before.expect_unchanged();
    // The model's bytes were counted as they came, before the stop.
    ASSERT_FALSE(bytes.empty());
    // Of the 100000 bytes sent, 65536 were counted. The other 34464 do not fill a second block of
    // that size, so no further count was reported.
    EXPECT_EQ(bytes.back(), (std::pair<std::uintmax_t, std::uintmax_t>{65536, 300000}));
}

TEST(MissingPackages, RowsOfTheTableInOrder) {
    const auto missing = setup::missing_packages();
    std::size_t at = 0;
    for (const auto& component : missing) {
        // Walks the table forward and never back. If row 1 came after row 2 in the list, the
        // search for it would start at row 2, run off the end and fail the assertion.
        while (at < setup::REQUIRED.size() &&
               setup::REQUIRED[at].identifier != component.identifier)
            ++at;
        ASSERT_LT(at, setup::REQUIRED.size()) << component.identifier << " out of order";
    }
    const bool engine_missing = std::any_of(missing.begin(), missing.end(),
                                            [](const auto& c) { return c.identifier == "piper"; });
    // The engine's row and the engine's own check must agree, or the report would ask for a
    // package while voices already work, or the reverse.
    EXPECT_EQ(engine_missing, !voice::speech_engine_available());
}

TEST(MissingPackages, ReportLinesAndTheInstallCommand) {
    // Rows are picked by position, so a reordered table breaks this test.
    const setup::Component lame = setup::REQUIRED[2], qr = setup::REQUIRED[4],
                           engine = setup::REQUIRED[1];
    // The package name is padded to twelve characters and followed by a blank: "libfoo" gets seven
    // spaces. The fifteen characters of libqrencode-dev exceed the width and get just the one.
    EXPECT_EQ(setup::missing_line({"x", "libfoo", "MP3 encoding"}),
              "  libfoo       needed for MP3 encoding");
    EXPECT_EQ(setup::missing_line(qr), "  libqrencode-dev needed for the VLC install QR codes");
    // The engine's data needs no rebuild, so the command ends after the package. The two libraries
    // below share one apt-get call and add "make release".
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
