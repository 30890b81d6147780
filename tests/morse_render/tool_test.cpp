// Runs the morse_render program itself and checks what it prints and writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "morse_render/audio.h"
#include "tests/support/support.h"

namespace {

using testing_support::read_bytes;
using testing_support::run_tool;
using testing_support::TempDir;

// The report for 20 wpm, the default speed. It ends after the PARIS line; the blank line before
// "Wrote" is added where a successful run is expected.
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
    // C is 11 units, the gap 3 and Q 13: 27 * 0.06 = 1.62 s, plus one second of lead-in and tail.
    EXPECT_EQ(r.out,
              std::string(kReport20) + "\nWrote morse.wav  (2.62 s, 22050 Hz, 600 Hz tone)\n");

    // The file is exactly lead-in, the separately rounded tones and gaps, and tail.
    TempDir ref;
    // The reference goes into a folder of its own, so it can't be mistaken for the tool's output,
    // and relies on the library's defaults matching the tool's.
    morse::write_wav(ref / "cq.wav", morse::render("CQ", morse::Timing(20)));
    EXPECT_EQ(read_bytes(dir / "morse.wav"), read_bytes(ref / "cq.wav"));
}

// With Farnsworth timing the 24 units inside C and Q keep their 1.44 s while the gap grows to
// 0.654 s, giving 3.09 s with lead-in and tail. A blank text still writes one second of silence,
// and options may stand before or after the text.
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
        // Stops here if the output is too short, since the subtraction below would wrap round and
        // substr would throw.
        ASSERT_GE(r.out.size(), c.last_line.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.last_line.size()), c.last_line);
    }
    // -q drops the closing "Wrote" line as well as the report.
    auto farns = run_tool("morse_render", {"CQ", "-c", "20", "-e", "10", "-q"}, dir.path());
    EXPECT_EQ(farns.out, "");
    // An effective speed of 0 means the same as leaving the option out, down to the bytes of the
    // file.
    auto a = run_tool("morse_render", {"CQ", "-e", "0", "-o", "z.wav"}, dir.path());
    auto b = run_tool("morse_render", {"CQ", "-o", "n.wav"}, dir.path());
    EXPECT_EQ(read_bytes(dir / "z.wav"), read_bytes(dir / "n.wav"));
}

// Status 1 is for a text or file that can't be handled, status 2 for a command line that can't be
// understood. Errors go to the error stream in both cases.
TEST(MorseRenderToolTest, ErrorsAndExitStatuses) {
    TempDir dir;
    auto bad = run_tool("morse_render", {"<XY>"}, dir.path());
    EXPECT_EQ(bad.status, 1);
    // The report is already out when the text is refused, so it appears in full without a "Wrote"
    // line.
    EXPECT_EQ(bad.out, kReport20);
    EXPECT_EQ(bad.err, "error: unknown prosign <XY>\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "morse.wav"));

    // -q silences the report but not the error.
    auto quiet = run_tool("morse_render", {"-q", "A#"}, dir.path());
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "error: no morse for '#'\n");

    // In turn: no text, an unknown option, a speed that is not a number, and a sample rate that is
    // not whole.
    for (auto args : std::vector<std::vector<std::string>>{
             {}, {"E", "--bogus"}, {"E", "-c", "fast"}, {"E", "-r", "1.5"}}) {
        auto r = run_tool("morse_render", args, dir.path());
        EXPECT_EQ(r.status, 2);
        // rfind with start position 0 can match at the beginning only, so this asks whether the
        // usage text comes first.
        EXPECT_EQ(r.err.rfind("usage: morse_render", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("morse_render: error: "), std::string::npos);
    }

    // Help is a success, unlike the usage errors above, and goes to standard output.
    auto help = run_tool("morse_render", {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Render Morse code to a WAV file."), std::string::npos);
    EXPECT_NE(help.out.find("suppress the timing diagnostics"), std::string::npos);
}

// Every number is refused outside its range, with the option, the value and
// the range, as a usage error; nothing is written.
TEST(MorseRenderToolTest, NumbersOutOfRange) {
    TempDir dir;
    const struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-c", "0"}, "argument -c/--char-wpm: 0 is out of range (1 to 100 wpm)"},
        {{"-c", "1e-20"}, "argument -c/--char-wpm: 1e-20 is out of range (1 to 100 wpm)"},
        {{"-c", "0.001"}, "argument -c/--char-wpm: 0.001 is out of range (1 to 100 wpm)"},
        {{"-e", "0.5"}, "argument -e/--eff-wpm: 0.5 is out of range (1 to 100 wpm, or 0)"},
        {{"-f", "nan"}, "argument -f/--freq: nan is not a finite number"},
        {{"-f", "10001"}, "argument -f/--freq: 10001 is out of range (20 to 10000 Hz)"},
        {{"-f", "4000", "-r", "8000"},
         "argument -f/--freq: 4000 is not below half the sample rate (4000 Hz)"},
        {{"-r", "0"}, "argument -r/--sample-rate: 0 is out of range (8000 to 192000 Hz)"},
        {{"--amplitude", "nan"}, "argument --amplitude: nan is not a finite number"},
        {{"--amplitude", "1.5"}, "argument --amplitude: 1.5 is out of range (0 to 1)"},
        {{"--rise-ms", "-1"}, "argument --rise-ms: -1 is out of range (0 to 1000 ms)"},
        {{"--lead-in", "1e20"}, "argument --lead-in: 1e+20 is out of range (0 to 600 s)"},
        {{"--lead-in", "100000"}, "argument --lead-in: 100000 is out of range (0 to 600 s)"},
        {{"--tail", "-inf"}, "argument --tail: -inf is not a finite number"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        // The text goes in front so that the option and its value stay next to each other. A value
        // such as -1 or -inf must be taken as the option's number, not as another option.
        args.insert(args.begin(), "CQ");
        const auto r = run_tool("morse_render", args, dir.path());
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("usage: morse_render", 0), 0u) << r.err;
        // The newline in the search makes the message end its line, so extra words after the range
        // would fail. The value is printed as a parsed number: 1e20 comes back as 1e+20.
        EXPECT_NE(r.err.find("morse_render: error: " + c.message + "\n"), std::string::npos)
            << r.err;
    }
    // The tool runs inside this folder, so even the default morse.wav would show up in the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);

    // At the ends of the ranges: the slowest speed, the longest pause.
    const auto slow =
        run_tool("morse_render",
                 {"E", "-c", "1", "--tail", "600", "-q", "-r", "8000", "-f", "3999"}, dir.path());
    // 3999 Hz is just under half of 8000 Hz, the limit that refused 4000 above.
    EXPECT_EQ(slow.status, 0) << slow.err;
}

// Outputs respect what is at the path: a link is followed, a read-only file
// is refused and kept, a FIFO is refused at once (opening it would wait for a
// reader) and stays a FIFO.
TEST(MorseRenderToolTest, OutputsRespectWhatIsAtThePath) {
    namespace fs = std::filesystem;
    TempDir dir;
    testing_support::write_bytes(dir / "target.wav", "old");
    // The link's target is relative, so it is resolved from the link's own folder.
    fs::create_symlink("target.wav", dir / "link.wav");
    testing_support::write_bytes(dir / "locked.wav", "old");
    fs::permissions(dir / "locked.wav", fs::perms::owner_read, fs::perm_options::replace);
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0644), 0);

    // The bytes that a plain run gives for the same text and options; the link and hard-link
    // checks below compare with them. EXPECT is used because a gtest ASSERT returns without a
    // value, which a lambda returning a string can't do.
    const std::string reference = [&] {
        EXPECT_EQ(run_tool("morse_render", {"E", "-q", "-o", "plain.wav"}, dir.path()).status, 0);
        return read_bytes(dir / "plain.wav");
    }();
    const auto linked = run_tool("morse_render", {"E", "-q", "-o", "link.wav"}, dir.path());
    EXPECT_EQ(linked.status, 0) << linked.err;
    // Both halves matter: replacing the link by a regular file would give the right bytes at
    // link.wav but leave target.wav old.
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_EQ(read_bytes(dir / "target.wav"), reference);

    const auto locked = run_tool("morse_render", {"E", "-q", "-o", "locked.wav"}, dir.path());
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err, "IOError: cannot write locked.wav: it is read-only\n");
    EXPECT_EQ(read_bytes(dir / "locked.wav"), "old");
    // Success must not be reached by changing the mode, so the permissions are compared as well as
    // the content.
    EXPECT_EQ(fs::status(dir / "locked.wav").permissions() & fs::perms::all, fs::perms::owner_read);

    const auto fifo = run_tool("morse_render", {"E", "-q", "-o", "pipe.wav"}, dir.path());
    EXPECT_EQ(fifo.status, 1);
    EXPECT_EQ(fifo.err, "IOError: cannot write pipe.wav: it is a FIFO, not a regular file\n");
    EXPECT_EQ(fs::status(dir / "pipe.wav").type(), fs::file_type::fifo);

    // A missing parent folder is not created; the system's own reason ends the message.
    const auto missing = run_tool("morse_render", {"E", "-q", "-o", "no/dir/x.wav"}, dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "IOError: cannot write no/dir/x.wav: No such file or directory\n");
    const auto empty = run_tool("morse_render", {"E", "-q", "-o", ""}, dir.path());
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "IOError: cannot write: the path is empty\n");
    // The five are target, link, locked, pipe and plain. A temporary or partly written file left
    // by a refused run would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 5);

    // A file with a second name: written in place, so both names show the new content.
    testing_support::write_bytes(dir / "twice.wav", "old");
    fs::create_hard_link(dir / "twice.wav", dir / "other-name.wav");
    const auto twice = run_tool("morse_render", {"E", "-q", "-o", "twice.wav"}, dir.path());
    EXPECT_EQ(twice.status, 0) << twice.err;
    // Writing a new file and renaming it over twice.wav would leave "old" under the other name and
    // drop the link count to 1.
    EXPECT_EQ(read_bytes(dir / "other-name.wav"), reference);
    EXPECT_EQ(fs::hard_link_count(dir / "twice.wav"), 2u);
}

}  // namespace
