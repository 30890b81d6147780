// Runs the orvy_voice program on the fixture lesson data.
#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include "morse_render/conditions.h"
#include "tests/support/support.h"

namespace {

using testing_support::fixtures;
using testing_support::run_tool;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Names the REA Words lesson and puts the options under test after it. No voice and no output are
// chosen, so a test that wants either passes it in `more`.
std::vector<std::string> lesson_args(std::vector<std::string> more) {
    std::vector<std::string> args = {
        "--wordlists", (fixtures() / "lessons/src/wordfilesconfigs/wordlists.json").string(),
        "-C",          "BC1",
        "-g",          "REA",
        "-l",          "REA Words"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Gives the text of the first frame with this id as UTF-8, or an empty string when there is none.
// An absent frame and an empty one therefore look the same; tests that must tell them apart count
// the frames instead.
std::string frame(TagLib::ID3v2::Tag* tag, const char* id) {
    const auto& list = tag->frameListMap()[id];
    return list.isEmpty() ? "" : list.front()->toString().to8Bit(true);
}

TEST(VoiceToolTest, ListsPresets) {
    // The class is matched in any letter case and printed back as typed, while the file keeps its
    // own spelling. Listing works although the path for --wordify does not exist.
    auto r = run_tool(
        "orvy_voice",
        {"--wordlists", (fixtures() / "lessons/src/wordfilesconfigs/wordlists.json").string(), "-C",
         "bc1", "--list-presets", "--wordify", "/nonexistent"});
    EXPECT_EQ(r.status, 0);
    // Compares the first two lines. The heading is 16 characters long, so its line break is at
    // index 16; a search from 20 skips it and finds the end of the first preset's line.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', 20) + 1),
              "PRESETS for bc1:\n  Familiarity                            BC1_Familiarity.json\n");

    // A class without presets is an answer, not an error: the status is 0 and the message goes to
    // standard output.
    auto none = run_tool(
        "orvy_voice",
        {"--wordlists", (fixtures() / "lessons/src/wordfilesconfigs/wordlists.json").string(), "-C",
         "ZZ", "--list-presets"});
    EXPECT_EQ(none.out, "no presets for ZZ\n");
    EXPECT_EQ(none.status, 0);

    // A presets folder with nothing in it is an error, with status 1 and the message on standard
    // error.
    TempDir empty;
    auto missing = run_tool(
        "orvy_voice",
        {"--wordlists", (fixtures() / "lessons/src/wordfilesconfigs/wordlists.json").string(), "-C",
         "BC1", "--list-presets", "--presets", empty.path().string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "error: no presets at " + empty.path().string() + "\n");
}

TEST(VoiceToolTest, DryRunPrintsCardsAndSpokenText) {
    // The short name "rec" leads to Rec.json, as the heading shows, and --wpm changes the first of
    // the two speeds alone, giving 18/15.
    auto r = run_tool("orvy_voice", lesson_args({"--preset", "rec", "--dry-run", "--wpm", "18"}));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string expected_head =
        "# BC1_REA_words.txt  6 cards  18/15 wpm  preset=Rec.json\n"
        "# speakFirst=False plays=2 spacing=0ws think=2.5s after=0s words letters=plain\n"
        "   1  ARE                          -> ARE\n";
    // Checks the two heading lines and the first card; the other five cards are not compared.
    EXPECT_EQ(r.out.substr(0, expected_head.size()), expected_head);
}

TEST(VoiceToolTest, RendersMorseOnlyWavAndTaggedMp3) {
    TempDir dir;
    // One run writes both files, so the report on standard output and the tags of the MP3 can be
    // checked against the same title.
    auto r = run_tool(
        "orvy_voice",
        lesson_args(
            {"--wav", (dir / "l.wav").string(), "--mp3", (dir / "l.mp3").string(), "--track", "0",
             "--preset", "Recognition", "--artwork",
             (testing_support::source_dir() / "resources/TORVEK-WEXLOR-dark.jpg").string()}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# no --voice given, rendering Morse only\n"), std::string::npos);
    EXPECT_NE(r.out.find("# wrote " + (dir / "l.wav").string() + "  ("), std::string::npos);
    // Without a voice all six cards are keyed and none is spoken.
    EXPECT_NE(r.out.find(" 6 cards, 6 keyed, 0 spoken)\n"), std::string::npos);
    EXPECT_NE(r.out.find("# title:  REA Words - Recognition - 15/15wpm plain\n"
                         "# artist: Beginner Course 1\n"),
              std::string::npos);

    // Reads the tags back with TagLib rather than trusting what the tool printed.
    TagLib::MPEG::File file((dir / "l.mp3").c_str());
    // Stops the test here if there is no tag, because the pointer taken next is used without a
    // check.
    ASSERT_TRUE(file.hasID3v2Tag());
    auto* tag = file.ID3v2Tag();
    EXPECT_EQ(frame(tag, "TIT2"), "REA Words - Recognition - 15/15wpm plain");
    EXPECT_EQ(frame(tag, "TALB"), "Beginner Course 1");
    EXPECT_EQ(frame(tag, "TCON"), "Speech");
    // Track 0 stands for no track number, so no text is found under this id.
    EXPECT_EQ(frame(tag, "TRCK"), "");
    // Counts frames, since a picture has no text to compare: one cover was embedded.
    EXPECT_EQ(tag->frameListMap()["APIC"].size(), 1u);
    // No band conditions were asked for, so there must be no comment frame at all.
    EXPECT_EQ(tag->frameListMap()["COMM"].size(), 0u);

    // Band conditions from a preset with the options over it, in the comment frame.
    r = run_tool("orvy_voice", lesson_args({"--mp3", (dir / "b.mp3").string(), "--conditions",
                                            "Fair", "--snr", "3", "--pitch-range", "500-800"}));
    EXPECT_EQ(r.status, 0) << r.err;
    // Builds the expected conditions in the same way as the options do: the preset first, then the
    // two values given on their own. The text comes from describe(), so a change of its wording
    // does not break this test.
    morse::Conditions fair = morse::condition_preset("Fair");
    fair.snr = 3;
    fair.pitch = morse::PitchRange{500, 800};
    TagLib::MPEG::File band((dir / "b.mp3").c_str());
    EXPECT_EQ(frame(band.ID3v2Tag(), "COMM"), "Band conditions: " + morse::describe(fair));
}

TEST(VoiceToolTest, RendersWithTheTestVoice) {
    TempDir dir;
    // Gives the voice model alone; the config next to it in the folder is not named on the command
    // line.
    auto r = run_tool("orvy_voice", lesson_args({"--wav", (dir / "v.wav").string(), "--voice",
                                                 (fixtures() / "voice/test_voice.onnx").string(),
                                                 "--no-spelling", "--seed", "3"}));
    EXPECT_EQ(r.status, 0) << r.err;
    // With a voice each of the six cards is both keyed and spoken, where the run without one
    // reports 0 spoken.
    EXPECT_NE(r.out.find(" 6 cards, 6 keyed, 6 spoken)\n"), std::string::npos) << r.out;
}

TEST(VoiceToolTest, ReportedErrorsAndStatuses) {
    TempDir dir;
    // Status 2 is for a command line that cannot be accepted as written, status 1 for a request
    // that fails later. A bitrate of 24 belongs to the second kind: it lies within the option's
    // range of 8 to 320 but is not one that MP3 files at 22050 Hz can have. The texts are
    // prefixes, which leaves open the reason for a voice that fails to load and what follows the
    // usage line.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--wordlists", (fixtures() / "lessons/src/wordfilesconfigs/wordlists.json").string(),
          "-C", "BC1"},
         1,
         "error: need -g GROUP and -l LESSON (or --list-presets)\n"},
        {lesson_args({"--wordify", (dir / "none.json").string(), "--dry-run"}), 1,
         "error: can't find wordify.json at " + (dir / "none.json").string() + "\n"},
        {lesson_args({}), 1, "error: need --wav FILE, --mp3 FILE, --timeline FILE, or --dry-run\n"},
        {lesson_args({"--wav", (dir / "x.wav").string(), "--voice",
                      (fixtures() / "voice/not_a_voice.onnx").string()}),
         1, "error loading voice " + (fixtures() / "voice/not_a_voice.onnx").string() + ": "},
        {lesson_args({"--preset", "Fast", "--dry-run"}), 1,
         "LookupError: no preset 'Fast' for BC1. available: Familiarity, Recognition, "
         "Sending Drill (beta), Hand-edited\n"},
        {lesson_args({"--mp3", (dir / "x.mp3").string(), "--bitrate", "320"}), 1,
         "ValueError: --bitrate: 320 is not a bitrate of MP3 files at 22050 Hz; use one of 32, 40, "
         "48, 56, 64, 80, 96, 112, 128, 144, 160\n"},
        {lesson_args({"--mp3", (dir / "x.mp3").string(), "--bitrate", "24"}), 1,
         "ValueError: --bitrate: 24 is not"},
        {lesson_args({"--letters", "loud"}), 2, "usage: orvy_voice"},
        {{"-C", "BC1"}, 2, "usage: orvy_voice"},
    };
    for (const auto& c : cases) {
        auto r = run_tool("orvy_voice", c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
    // Two of the cases name these outputs and fail on the voice or the bitrate, so neither file
    // may have been started.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.mp3"));
}

TEST(VoiceToolTest, ACoverThatCannotBeReadIsANote) {
    TempDir dir;
    // A folder is passed as the cover, which exists but cannot be read as a file.
    auto r = run_tool("orvy_voice", lesson_args({"--mp3", (dir / "n.mp3").string(), "--artwork",
                                                 dir.path().string()}));
    EXPECT_EQ(r.status, 0) << r.err;
    // Compares the whole of standard error: the note is the one thing said there, and the run
    // still ends with status 0.
    EXPECT_EQ(r.err, "# note: could not embed artwork: cannot read " + dir.path().string() +
                         ": it is a folder\n");
    TagLib::MPEG::File file((dir / "n.mp3").c_str());
    // The MP3 is written all the same, without a picture.
    EXPECT_TRUE(file.ID3v2Tag()->frameListMap()["APIC"].isEmpty());
}

// Numbers from the options are refused outside their ranges as usage errors
// (status 2); from a preset file, naming the file and the key (status 1).
TEST(VoiceToolTest, NumbersOutOfRange) {
    TempDir dir;
    // Shared by the runs after the table; each of them must fail without creating it.
    const std::string wav = (dir / "x.wav").string();
    // Most of these runs name no output, so a refusal also shows that ranges are checked before
    // the tool asks for one. Numbers are printed in the program's own form: 1e9 comes back as
    // 1000000000 and 1e-9 as 1e-09. A long value that is not a number is cut short with dots.
    // Stations of --qrm are counted from 1, so in "300,-300:-50" the bad level belongs to station
    // 2. An empty message marks a run that must succeed.
    const struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // the last line of standard error
    } cases[] = {
        {{"--voice-rate", "1e-9"},
         2,
         "orvy_voice: error: argument --voice-rate: 1e-09 is out of range (0.1 to 10)"},
        {{"--voice-rate", "-1"},
         2,
         "orvy_voice: error: argument --voice-rate: -1 is out of range (0.1 to 10)"},
        {{"--voice-rate", "nan"},
         2,
         "orvy_voice: error: argument --voice-rate: nan is not a finite number"},
        {{"--voice-rate", "1e9"},
         2,
         "orvy_voice: error: argument --voice-rate: 1000000000 is out of range (0.1 to 10)"},
        {{"--voice-gain", "nan"},
         2,
         "orvy_voice: error: argument --voice-gain: nan is not a finite number"},
        {{"--cw-gain", "inf"},
         2,
         "orvy_voice: error: argument --cw-gain: inf is not a finite number"},
        {{"--cw-gain", "2"},
         2,
         "orvy_voice: error: argument --cw-gain: 2 is out of range (0 to 1)"},
        {{"--repeats", "2000000"},
         2,
         "orvy_voice: error: argument --repeats: 2000000 is out of range (0 to 100)"},
        {{"--repeat-spacing", "1e9"},
         2,
         "orvy_voice: error: argument --repeat-spacing: 1000000000 is out of range (0 to 71 word "
         "spaces)"},
        {{"--delay-before", "1e6"},
         2,
         "orvy_voice: error: argument --delay-before: 1000000 is out of range (0 to 600 s)"},
        {{"--delay-after", "-1"},
         2,
         "orvy_voice: error: argument --delay-after: -1 is out of range (0 to 600 s)"},
        {{"--min-word-secs", "inf"},
         2,
         "orvy_voice: error: argument --min-word-secs: inf is not a finite number"},
        {{"--bitrate", "0"},
         2,
         "orvy_voice: error: argument --bitrate: 0 is out of range (8 to 320 kbps)"},
        {{"--wpm", "0.001"},
         2,
         "orvy_voice: error: argument --wpm: 0.001 is out of range (1 to 100 wpm)"},
        {{"--max-size", "10000000"},
         2,
         "orvy_voice: error: argument --max-size: 10000000 is out of range (0 to 100 characters)"},
        {{"--loudness", "-40"},
         2,
         "orvy_voice: error: argument --loudness: '-40' is neither off nor a loudness of -30 to "
         "-10 LUFS"},
        {{"--loudness", "-5"},
         2,
         "orvy_voice: error: argument --loudness: '-5' is neither off nor a loudness of -30 to -10 "
         "LUFS"},
        {{"--loudness", "nan"},
         2,
         "orvy_voice: error: argument --loudness: 'nan' is neither off nor a loudness of -30 to "
         "-10 LUFS"},
        {{"--loudness", "podcast loudness, please, as loud as the radio is"},
         2,
         "orvy_voice: error: argument --loudness: 'podcast loudness, please, as loud as the...' is "
         "neither off nor a loudness of -30 to -10 LUFS"},
        {{"--voice-balance", "25"},
         2,
         "orvy_voice: error: argument --voice-balance: 25 is out of range (-20 to 20 dB)"},
        {{"--keep-alive", "-20"},
         2,
         "orvy_voice: error: argument --keep-alive: -20 is out of range (-80 to -30 dBFS)"},
        {{"--keep-alive", "off"},
         2,
         "orvy_voice: error: argument --keep-alive: invalid float value: 'off'"},
        {{"--snr", "50"},
         2,
         "orvy_voice: error: argument --snr: 50 is out of range (-10 to 40 dB)"},
        {{"--crackles", "-1"},
         2,
         "orvy_voice: error: argument --crackles: -1 is out of range (0 to 50 per s)"},
        {{"--qsb-depth", "41"},
         2,
         "orvy_voice: error: argument --qsb-depth: 41 is out of range (0 to 40 dB)"},
        {{"--qsb-period", "0.5"},
         2,
         "orvy_voice: error: argument --qsb-period: 0.5 is out of range (1 to 300 s)"},
        {{"--pitch-range", "900-400"},
         2,
         "orvy_voice: error: argument --pitch-range: 900-400 Hz is reversed (LOW-HIGH, each 200 "
         "to 2000 Hz)"},
        {{"--pitch-range", "100-400"},
         2,
         "orvy_voice: error: argument --pitch-range, LOW: 100 is out of range (200 to 2000 Hz)"},
        {{"--pitch-range", "low-high"},
         2,
         "orvy_voice: error: argument --pitch-range: 'low-high' is not a pitch range (LOW-HIGH in "
         "Hz, e.g. 400-900)"},
        {{"--qrm", "20"},
         2,
         "orvy_voice: error: argument --qrm, QRM station 1, offset: 20 is out of range (-600 to "
         "-50 or 50 to 600 Hz)"},
        {{"--qrm", "300,-300:-50"},
         2,
         "orvy_voice: error: argument --qrm, QRM station 2, level: -50 is out of range (-40 to 20 "
         "dB)"},
        {{"--qrm", "100,200,300,400"},
         2,
         "orvy_voice: error: argument --qrm, QRM stations: 4 is out of range (0 to 3 stations)"},
        {{"--qrm", "350:loud"},
         2,
         "orvy_voice: error: argument --qrm: '350:loud' is not a station (OFFSET[:LEVEL[:WPM]], "
         "e.g. 350:-10:18)"},
        {{"--conditions", "Stormy"},
         2,
         "orvy_voice: error: argument --conditions: no band conditions named 'Stormy' (Clean, "
         "Good, Fair, Poor, Contest)"},
        {{"--conditions", "contest", "--qrm", "none", "--pitch-range", "400-900", "--wav",
          (dir / "band.wav").string()},
         0,
         ""},
        {{"--loudness", "off", "--wav", (dir / "off.wav").string()}, 0, ""},
        {{"--preset", "Hand-edited", "--wav", (dir / "ok.wav").string()}, 0, ""},
    };
    for (const auto& c : cases) {
        const auto r = run_tool("orvy_voice", lesson_args(c.args));
        EXPECT_EQ(r.status, c.status) << c.message;
        // A successful run has its status checked and nothing more.
        if (c.message.empty()) continue;
        // Takes the last line, since the usage text may come before it. Starting at size() - 2
        // steps over the final line break: in "usage\nerror\n", 12 characters long, the search
        // starts at 10, finds the break at 5 and keeps "error\n". With a single line rfind() gives
        // npos, and npos + 1 is 0, so the whole text is kept.
        const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_EQ(last, c.message + "\n");
    }

    // A preset with a speed as small as a number can be: refused, nothing written.
    std::filesystem::copy(fixtures() / "lessons", dir / "lessons",
                          std::filesystem::copy_options::recursive);
    // Changed in a copy, so that the shared fixture stays as it is for other tests.
    const auto preset = dir / "lessons/src/presets/configs/BC1_Familiarity.json";
    // The value is a number written as a string, as the refusal of 1e-300 below shows: it is read
    // as a number and then checked against the range.
    testing_support::write_bytes(preset,
                                 R"({"morseSettings": [{"key": "wpm", "value": "1e-300"}]})");
    const auto r = run_tool(
        "orvy_voice",
        {"--wordlists", (dir / "lessons/src/wordfilesconfigs/wordlists.json").string(), "-C", "BC1",
         "-g", "REA", "-l", "REA Words", "--preset", "Familiarity", "--wav", wav});
    // The same kind of bad speed on the command line gives status 2; from a file it is 1.
    EXPECT_EQ(r.status, 1);
    // A preset is named by its file name alone, whereas the conditions file further down is named
    // by its full path.
    EXPECT_EQ(r.err,
              "ValueError: preset file BC1_Familiarity.json, key 'wpm': 1e-300 is out of range (1 "
              "to 100 wpm)\n");
    EXPECT_FALSE(std::filesystem::exists(wav));

    // A file of band conditions with a key the program does not know: named, with the file.
    const auto rx = dir / "Rx.json";
    // The first key is a valid one, so the refusal is due to the second alone.
    testing_support::write_bytes(rx, R"({"snr": 10, "noise": 3})");
    // --conditions takes the path of a file here, where earlier runs gave it the name of a preset.
    const auto band =
        run_tool("orvy_voice", lesson_args({"--conditions", rx.string(), "--wav", wav}));
    EXPECT_EQ(band.status, 1);
    EXPECT_EQ(band.err, "ValueError: " + rx.string() +
                            ": unknown band condition key 'noise' (snr, crackles, qsb_depth, "
                            "qsb_period, qrm, pitch_range)\n");
    EXPECT_FALSE(std::filesystem::exists(wav));

    // Six cards at 1 wpm, each played 101 times with long gaps: refused before any audio.
    const auto day =
        run_tool("orvy_voice", lesson_args({"--wpm", "1", "--fwpm", "1", "--repeats", "100",
                                            "--repeat-spacing", "71", "--wav", wav}));
    // Each option is within its own range, with 100 repeats and a spacing of 71 both at their
    // upper limits; it is the length of the whole lesson that is refused.
    EXPECT_EQ(day.status, 1);
    // rfind() with position 0 can match at the start alone, so this asks whether the text begins
    // with these words. The length that follows is not pinned.
    EXPECT_EQ(day.err.rfind("ValueError: the lesson would last ", 0), 0u) << day.err;
    EXPECT_FALSE(std::filesystem::exists(wav));
}

// Each kind of lesson-data file, with an ignored key nested 90,000 deep: the
// tool names the file and ends normally instead of overflowing its stack.
TEST(VoiceToolTest, DeeplyNestedLessonData) {
    // The brackets are balanced, so the text is valid JSON and its depth is the one thing wrong
    // with it.
    const std::string deep = std::string(90'000, '[') + std::string(90'000, ']');
    // The run below has to read each of these files, which is why it takes the REA Familiarity
    // lesson, whose words are in a JSON file, and a preset.
    for (const char* file :
         {"src/wordfilesconfigs/wordlists.json", "src/wordfiles/BC1_REA_fam.json",
          "src/configs/wordify.json", "src/presets/config.json",
          "src/presets/sets/BC1_presets.json", "src/presets/configs/BC1_Familiarity.json"}) {
        SCOPED_TRACE(file);
        // A fresh copy for each file means that one file at a time is damaged, and the error can
        // be traced to it.
        TempDir dir;
        std::filesystem::copy(fixtures() / "lessons", dir / "lessons",
                              std::filesystem::copy_options::recursive);
        const auto path = dir / "lessons" / file;
        std::string text = testing_support::read_bytes(path);
        // Puts the new key right after the first brace and leaves the rest as it was: {"a": 1}
        // becomes {"ignored": [[...]], "a": 1}. The comma at the end relies on the object having
        // at least one key already.
        text.replace(text.find('{'), 1, "{\"ignored\": " + deep + ", ");
        testing_support::write_bytes(path, text);
        const auto r = run_tool(
            "orvy_voice",
            {"--wordlists", (dir / "lessons/src/wordfilesconfigs/wordlists.json").string(), "-C",
             "BC1", "-g", "REA", "-l", "REA Familiarity", "--preset", "Familiarity", "--dry-run"});
        // A crash from an overflowing stack would not end with status 1 and this message.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ValueError: " + path.string() +
                             " is nested too deeply (more than 256 levels)\n");
    }
}

// The fixture lesson data, the test voice and a cover copied into a folder,
// for tests that may damage them.
struct DataCopy {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // paths below are built from this one, with wordlists built from src in turn.
    TempDir dir;
    fs::path src = dir / "lessons/src";
    fs::path wordlists = src / "wordfilesconfigs/wordlists.json";
    fs::path voice = dir / "voice/test_voice.onnx";
    fs::path cover = dir / "cover.jpg";
    DataCopy() {
        fs::copy(fixtures() / "lessons", dir / "lessons", fs::copy_options::recursive);
        // Copies the whole folder, because the voice's config lies beside the model and one of the
        // tests uses it as an output.
        fs::copy(fixtures() / "voice", dir / "voice", fs::copy_options::recursive);
        fs::copy(testing_support::source_dir() / "resources/TORVEK-WEXLOR-dark.jpg", cover);
    }
    // The REA Words lesson of this copy, with `more` options.
    std::vector<std::string> args(const std::vector<std::string>& more) const {
        // The paths are those of the copy, so a run that did overwrite an input would damage the
        // copy and not the shared fixtures.
        std::vector<std::string> all = {"--wordlists", wordlists.string(), "-C", "BC1", "-g", "REA",
                                        "-l",          "REA Words"};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
};

// An output that is one of the run's inputs, by any name, is refused before
// anything is written, naming both; the input is left as it was.
TEST(VoiceToolTest, AnOutputThatIsAnInputIsRefused) {
    DataCopy data;
    const fs::path lesson = data.src / "wordfiles/BC1_REA_words.txt";
    const fs::path wordify = data.src / "configs/wordify.json";
    // A symbolic link has a path and an ending of its own, so comparing names would not show that
    // it leads to the lesson file.
    fs::create_symlink(lesson, data.dir / "lesson-link.mp3");
    // A hard link cannot even be resolved to another path; the two names can be matched only by
    // asking the file system whether they are the same file.
    fs::create_hard_link(wordify, data.dir / "wordify-link.wav");
    // Between them the cases cover the voice and its config, the lesson index and lesson file, the
    // spoken-text rules, the preset with its set file, and the cover. The last three need an extra
    // option, since a preset or a cover is an input only when the run asks for it.
    const struct Case {
        const char* name;
        std::string option;  // the output's option
        fs::path output;
        fs::path input;  // the file the output is
        std::vector<std::string> more;
    } cases[] = {
        {"the voice model", "--mp3", data.voice, data.voice, {}},
        {"the voice's config",
         "--wav",
         data.dir / "voice/test_voice.onnx.json",
         data.dir / "voice/test_voice.onnx.json",
         {}},
        {"the lesson index", "--timeline", data.wordlists, data.wordlists, {}},
        {"the lesson file, through a link", "--mp3", data.dir / "lesson-link.mp3", lesson, {}},
        {"the spoken-text rules, by a hard link",
         "--wav",
         data.dir / "wordify-link.wav",
         wordify,
         {}},
        {"the preset file",
         "--wav",
         data.src / "presets/configs/Rec.json",
         data.src / "presets/configs/Rec.json",
         {"--preset", "rec"}},
        {"the presets' set file",
         "--timeline",
         data.src / "presets/sets/BC1_presets.json",
         data.src / "presets/sets/BC1_presets.json",
         {"--preset", "rec"}},
        {"the cover", "--mp3", data.cover, data.cover, {"--artwork", data.cover.string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the run, to be compared with the same file afterwards.
        const std::string before = testing_support::read_bytes(c.input);
        // A voice is given in each case, so that the model and its config count as inputs.
        std::vector<std::string> more = {c.option, c.output.string(), "--voice",
                                         data.voice.string()};
        more.insert(more.end(), c.more.begin(), c.more.end());
        const auto r = run_tool("orvy_voice", data.args(more));
        EXPECT_EQ(r.status, 1);
        // The output is named as it was typed, even when it is a link; the input it stands for is
        // named at the end of the message.
        const std::string start =
            "IOError: cannot write " + c.output.string() + ": it is the same file as ";
        EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
        // Checks the file name of the input alone, which leaves open how the tool writes the
        // folder before it.
        EXPECT_TRUE(r.err.ends_with(c.input.filename().string() + ", an input of this run\n"))
            << r.err;
        // The refusal has to come before the output is opened, because opening it for writing
        // would already have emptied the input.
        EXPECT_EQ(testing_support::read_bytes(c.input), before);
    }
}

// Runs that used to end with status 0 and a file that is not what was asked
// for: silent, with a broken cover, or not written at all.
TEST(VoiceToolTest, NoSilentOrBrokenOutput) {
    DataCopy data;
    const fs::path out = data.dir / "out.mp3";
    // The ending promises a picture and the content is plain text, so the tool has to look at the
    // bytes to refuse it.
    testing_support::write_bytes(data.dir / "notes.jpg", "not a picture");
    // Opening a FIFO to read normally waits until something opens it to write. Nothing does here,
    // so a tool that simply opened the cover would hang.
    const testing_support::Fifos fifos({data.dir / "pipe.jpg"});
    // 251 letters and ".mp3" make 255 bytes, the longest file name that common file systems allow.
    // A temporary name made by adding to it would be too long to create.
    const std::string long_name = (data.dir / (std::string(251, 'n') + ".mp3")).string();
    // A cover that cannot be read costs a note and the run goes on without it; one that can be
    // read but is not a picture stops the run before anything is written. A gain of 0 for the tone
    // is refused when no voice can be heard either, whether the voice has a gain of 0 or was not
    // given.
    const struct Case {
        const char* name;
        std::vector<std::string> more;
        int status;
        std::string err;
        // Speaks of out.mp3 alone, so it is false for the case with the long name, whose file is
        // looked for after the loop.
        bool written;  // out.mp3
    } cases[] = {
        {"a cover that is not there",
         {"--mp3", out.string(), "--artwork", (data.dir / "none.jpg").string()},
         0,
         "# note: could not embed artwork: cannot read " + (data.dir / "none.jpg").string() +
             ": there is no such file\n",
         true},
        {"a cover that is not a picture",
         {"--mp3", out.string(), "--artwork", (data.dir / "notes.jpg").string()},
         1,
         "ValueError: " + (data.dir / "notes.jpg").string() + " is not a JPEG or PNG picture\n",
         false},
        {"a cover that is a FIFO",
         {"--mp3", out.string(), "--artwork", (data.dir / "pipe.jpg").string()},
         0,
         "# note: could not embed artwork: cannot read " + (data.dir / "pipe.jpg").string() +
             ": it is a FIFO, not a regular file\n",
         true},
        {"no tone and no voice to hear",
         {"--mp3", out.string(), "--cw-gain", "0", "--voice-gain", "0", "--voice",
          data.voice.string()},
         1,
         "ValueError: nothing in this lesson would be audible: the Morse tone's gain and the "
         "voice's gain are both 0\n",
         false},
        {"no tone and no voice",
         {"--mp3", out.string(), "--cw-gain", "0"},
         1,
         "ValueError: nothing in this lesson would be audible: the Morse tone's gain is 0 and "
         "there is no voice\n",
         false},
        {"a name of 255 bytes", {"--mp3", long_name}, 0, "", false},
        {"an empty timeline path",
         {"--timeline", ""},
         1,
         "IOError: cannot write: the path is empty\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case wrote, so that the file's presence tells about this run.
        // Removing a file that is not there is no error.
        fs::remove(out);
        const auto r = run_tool("orvy_voice", data.args(c.more));
        EXPECT_EQ(r.status, c.status) << r.err;
        // Compares the whole text, so a successful run may not print an unexpected note either.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(fs::exists(out), c.written);
    }
    EXPECT_TRUE(fs::exists(long_name));
    // Nothing but what the cases wrote and the copy: no temporary file.
    std::vector<std::string> names;
    // The list has no out.mp3, because the last case starts by removing it and then writes
    // nothing. A new case that writes it must not be put last unless the list is changed too.
    for (const auto& entry : fs::directory_iterator(data.dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory is read in no particular order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"cover.jpg", "lessons", std::string(251, 'n') + ".mp3",
                                        "notes.jpg", "pipe.jpg", "voice"}));
}

// Inputs that are not regular files are refused, not waited on.
TEST(VoiceToolTest, AFifoAsAnInputIsRefused) {
    // The two files of the presets come with "--preset rec", as the run would otherwise have no
    // need to read them.
    const struct Case {
        const char* file;  // in the copy's src folder, replaced by a FIFO
        std::vector<std::string> more;
    } cases[] = {
        {"wordfilesconfigs/wordlists.json", {}},
        {"wordfiles/BC1_REA_words.txt", {}},
        {"configs/wordify.json", {}},
        {"presets/configs/Rec.json", {"--preset", "rec"}},
        {"presets/sets/BC1_presets.json", {"--preset", "rec"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew for each case, because the loop replaces one of its files.
        DataCopy data;
        const fs::path fifo = data.src / c.file;
        // The regular file has to go first, since a FIFO cannot be created under a name already in
        // use.
        fs::remove(fifo);
        const testing_support::Fifos fifos({fifo});
        // A dry run is enough, as the inputs are read before the cards are printed, and no output
        // has to be named.
        std::vector<std::string> more = {"--dry-run"};
        more.insert(more.end(), c.more.begin(), c.more.end());
        const auto r = run_tool("orvy_voice", data.args(more));
        EXPECT_EQ(r.status, 1);
        // Compares the full message, which has to name the FIFO itself and not a file that refers
        // to it.
        EXPECT_EQ(r.err,
                  "IOError: cannot read " + fifo.string() + ": it is a FIFO, not a regular file\n");
    }
}

}  // namespace
