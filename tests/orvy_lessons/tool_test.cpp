// Runs the orvy_lessons program itself on the fixture lesson tree and on
// small trees made here, and checks what it prints, writes and returns.
#include <gtest/gtest.h>

#include "base/json_file.h"
#include "morse_render/audio.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/render_words.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using base::Json;
using testing_support::read_bytes;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_bytes;

const std::string kWordlists =
    (testing_support::fixtures() / "lessons/src/wordfilesconfigs/wordlists.json").string();

// The index option is put in front, so a case lists just the arguments it varies.
RunResult lessons_tool(std::vector<std::string> args, const fs::path& cwd = {}) {
    args.insert(args.begin(), {"--wordlists", kWordlists});
    return testing_support::run_tool("orvy_lessons", args, cwd);
}

// A small tree of odd lessons in the club's layout.
struct OddTree {
    // Must stay declared before wordlists, whose initialiser uses it: members are initialised in
    // the order of their declaration.
    TempDir dir;
    std::string wordlists = (dir / "src/wordfilesconfigs/wordlists.json").string();
    // The entries for l1.txt and x name files that are not written here; the listing works without
    // them. An entry with no "sort" is listed with 0.
    OddTree() {
        write_bytes(wordlists, Json{{"fileOptions", Json::parse(R"([
            {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "Odd", "fileName": "odd.txt"},
            {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "Silent", "fileName": "silent.txt"},
            {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "L1", "fileName": "l1.txt", "sort": 5, "newlineChunking": true},
            {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "An exceedingly long lesson name that overflows", "fileName": "x", "sort": 12345}
        ])")}}.dump());
        // After the C++ escapes the file holds one backslash before B and two before C. It mixes
        // an unknown prosign, characters that cannot be sent, a word with an empty spoken side and
        // one with an empty keyed side.
        write_bytes(dir / "src/wordfiles/odd.txt", "<XY>A \\B \\\\C <XY> {QRS||4} {|good copy}\n");
        write_bytes(dir / "src/wordfiles/silent.txt", "{|one} {|two} #\n");
    }
    // Runs inside the tree, so a relative --wav path lands there and the tests can look for it
    // under dir.
    RunResult run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--wordlists", wordlists});
        return testing_support::run_tool("orvy_lessons", args, dir.path());
    }
};

TEST(OrvyLessonsToolTest, ListsTheCascade) {
    // The options given decide the level listed: none gives the classes, -C the groups of that
    // class, and -C with -g the lessons. A name that matches nothing prints the bare heading and
    // still returns 0. Long options may be shortened, as in "--cl", or joined to their value with
    // "=".
    const struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{}, "CLASSES for STUDENT:\n  BC1\n  BC2\n  INT\n"},
        {{"-t", "NOBODY"}, "CLASSES for NOBODY:\n"},
        {{"--type", "INSTRUCTOR"}, "CLASSES for INSTRUCTOR:\n  1\n  1\n"},
        {{"-C", "BC1"}, "CONTENT for STUDENT/BC1:\n  REA\n  TIN\n"},
        {{"--cl", "BC1", "-g", "REA"},
         "LESSONS for STUDENT/BC1/REA:\n"
         "  [   0] REA Prosigns                           BC1_prosigns.JSON            \n"
         "  [ 100] REA Words                              BC1_REA_words.txt            \n"
         "  [ 110] REA Familiarity                        BC1_REA_fam.json             \n"},
        {{"-C", "BC2", "--group=QSO"},
         "LESSONS for STUDENT/BC2/QSO:\n"
         "  [ 200] QSO Phrases                            BC2_QSO.txt                  chunked\n"
         "  [ 210] Signal Reports                         BC2_reports_cp1252.txt       \n"},
        {{"-C", "BC1", "-g", "NONE"}, "LESSONS for STUDENT/BC1/NONE:\n"},
    };
    for (const auto& c : cases) {
        const auto r = lessons_tool(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }

    // Columns are padded but not cut. The name column is 38 wide, so the 46-character name pushes
    // the file name to the right, and the number column is 4 wide, so 12345 widens its brackets.
    OddTree tree;
    const auto r = tree.run({"-C", "T", "-g", "G"});
    EXPECT_EQ(r.out,
              "LESSONS for STUDENT/T/G:\n"
              "  [   0] Odd                                    odd.txt                      \n"
              "  [   0] Silent                                 silent.txt                   \n"
              "  [   5] L1" +
                  std::string(36, ' ') + " l1.txt" + std::string(22, ' ') +
                  " chunked\n"
                  "  [12345] An exceedingly long lesson name that overflows x                      "
                  "      \n");
}

TEST(OrvyLessonsToolTest, PrintsALesson) {
    // A "-" marks a card with nothing to key. It counts as a card but not as a keyed word: the
    // seven cards hold 4 + 3 + 2 + 1 + 2 + 0 + 2 = 14 words.
    const auto cards = lessons_tool({"-C", "BC2", "-g", "QSO", "-l", "QSO Phrases", "--cards"});
    EXPECT_EQ(cards.status, 0);
    EXPECT_EQ(cards.out,
              "# BC2_QSO.txt  (chunked=True)\n"
              "# 7 cards, 14 keyed words, 54.0 s at 12/12\n"
              "\n"
              "   1  CQ CQ DE K7ABC                     | CQ CQ d e K7ABC\n"
              "   2  UR RST 599                         | your r s t five nine nine\n"
              "   3  NAME IS                            | name is\n"
              "   4  ALEX                               | Alex\n"
              "   5  QTH PORTLAND                       | location PORTLAND\n"
              "   6  -                                  | good copy\n"
              "   7  73 <SK>                            | 73 silent key\n");

    // Without --cards the lesson is printed in its notation instead of as a table. The new speeds
    // change the estimate from 54.0 to 80.5 s and leave the counts alone.
    const auto notation = lessons_tool(
        {"-C", "BC2", "-g", "QSO", "-l", "QSO Phrases", "--wpm", "20", "--fwpm", "7.5"});
    EXPECT_EQ(notation.status, 0);
    EXPECT_EQ(
        notation.out,
        "# BC2_QSO.txt  (chunked=True)\n"
        "# 7 cards, 14 keyed words, 80.5 s at 20/7.5\n"
        "\n"
        "CQ CQ {DE|d e} K7ABC {UR|your} {RST|r s t} {599|five nine nine} {NAME|name|1} "
        "{IS|is|1} {ALEX|Alex|1} {QTH|location|2} PORTLAND {|good copy} 73 {<SK>|silent key}\n");

    OddTree tree;
    // The unknown prosign standing alone still counts as a keyed word with its gaps. At 12/12 A
    // takes 0.5 s, B 0.9, C 1.1 and QRS 3.1, together 5.6 s; four gaps of 0.8 s between the five
    // words bring it to 8.8 s.
    const auto odd = tree.run({"-C", "T", "-g", "G", "-l", "Odd", "--cards"});
    EXPECT_EQ(odd.out,
              "# odd.txt  (chunked=False)\n"
              "# 6 cards, 5 keyed words, 8.8 s at 12/12\n"
              "\n"
              "   1  <XY>A                              | <XY>A\n"
              "   2  \\B                                 | \\B\n"
              "   3  \\\\C                                | \\\\C\n"
              "   4  <XY>                               | <XY>\n"
              "   5  QRS                                | \n"
              "   6  -                                  | good copy\n");
}

TEST(OrvyLessonsToolTest, WritesAWav) {
    TempDir out;
    // The length reported for the file is longer than the estimate: 1 s of lead-in + 26.3 s of
    // keying + 1 s of tail = 28.3 s.
    const auto r = lessons_tool({"-C", "BC2", "-g", "QSO", "-l", "Signal Reports", "--wav",
                                 "reports.wav", "--freq", "612.5", "--pre-space", "1"},
                                out.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "# BC2_reports_cp1252.txt  (chunked=False)\n"
              "# 5 cards, 7 keyed words, 26.3 s at 12/12\n"
              "# wrote reports.wav  (28.3 s, 612.5 Hz tone, 1 s lead-in)\n"
              "# skipped 1 unsendable char(s): \u00C9\n");

    // The file is the lesson keyed as one text: lead-in, cards one word gap apart, 1 s tail.
    lessons::Settings s;
    // The --freq option sets the tone of dits and dahs alike, so the expected file needs both
    // fields changed.
    s.dit_frequency = s.dah_frequency = 612.5;
    s.pre_space = 1;
    const lessons::LessonIndex index(kWordlists);
    const auto cards = index.cards(index.find("STUDENT", "BC2", "QSO", "Signal Reports"), s);
    // Rendering the same cards through the library and comparing whole files covers the WAV header
    // as well as the samples.
    morse::write_wav(out / "expected.wav", lessons::render_words(cards, s).first);
    EXPECT_EQ(read_bytes(out / "reports.wav"), read_bytes(out / "expected.wav"));

    OddTree tree;
    // The five dropped pieces are <XY> twice, one backslash before B and two before C; the line
    // names each distinct one once.
    const auto odd = tree.run({"-C", "T", "-g", "G", "-l", "Odd", "--wav", "odd.wav"});
    EXPECT_EQ(odd.status, 0);
    EXPECT_EQ(odd.out.substr(odd.out.rfind("# skipped")),
              "# skipped 5 unsendable char(s): <XY> \\\n");
    EXPECT_TRUE(fs::exists(tree.dir / "odd.wav"));
}

// The WAV is never one of the files the lesson is read from (by any name);
// a lesson file that is not a regular file is refused, not waited on.
TEST(OrvyLessonsToolTest, InputsAreNeitherOverwrittenNorWaitedOn) {
    OddTree tree;
    const fs::path lesson = tree.dir / "src/wordfiles/odd.txt";
    // Neither link shares a path with its target, so comparing path strings would miss both; the
    // check has to recognise the same file under another name.
    fs::create_symlink(lesson, tree.dir / "lesson-link.wav");
    fs::create_hard_link(tree.wordlists, tree.dir / "index-link.wav");
    // Opening a FIFO for reading normally blocks until a writer appears, so a tool that simply
    // opened the lesson would hang here instead of failing.
    const testing_support::Fifos fifos({tree.dir / "src/wordfiles/l1.txt"});
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"the index",
         {"-l", "Odd", "--wav", tree.wordlists},
         "IOError: cannot write " + tree.wordlists + ": it is the same file as " + tree.wordlists +
             ", an input of this run\n"},
        {"the index, by a hard link",
         {"-l", "Odd", "--wav", "index-link.wav"},
         "IOError: cannot write index-link.wav: it is the same file as " + tree.wordlists +
             ", an input of this run\n"},
        {"the lesson file, through a link",
         {"-l", "Odd", "--wav", "lesson-link.wav"},
         "IOError: cannot write lesson-link.wav: it is the same file as " + lesson.string() +
             ", an input of this run\n"},
        {"a lesson file that is a FIFO",
         {"-l", "L1", "--cards"},
         "IOError: cannot read " + (tree.dir / "src/wordfiles/l1.txt").string() +
             ": it is a FIFO, not a regular file\n"},
    };
    // Read before the runs and compared after them, because an error message alone would not prove
    // that the file had not been emptied first.
    const std::string index = read_bytes(tree.wordlists), text = read_bytes(lesson);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The class and group are shared by the cases, each of which adds its own lesson and
        // output options.
        std::vector<std::string> args = {"-C", "T", "-g", "G"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = tree.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(read_bytes(tree.wordlists), index);
    EXPECT_EQ(read_bytes(lesson), text);
}

TEST(OrvyLessonsToolTest, NothingSendable) {
    OddTree tree;
    // Having nothing to key is no error as long as no audio is asked for. Both cards have a spoken
    // side only, and the "#" at the end of the file makes no card.
    const auto printed = tree.run({"-C", "T", "-g", "G", "-l", "Silent", "--cards"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out,
              "# silent.txt  (chunked=False)\n"
              "# 2 cards, 0 keyed words, 0.0 s at 12/12\n"
              "\n"
              "   1  -                                  | one\n"
              "   2  -                                  | two\n");

    // The two header lines are already printed when rendering fails, so they stay on standard
    // output although the status is 1. No file may be left behind.
    const auto wav = tree.run({"-C", "T", "-g", "G", "-l", "Silent", "--wav", "silent.wav"});
    EXPECT_EQ(wav.status, 1);
    EXPECT_EQ(wav.out, "# silent.txt  (chunked=False)\n# 2 cards, 0 keyed words, 0.0 s at 12/12\n");
    EXPECT_EQ(wav.err, "UnknownCharacter: nothing in this lesson can be sent as Morse\n");
    EXPECT_FALSE(fs::exists(tree.dir / "silent.wav"));
}

TEST(OrvyLessonsToolTest, SeedsAndGenerationOptions) {
    const std::vector<std::string> fam = {"-C", "BC1", "-g", "REA", "-l", "REA Familiarity"};
    // Appends options to the shared arguments, checks that the run succeeded and returns what it
    // printed. A failing run shows its standard error in the test log.
    auto with = [&](std::vector<std::string> extra) {
        auto args = fam;
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = lessons_tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    // Takes the last line of the output, which holds the groups. The search starts at size - 2 to
    // step over the final newline; if there is no earlier one, npos + 1 wraps to 0 and the whole
    // text is used. The output must therefore have at least two characters.
    auto groups = [](const std::string& out) {
        std::vector<std::string> g;
        std::istringstream in(out.substr(out.rfind('\n', out.size() - 2) + 1));
        for (std::string w; in >> w;)
            g.push_back(w);
        return g;
    };

    // The whole output is compared, header included, so the same seed has to repeat the estimate
    // and counts as well as the groups.
    const std::string first = with({"--seed", "7"});
    EXPECT_EQ(first, with({"--seed", "7"}));
    EXPECT_NE(first, with({"--seed", "8"}));
    EXPECT_EQ(with({"--seed", "7", "--shuffle"}), with({"--seed", "7", "--shuffle"}));

    // With just one of the two size options given, the groups come out at exactly that size, for
    // --min-size and --max-size alike.
    for (const auto& g : groups(with({"--min-size", "4", "--seed", "1"})))
        EXPECT_EQ(g.size(), 4u);
    for (const auto& g : groups(with({"--max-size", "2", "--seed", "1"})))
        EXPECT_EQ(g.size(), 2u);
    // Both ends of the range are included: a set that lacked 2 or 5 would fail.
    std::set<size_t> sizes;
    for (const auto& g : groups(with({"--min-size", "2", "--max-size", "5", "--seed", "1"})))
        sizes.insert(g.size());
    EXPECT_EQ(sizes, (std::set<size_t>{2, 3, 4, 5}));

    EXPECT_EQ(groups(with({"--no-randomize"}))[0], "REA");
    // 15 s: six groups of 1.9 s with five gaps of 0.8 s.
    const std::string short_lesson = with({"--mins", "0.25", "--no-randomize"});
    EXPECT_NE(short_lesson.find("# 6 cards, 6 keyed words, 15.4 s at 12/12\n"), std::string::npos)
        << short_lesson;

    // At size 2 the set BK fills a group by itself, so a K anywhere else would mean that the set
    // had been split into letters.
    const auto sticky = lessons_tool({"-C", "BC1", "-g", "TIN", "-l", "TIN Sticky BK", "--sticky",
                                      "BK", "--min-size", "2", "--seed", "3"});
    for (const auto& g : groups(sticky.out))
        EXPECT_TRUE(g == "BK" || g.find('K') == std::string::npos) << g;
}

TEST(OrvyLessonsToolTest, FailuresAndUsage) {
    TempDir dir;
    // Status 2 stands for arguments refused with the usage text, status 1 for a run that failed
    // later. A --min-size of 0 lies inside the option's own range of 0 to 100, so it passes the
    // argument check and ends with status 1.
    const struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // prefix
    } cases[] = {
        {{"-C", "BC1", "-g", "REA", "-l", "Nope"},
         1,
         "LookupError: no lesson STUDENT/BC1/REA/Nope\n"},
        {{"-C", "BC1", "-g", "REA", "-l", "REA Words", "--wpm", "0"}, 2, "usage: orvy_lessons"},
        {{"-C", "BC1", "-g", "REA", "-l", "REA Words", "--min-size", "0"}, 1, "ValueError: "},
        {{"-C", "BC1", "-g", "REA", "-l", "REA Words", "--wav", (dir / "no/such/dir.wav").string()},
         1,
         "IOError: "},
        {{"--bogus"}, 2, "usage: orvy_lessons"},
        {{"--wpm", "fast"}, 2, "usage: orvy_lessons"},
        {{"--seed", "1.5"}, 2, "usage: orvy_lessons"},
    };
    for (const auto& c : cases) {
        const auto r = lessons_tool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    }

    // The index has no default, so leaving it out is an argument error and not a read failure.
    const auto no_index = testing_support::run_tool("orvy_lessons", {});
    EXPECT_EQ(no_index.status, 2);
    EXPECT_NE(no_index.err.find("the following arguments are required: --wordlists"),
              std::string::npos);

    const auto missing =
        testing_support::run_tool("orvy_lessons", {"--wordlists", (dir / "none.json").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.substr(0, 21), "IOError: cannot read ");

    // The array is left open, so this file can be read but not parsed, which gives a different
    // error type from the missing file above.
    write_bytes(dir / "bad.json", "{\"fileOptions\": [");
    const auto malformed =
        testing_support::run_tool("orvy_lessons", {"--wordlists", (dir / "bad.json").string()});
    EXPECT_EQ(malformed.status, 1);
    EXPECT_EQ(malformed.err.substr(0, 29), "ValueError: malformed JSON in");

    // Help returns 0 and goes to standard output even though the required --wordlists is absent.
    const auto help = testing_support::run_tool("orvy_lessons", {"-h"});
    EXPECT_EQ(help.status, 0);
    for (const char* text :
         {"Browse the ORVY lesson tree, generate practice text, and render it to a WAV.",
          "--wav FILE", "enable sticky sets, e.g. \"BK\"", "-C CLASS, --class CLASS"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// Numbers from the options (status 2) and from lesson files (status 1) are
// refused outside their ranges, naming the value, its source and the range.
TEST(OrvyLessonsToolTest, NumbersOutOfRange) {
    TempDir dir;
    const std::string wordlists = (dir / "src/wordfilesconfigs/wordlists.json").string();
    // Huge and Long carry numbers outside the allowed ranges. Day holds ordinary text that is just
    // too long to play at the slowest speed.
    write_bytes(wordlists, Json{{"fileOptions", Json::parse(R"([
        {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "Huge", "fileName": "huge.json"},
        {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "Long", "fileName": "long.json"},
        {"userTarget": "STUDENT", "class": "T", "letterGroup": "G", "display": "Day", "fileName": "day.txt"}
    ])")}}.dump());
    const std::string huge = (dir / "src/wordfiles/huge.json").string();
    // The largest size here is 2^31, which does not fit a 32-bit int; the message must still show
    // the number as written in the file.
    write_bytes(
        huge,
        R"({"letters": "AB", "minWordSize": 3, "maxWordSize": 2147483648, "practiceSeconds": 60})");
    const std::string long_file = (dir / "src/wordfiles/long.json").string();
    write_bytes(long_file,
                R"({"letters": "AB", "minWordSize": 3, "maxWordSize": 3, "practiceSeconds": 1e8})");

    // 2,800 cards of "0" at 1 wpm, 22.8 s of keying and a 9.6 s gap each: over a day.
    std::string zeros;
    for (int i = 0; i < 2800; ++i)
        zeros += "0 ";
    write_bytes(dir / "src/wordfiles/day.txt", zeros);

    // Ends with "-l", so the first argument of each case below has to be the lesson name.
    const std::vector<std::string> lesson = {"--wordlists", wordlists, "-C", "T", "-g", "G", "-l"};
    // The option cases use Huge, whose own file is faulty, yet they end with status 2: options are
    // checked before the lesson is read. For Day, 2,800 x 22.8 s and 2,799 gaps of 9.6 s make
    // 90,710.4 s; the default 2 s lead-in and the 1 s tail bring that to 90,713.4 s, reported as
    // 25 h 11 min 54 s.
    const struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // the last line of standard error
    } cases[] = {
        {{"Huge", "--min-size", "10000000"},
         2,
         "orvy_lessons: error: argument --min-size: 10000000 is out of range (0 to 100 "
         "characters)"},
        {{"Huge", "--max-size", "-1"},
         2,
         "orvy_lessons: error: argument --max-size: -1 is out of range (0 to 100 characters)"},
        {{"Huge", "--wpm", "1e-300"},
         2,
         "orvy_lessons: error: argument --wpm: 1e-300 is out of range (1 to 100 wpm)"},
        {{"Huge", "--fwpm", "nan"},
         2,
         "orvy_lessons: error: argument --fwpm: nan is not a finite number"},
        {{"Huge", "--freq", "5"},
         2,
         "orvy_lessons: error: argument --freq: 5 is out of range (20 to 10000 Hz)"},
        {{"Huge", "--pre-space", "601"},
         2,
         "orvy_lessons: error: argument --pre-space: 601 is out of range (0 to 600 s)"},
        {{"Huge", "--mins", "1e8"},
         2,
         "orvy_lessons: error: argument --mins: 100000000 is out of range (0 to 1440 min)"},
        {{"Huge"},
         1,
         "ValueError: lesson file " + huge +
             ", key 'maxWordSize': 2147483648 is out of range (0 to 100 characters)"},
        {{"Long"},
         1,
         "ValueError: lesson file " + long_file +
             ", key 'practiceSeconds': 100000000 is out of range (0 to 86400 s)"},
        // Over the limit: refused before any audio.
        {{"Day", "--wpm", "1", "--fwpm", "1", "--wav", (dir / "day.wav").string()},
         1,
         "ValueError: the lesson would last 25 h 11 min 54 s, more than the limit of 24 h"},
    };
    for (const auto& c : cases) {
        auto args = lesson;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testing_support::run_tool("orvy_lessons", args, dir.path());
        EXPECT_EQ(r.status, c.status) << c.message;
        // Usage text may come before the error, so only the last line is compared. Starting at
        // size - 2 steps over the final newline, which needs at least two characters of error
        // output.
        const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_EQ(last.substr(0, c.message.size()), c.message) << r.err;
    }
    // The length limit has to be applied before the output file is created, or an empty file would
    // remain here.
    EXPECT_FALSE(fs::exists(dir / "day.wav"));
}

}  // namespace
