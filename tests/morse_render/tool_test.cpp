// Runs the morse_render program itself and checks what it prints and writes.
#include <gtest/gtest.h>

#include "morse_render/audio.h"
#include "tests/support/support.h"

namespace {

using testing_support::read_bytes;
using testing_support::run_tool;
using testing_support::TempDir;

const char* kReport20 =
    "Timing:\n"
    "  char speed      20 wpm\n"
    "  effective speed 20 wpm\n"
    "  unit (dit)      60.00 ms\n"
    "  dah             180.00 ms\n"
    "  intra-element   60.00 ms\n"
    "  char gap        180.00 ms\n"
    "  word gap        420.00 ms\n"
    "  PARIS           3.0000 s  -> 20.00 wpm\n";

TEST(MorseRenderToolTest, KeysCqWithTheDefaults) {
    TempDir dir;
    auto r = run_tool("morse_render", {"CQ"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              std::string(kReport20) + "\nWrote morse.wav  (2.62 s, 22050 Hz, 600 Hz tone)\n");

    // The file is exactly lead-in, the separately rounded tones and gaps, and tail.
    TempDir ref;
    morse::write_wav(ref / "cq.wav", morse::render("CQ", morse::Timing(20)));
    EXPECT_EQ(read_bytes(dir / "morse.wav"), read_bytes(ref / "cq.wav"));
}

TEST(MorseRenderToolTest, OptionsChangeTheOutput) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string last_line;
    } cases[] = {
        {{"CQ", "-c", "20", "-e", "10", "-o", "f.wav"},
         "Wrote f.wav  (3.09 s, 22050 Hz, 600 Hz tone)\n"},
        {{"   ", "-o", "s.wav"}, "Wrote s.wav  (1.00 s, 22050 Hz, 600 Hz tone)\n"},
        {{"-f", "612.5", "E", "--output=e.wav"},
         "Wrote e.wav  (1.06 s, 22050 Hz, 612.5 Hz tone)\n"},
    };
    for (const auto& c : cases) {
        auto r = run_tool("morse_render", c.args, dir.path());
        EXPECT_EQ(r.status, 0);
        ASSERT_GE(r.out.size(), c.last_line.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.last_line.size()), c.last_line);
    }
    auto farns = run_tool("morse_render", {"CQ", "-c", "20", "-e", "10", "-q"}, dir.path());
    EXPECT_EQ(farns.out, "");
    auto a = run_tool("morse_render", {"CQ", "-e", "0", "-o", "z.wav"}, dir.path());
    auto b = run_tool("morse_render", {"CQ", "-o", "n.wav"}, dir.path());
    EXPECT_EQ(read_bytes(dir / "z.wav"), read_bytes(dir / "n.wav"));
}

TEST(MorseRenderToolTest, ErrorsAndExitStatuses) {
    TempDir dir;
    auto bad = run_tool("morse_render", {"<XY>"}, dir.path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, kReport20);
    EXPECT_EQ(bad.err, "error: unknown prosign <XY>\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "morse.wav"));

    auto quiet = run_tool("morse_render", {"-q", "A#"}, dir.path());
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "error: no morse for '#'\n");

    auto zero = run_tool("morse_render", {"-c", "0", "E"}, dir.path());
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.out, "");
    EXPECT_EQ(zero.err, "ValueError: char_wpm must be positive\n");

    auto rate = run_tool("morse_render", {"-r", "0", "E"}, dir.path());
    EXPECT_EQ(rate.status, 1);
    EXPECT_NE(rate.err.find("sample_rate must be positive"), std::string::npos);

    for (auto args : std::vector<std::vector<std::string>>{
             {}, {"E", "--bogus"}, {"E", "-c", "fast"}, {"E", "-r", "1.5"}}) {
        auto r = run_tool("morse_render", args, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("usage: morse_render", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("morse_render: error: "), std::string::npos);
    }

    auto help = run_tool("morse_render", {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Render Morse code to a WAV file."), std::string::npos);
    EXPECT_NE(help.out.find("suppress the timing diagnostics"), std::string::npos);
}

}  // namespace
