// The window's helpers that need no window: output file names, the reading
// of typed numbers, the next-step table, the voice menu and the cascade's
// values, the check that turns a queued job into the pipeline's typed job,
// and the render of a snapshot as far as it can go without audio.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stop_token>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_gui/jobs/band.h"
#include "orvy_gui/jobs/file_name.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/numbers.h"
#include "orvy_gui/jobs/output_folder.h"
#include "orvy_gui/jobs/render.h"
#include "orvy_gui/panels/cascade.h"
#include "orvy_gui/panels/steps.h"
#include "orvy_gui/panels/voice_scan.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/voices.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// One row of the naming table: the three choices as the menus give them, and the whole file name
// wanted from them. Two tests share the table: one compares the text, the other writes a file
// under each name.
struct NameCase {
    const char* cls;
    const char* lesson;
    const char* preset;
    const char* file;
};

// Each part goes through its own steps. Spaces are dropped ("Set 3 Words" gives Set3Words), but a
// tab or a line break becomes an underscore like any refused character. Of the preset only the
// first word counts, so "  Sending Drill (beta)" gives Sending, and an empty one gives custom. An
// empty class takes its dash with it. Only a dot at the very start of the name is replaced: class
// ".." becomes "_." while lesson ".." stays.
const NameCase NAME_CASES[] = {
    {"Intermediate", "Set 3 Words", "Recognition slow", "Intermediate-Set3Words-Recognition.mp3"},
    {"BC1", "REA Words", "", "BC1-REAWords-custom.mp3"},
    {"", "REA Words", "Familiarity", "REAWords-Familiarity.mp3"},
    {"BC1", "REA", "  Sending Drill (beta)", "BC1-REA-Sending.mp3"},
    {"B/C", "Why? A/B: <test>", "", "B_C-Why_A_B__test_-custom.mp3"},
    {"..", "..", "", "_.-..-custom.mp3"},
    {"BC1", "C:\\Windows\\x", "P|q", "BC1-C__Windows_x-P_q.mp3"},
    {"BC1", "a*b\"c", "", "BC1-a_b_c-custom.mp3"},
    {"BC1", "tab\there\nnewline", "", "BC1-tab_here_newline-custom.mp3"},
    {"Übung", "Straße Ω", "Schnell", "Übung-StraßeΩ-Schnell.mp3"},
    {".hidden", "x", "", "_hidden-x-custom.mp3"},
};

}  // namespace

TEST(lesson_file_name, names_from_the_choices) {
    for (const auto& c : NAME_CASES) {
        EXPECT_EQ(gui::lesson_file_name(c.cls, c.lesson, c.preset), c.file)
            << c.cls << " | " << c.lesson << " | " << c.preset;
    }
}

TEST(lesson_file_name, never_leaves_the_output_folder) {
    TempDir out;
    for (const auto& c : NAME_CASES) {
        const std::string name = gui::lesson_file_name(c.cls, c.lesson, c.preset);
        // The names are UTF-8 and some rows hold letters outside ASCII, so they are turned into
        // paths by path_from_utf8 and not by the path constructor, whose reading of plain chars
        // depends on the platform.
        const fs::path path = out.path() / base::path_from_utf8(name);
        // A separator left in the name would make the parent a deeper folder than the output
        // folder.
        EXPECT_EQ(path.parent_path(), out.path()) << name;
        // The same rule seen from the name alone: with a folder part in it, filename() would give
        // back less than the whole.
        EXPECT_EQ(base::path_from_utf8(name).filename(), base::path_from_utf8(name)) << name;
        // Writing a real file goes further than comparing paths: the row fails if the file system
        // does not take the name as a regular file.
        write_bytes(path, "x");
        EXPECT_TRUE(fs::is_regular_file(path)) << name;
    }
}

// Lesson names of any length give names a folder takes (255 bytes at most),
// whole characters, the ".mp3" kept; names cut to the same length stay apart.
TEST(lesson_file_name, long_names_fit_and_stay_apart) {
    TempDir out;
    // The lengths sit around the limit. "BC1-", 236 letters, "-Recognition" and ".mp3" make 4 +
    // 236 + 12 + 4 = 256 bytes, one too many. The lessons of 255 and 400 letters begin alike, so
    // plain cutting would give both one name; the two of 255 differ only in their preset.
    const struct {
        std::string lesson;
        const char* preset;
    } cases[] = {
        {std::string(236, 'W'), "Recognition"},
        {std::string(255, 'W'), "Recognition"},
        {std::string(255, 'W'), "Familiarity"},
        {std::string(400, 'W'), "Recognition"},
        {[] {
             std::string omegas;
             // Each omega takes two bytes in UTF-8, so 150 of them are 300 bytes. The limit counts
             // bytes, not characters, and a cut at an arbitrary byte could fall inside a letter.
             for (int i = 0; i < 150; ++i)
                 omegas += "\u03A9";
             return omegas;
         }(),
         "Recognition"},
    };
    std::set<std::string> names;
    for (const auto& c : cases) {
        const std::string name = gui::lesson_file_name("BC1", c.lesson, c.preset);
        SCOPED_TRACE(name);
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(name.ends_with(".mp3"));
        const fs::path path = out.path() / base::path_from_utf8(name);
        // error_of turns a throw into text, so a name the folder refuses shows up as the error
        // itself in the failure message.
        EXPECT_EQ(testing_support::error_of([&] { base::write_file_atomic(path, "x"); }),
                  "no error");
        names.insert(name);
    }
    // The set keeps equal names once, so its size reaches the number of cases only if no two
    // lessons got the same name.
    EXPECT_EQ(names.size(), std::size(cases));
}

// A lesson queued again with other values is named by the first values that
// differ from the job holding the name, until the name is free.
TEST(distinct_file_name, adds_what_differs_until_the_name_is_free) {
    // Builds jobs that differ in speed, tone or letters and in nothing else. The other values are
    // fixed here, so a suffix in a file name can come only from an argument.
    const auto job = [](double wpm, double freq, std::string letters = "plain") {
        voice::LessonJob j(voice::WINDOW_DEFAULTS);
        j.wpm = wpm;
        j.fwpm = 10;
        j.freq = freq;
        j.delay_before = 1;
        j.delay_after = 0.5;
        j.letters = std::move(letters);
        j.mins = 5;
        return j;
    };
    const voice::LessonJob at20 = job(20, 500), at25 = job(25, 500), at25_700 = job(25, 700);
    // The entries point at the three jobs above and do not own them, so those must outlive this
    // list. Together they already form a chain: the plain name, the name with the speed, and the
    // name with speed and tone are all taken.
    const std::vector<gui::QueuedFile> queued = {
        {"X.mp3", &at20}, {"X-25wpm.mp3", &at25}, {"X-25wpm-700Hz.mp3", &at25_700}};
    const struct {
        // How a name grows, for 25 wpm and 600 Hz: X.mp3 is held by a 20 wpm job, so the speed is
        // added. X-25wpm.mp3 is held by a job of the same speed at 500 Hz, so the tone is added,
        // and X-25wpm-600Hz.mp3 is free. In the last row the search ends on a name whose holder
        // has equal values; nothing differs, so that name comes back although it is taken.
        voice::LessonJob job;
        const char* name;
        const char* file;
    } cases[] = {
        {job(20, 500), "Y.mp3", "Y.mp3"},              // no clash
        {job(30, 500), "X.mp3", "X-30wpm.mp3"},        // the speed
        {job(20, 600), "X.mp3", "X-600Hz.mp3"},        // the tone, the speed being the same
        {job(25, 600), "X.mp3", "X-25wpm-600Hz.mp3"},  // past a name taken on the way
        {job(20, 500, "spelled"), "X.mp3", "X-spelled.mp3"},
        {job(20.5, 500), "X.mp3", "X-20.5wpm.mp3"},
        {job(20, 500), "X.mp3", "X.mp3"},  // the same job: the queue refuses it
        {job(25, 700), "X.mp3", "X-25wpm-700Hz.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::distinct_file_name(c.name, c.job, queued), c.file) << c.file;

    // A name at the length limit stays within it and apart from the others.
    const std::string stem(251, 'W');
    // The stem's 251 bytes and ".mp3" make exactly 255. Adding "-25wpm" would give 261, so the
    // stem has to give way to the suffix; cutting the suffix off again would bring back the taken
    // name.
    const std::vector<gui::QueuedFile> long_one = {{stem + ".mp3", &at20}};
    const std::string fitted = gui::distinct_file_name(stem + ".mp3", at25, long_one);
    EXPECT_LE(fitted.size(), 255u);
    EXPECT_TRUE(fitted.ends_with(".mp3"));
    EXPECT_NE(fitted, stem + ".mp3");
}

TEST(output_folder_problem, blank_and_unwritable_folders_are_named) {
    TempDir dir;
    // A regular file stands where a parent folder would have to be. This blocks the folder below
    // it for every user, while a folder without write permission would not stop a test run as
    // root.
    write_bytes(dir / "file", "x");
    const auto can_write = [](const fs::path& folder) { return setup::writable(folder); };
    EXPECT_EQ(gui::output_folder_problem("", can_write), "choose an Output folder first");
    // Blanks alone count as no folder, so the user is asked to choose one and does not read about
    // a folder with an invisible name.
    EXPECT_EQ(gui::output_folder_problem(" \t", can_write), "choose an Output folder first");
    const std::string blocked = (dir / "file" / "out").string();
    EXPECT_EQ(gui::output_folder_problem(blocked, can_write),
              "cannot write into the Output folder " + blocked + ": choose another one");
    // A folder that can be made is made, and takes files.
    EXPECT_EQ(gui::output_folder_problem((dir / "new" / "out").string(), can_write), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir / "new" / "out"));
}

TEST(safe_file_name, replaces_what_a_file_system_refuses) {
    // Only the leading dot is replaced. Dots further in stay, as the next line shows with two in a
    // row.
    EXPECT_EQ(gui::safe_file_name(".mp3"), "_mp3");
    EXPECT_EQ(gui::safe_file_name("a..b"), "a..b");
    // The length is given because the constructor that takes only a char pointer would stop at the
    // zero byte and leave just "a".
    EXPECT_EQ(gui::safe_file_name(std::string("a\0b", 3)), "a_b");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the b would become part of the escape.
    EXPECT_EQ(gui::safe_file_name("a\x7f"
                                  "b"),
              "a_b");
    // Nine characters give nine underscores: each one is replaced by itself, and a run of them is
    // not merged.
    EXPECT_EQ(gui::safe_file_name("<>:\"/\\|?*"), "_________");
}

TEST(decimal_number, reads_decimal_texts) {
    // White space around the number, a plus sign, an exponent and a missing digit on one side of
    // the mark are all accepted. The comma is read as the decimal mark whatever the locale of the
    // test run.
    const std::pair<const char*, double> good[] = {
        {"14", 14},
        {" 1.5 ", 1.5},
        {"-0.5", -0.5},
        {"+2", 2},
        {"2e1", 20},
        {".5", 0.5},
        {"5.", 5},
        {"1E-1", 0.1},
        {"\t64\n", 64},
        {"0", 0},
        // A decimal comma, where it is the usual mark.
        {"1,5", 1.5},
        {" -0,25 ", -0.25},
        {",5", 0.5},
    };
    for (const auto& [text, value] : good)
        EXPECT_DOUBLE_EQ(gui::decimal_number("wpm", text), value) << text;
}

TEST(decimal_number, refuses_everything_else) {
    // Some of these would pass a looser reader: C's strtod takes inf, nan and 0x10, and the
    // leading part of "14x". A comma is a decimal mark only when it is the one mark in the text,
    // so "1,2,3" and "1.5,0" are refused and not read as grouped digits. "1e999" is well formed
    // but too large for a double.
    for (const char* text : {"", " ", "14x", "1,2,3", "1.5,0", "1,5.0", ",", "inf", "nan", "0x10",
                             "1e999", "--1", "e5", ".", "+-1", "1 4", "1e", "١٤"}) {
        EXPECT_THROW(gui::decimal_number("wpm", text), base::ValueError) << text;
    }
    // The first argument is the caption that opens the message, followed by the refused text in
    // quotes, so the user can tell which field to correct.
    try {
        gui::decimal_number("wpm", "14x");
        FAIL();
    } catch (const base::ValueError& e) {
        EXPECT_STREQ(e.what(), "wpm: '14x' is not a number");
    }
}

TEST(decimal_number, refuses_numbers_outside_a_range) {
    // The range holds its lowest value, its highest value and the unit. Both ends belong to it, so
    // 100 passes, and the blanks around the text do no harm.
    EXPECT_EQ(gui::decimal_number("wpm", " 100 ", {1, 100, "wpm"}), 100);
    EXPECT_EQ(testing_support::error_of([] {
                  gui::decimal_number("wpm", "0.5", {1, 100, "wpm"});
              }),
              "ValueError: wpm: 0.5 is out of range (1 to 100 wpm)");
    EXPECT_EQ(testing_support::error_of([] {
                  gui::whole_number("kbps", "1000", {8, 320, "kbps"});
              }),
              "ValueError: kbps: 1000 is out of range (8 to 320 kbps)");
}

TEST(whole_number, reads_whole_numbers_only) {
    EXPECT_EQ(gui::whole_number("kbps", "64"), 64);
    EXPECT_EQ(gui::whole_number("kbps", " 128 "), 128);
    EXPECT_EQ(gui::whole_number("kbps", "+5"), 5);
    EXPECT_EQ(gui::whole_number("kbps", "-3"), -3);
    // The form decides, not the value: "64.0" and "1e2" are whole in value and still refused. The
    // run of twenty nines is more than a 64-bit integer holds and must be an error, not a wrapped
    // or clipped number.
    for (const char* text : {"64.0", "", "6 4", "1e2", "99999999999999999999", "+", "+-1", "64k"})
        EXPECT_THROW(gui::whole_number("kbps", text), base::ValueError) << text;
    try {
        gui::whole_number("kbps", "64.0");
        FAIL();
    } catch (const base::ValueError& e) {
        EXPECT_STREQ(e.what(), "kbps: '64.0' is not a whole number");
    }
}

TEST(next_steps, first_row_that_holds_decides) {
    using V = std::vector<gui::Step>;
    // With the first argument true, the address alone decides: send if there is one, find if it is
    // empty or only blanks. The last two arguments do not change that.
    EXPECT_EQ(gui::next_steps(true, "203.0.113.7", true, "L"), V{gui::Step::send});
    EXPECT_EQ(gui::next_steps(true, "  ", true, "L"), V{gui::Step::find});
    EXPECT_EQ(gui::next_steps(true, "", false, ""), V{gui::Step::find});
    // With the first argument false, the address no longer counts. A true third argument gives add
    // and render even without a lesson, a lesson alone gives add, and neither gives no step. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(gui::next_steps(false, "203.0.113.7", true, ""),
              (V{gui::Step::add, gui::Step::render}));
    EXPECT_EQ(gui::next_steps(false, "203.0.113.7", false, "L"), V{gui::Step::add});
    EXPECT_EQ(gui::next_steps(false, "", false, ""), V{});
}

TEST(find_voice_models, folders_in_order_names_sorted_paths_once) {
    TempDir t;
    const fs::path a = t / "a", b = t / "b";
    // The ending counts in either case, so B.ONNX is a model, while a.onnx.json ends in .json and
    // is left out.
    for (const char* name : {"z.onnx", "B.ONNX", "a.onnx", "a.onnx.json", "notes.txt"})
        write_bytes(a / name, "x");
    write_bytes(b / "a.onnx", "x");
    // The missing folder and the empty path add nothing and raise no error, and the second mention
    // of the first folder repeats none of its files. The a.onnx in the other folder stays, because
    // the whole path is compared and not the file name.
    const auto found = gui::find_voice_models({a, t / "missing", fs::path(), b, a});
    // Inside a folder the capital B sorts before the small a, as in plain byte order. The folders
    // themselves keep the order in which they were passed.
    const std::vector<fs::path> want = {a / "B.ONNX", a / "a.onnx", a / "z.onnx", b / "a.onnx"};
    EXPECT_EQ(found, want);
}

TEST(voice_menu, equal_labels_get_trailing_spaces) {
    const std::vector<fs::path> models = {"/x/en_US-lessac-high.onnx", "/y/en_US-lessac-high.onnx",
                                          "/z/en_US-lessac-high.onnx", "/x/en_GB-alan-low.onnx"};
    const auto menu = gui::voice_menu(models);
    const std::string label = setup::voice_label(models[0]);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0], std::make_pair(label, std::string("/x/en_US-lessac-high.onnx")));
    // Three models share one file name and so one label. The second gets one space and the third
    // two, which keeps every menu entry distinct and lets a label lead back to a single path.
    EXPECT_EQ(menu[1].first, label + " ");
    EXPECT_EQ(menu[2].first, label + "  ");
    EXPECT_EQ(menu[3].first, setup::voice_label(models[3]));
    EXPECT_EQ(menu[2].second, "/z/en_US-lessac-high.onnx");
}

TEST(value_of, the_first_value_shown_as_the_text) {
    // The number 1 and the text "1" look the same in a menu. Going back from the shown text must
    // therefore settle on one of them, and the earlier one in the list wins.
    const std::vector<lessons::Value> values = {base::Json(1), base::Json("1"), std::nullopt};
    EXPECT_EQ(gui::value_texts(values), (std::vector<std::string>{"1", "1", "(none)"}));
    EXPECT_EQ(gui::value_of(values, "1"), lessons::Value(base::Json(1)));
    EXPECT_EQ(gui::value_of(values, "(none)"), lessons::Value());
    // A text that matches no value is kept as a JSON string and not refused.
    EXPECT_EQ(gui::value_of(values, "BC9"), lessons::Value(base::Json("BC9")));
}

// The base for the tests below: a queued job whose fields hold the texts as typed, all of them
// acceptable. A test changes one field, so an error can come only from that field. The blanks
// around the Farnsworth speed are there to be trimmed.
gui::Job good_job() {
    gui::Job job;
    job.choice.who = "INSTRUCTOR";
    job.choice.cls = "1";
    job.choice.group = "Recap";
    job.choice.lesson = "Coastal Recap";
    job.choice.letters = "phonetic";
    job.settings.voice = "/voices/x.onnx";
    job.settings.mins = "0.5";
    job.settings.wpm = "20";
    job.settings.fwpm = " 12 ";
    job.settings.freq = "650";
    job.settings.delay_before = "1.5";
    job.settings.delay_after = "2";
    job.settings.cw_gain = "1.0";
    job.settings.voice_gain = "0.35";
    job.settings.voice_rate = "1.25";
    job.settings.bitrate = "96";
    // The gains as typed, pauses of digital zero.
    job.settings.loudness = "off";
    job.settings.voice_balance = "0";
    job.settings.keep_alive = "off";
    job.settings.band = gui::band_settings(morse::Conditions{});
    job.file = "recap.mp3";
    return job;
}

// One field's text and what checking a job with it says.
struct FieldCase {
    // A pointer to a member, so that a case can name any text field of the settings and error_with
    // can overwrite it without a switch.
    std::string gui::LessonSettings::*field;
    std::string text;
    std::string error;
};

// The error of `check` on the good job with the case's field replaced.
template <class Check>
std::string error_with(const FieldCase& c, Check check) {
    // Every case starts from a fresh job, so one case's bad value never reaches the next.
    gui::Job job = good_job();
    job.settings.*c.field = c.text;
    return testing_support::error_of([&] { check(job); });
}

TEST(lesson_job, the_typed_job_of_a_queued_one) {
    // In order: the output folder, the cover, the album mode and the track. They come out again
    // below, with the folder joined to the job's file name as /out/recap.mp3.
    const gui::JobPlace place{"/out", "/cover.jpg", "drill", 4};
    const voice::LessonJob job =
        gui::lesson_job(good_job(), *testing_support::fixture_lesson_data()->index, place);
    // The menus' "1" is the first class shown as "1": the number.
    EXPECT_EQ(job.type, lessons::Value(base::Json("INSTRUCTOR")));
    EXPECT_EQ(job.cls, lessons::Value(base::Json(1)));
    EXPECT_EQ(job.lesson, lessons::Value(base::Json("Coastal Recap")));
    EXPECT_EQ(job.freq, 650);
    EXPECT_EQ(job.wpm, 20);
    EXPECT_EQ(job.fwpm, 12);
    EXPECT_EQ(job.mins, 0.5);
    EXPECT_EQ(job.delay_before, 1.5);
    EXPECT_EQ(job.voice_rate, 1.25);
    EXPECT_EQ(job.bitrate, 96);
    EXPECT_EQ(job.letters, "phonetic");
    EXPECT_EQ(job.voice, fs::path("/voices/x.onnx"));
    EXPECT_EQ(job.mp3, fs::path("/out/recap.mp3"));
    // The queued job names an MP3 only, so the path of a WAV stays empty.
    EXPECT_TRUE(job.wav.empty());
    EXPECT_EQ(job.cover, fs::path("/cover.jpg"));
    EXPECT_EQ(job.album_mode, "drill");
    EXPECT_EQ(job.track, 4);
}

TEST(lesson_job, a_bad_value_is_refused_with_its_fields_name) {
    // The messages use the captions of the window and not the names of the fields, so fwpm is
    // reported as Farnsworth. For the bitrate two checks follow each other: "64.0" fails as a
    // whole number, while 320 reads well and then fails because it is not in the list for 22050
    // Hz.
    const FieldCase cases[] = {
        {&gui::LessonSettings::freq, "x", "ValueError: Tone Hz: 'x' is not a number"},
        {&gui::LessonSettings::wpm, "", "ValueError: wpm: '' is not a number"},
        {&gui::LessonSettings::fwpm, "inf", "ValueError: Farnsworth: 'inf' is not a number"},
        {&gui::LessonSettings::mins, "5 min", "ValueError: Morse minutes: '5 min' is not a number"},
        {&gui::LessonSettings::delay_after, "2,5,0",
         "ValueError: Delay after: '2,5,0' is not a number"},
        {&gui::LessonSettings::voice_gain, "loud",
         "ValueError: Voice gain: 'loud' is not a number"},
        {&gui::LessonSettings::voice_rate, "fast",
         "ValueError: Voice rate: 'fast' is not a number"},
        {&gui::LessonSettings::bitrate, "64.0", "ValueError: kbps: '64.0' is not a whole number"},
        {&gui::LessonSettings::bitrate, "320",
         "ValueError: kbps: 320 is not a bitrate of MP3 files at 22050 Hz; use one of 32, 40, 48, "
         "56, 64, 80, 96, 112, 128, 144, 160"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(error_with(c,
                             [](const gui::Job& job) {
                                 gui::lesson_job(job,
                                                 *testing_support::fixture_lesson_data()->index,
                                                 gui::JobPlace{});
                             }),
                  c.error);
    }
}

// Every number is refused outside the window's range for its field (the
// tools' range, or a part of it), with the field's caption, the value and
// the range, in the tools' words.
TEST(checked_job, numbers_out_of_the_windows_ranges_are_refused) {
    // These messages show the number as it was read, not the text as typed: "1e8" appears as
    // 100000000 and "1e-9" as 1e-09. The cases leave out the "ValueError: " prefix, which the
    // comparison below adds.
    const FieldCase cases[] = {
        {&gui::LessonSettings::freq, "20000", "Tone Hz: 20000 is out of range (100 to 4000 Hz)"},
        {&gui::LessonSettings::freq, "99.5", "Tone Hz: 99.5 is out of range (100 to 4000 Hz)"},
        {&gui::LessonSettings::wpm, "0", "wpm: 0 is out of range (1 to 100 wpm)"},
        // As every tool refuses it.
        {&gui::LessonSettings::wpm, "0.5", "wpm: 0.5 is out of range (1 to 100 wpm)"},
        {&gui::LessonSettings::wpm, "100.5", "wpm: 100.5 is out of range (1 to 100 wpm)"},
        {&gui::LessonSettings::fwpm, "-3", "Farnsworth: -3 is out of range (1 to 100 wpm)"},
        {&gui::LessonSettings::mins, "0", "Morse minutes: 0 is out of range (0.01 to 600 min)"},
        {&gui::LessonSettings::mins, "1e8",
         "Morse minutes: 100000000 is out of range (0.01 to 600 min)"},
        {&gui::LessonSettings::delay_before, "-1", "Delay before: -1 is out of range (0 to 60 s)"},
        {&gui::LessonSettings::delay_after, "60.5",
         "Delay after: 60.5 is out of range (0 to 60 s)"},
        {&gui::LessonSettings::voice_rate, "1e-9", "Voice rate: 1e-09 is out of range (0.25 to 4)"},
        {&gui::LessonSettings::voice_rate, "4.5", "Voice rate: 4.5 is out of range (0.25 to 4)"},
        {&gui::LessonSettings::cw_gain, "1.5", "CW gain: 1.5 is out of range (0 to 1)"},
        {&gui::LessonSettings::voice_gain, "-0.1", "Voice gain: -0.1 is out of range (0 to 1)"},
        {&gui::LessonSettings::bitrate, "0",
         "kbps: 0 is not a bitrate of MP3 files at 22050 Hz; use one of 32, 40, 48, 56, 64, 80, "
         "96, 112, 128, 144, 160"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(error_with(c,
                             [](const gui::Job& job) {
                                 gui::checked_job(job,
                                                  *testing_support::fixture_lesson_data()->index);
                             }),
                  "ValueError: " + c.error);
    }
    // The bounds themselves pass.
    gui::Job edge = good_job();
    // Upper and lower ends are mixed here, so a comparison that left out the bound itself would
    // fail on one of these fields.
    edge.settings.freq = "4000";
    edge.settings.wpm = "100";
    edge.settings.mins = "600";
    edge.settings.delay_before = "0";
    edge.settings.delay_after = "60";
    edge.settings.voice_rate = "0.25";
    EXPECT_NO_THROW(gui::checked_job(edge, *testing_support::fixture_lesson_data()->index));
}

// Loudness and Keep-alive are off or a level; with a loudness the voice
// balance is used and the gains are neither used nor checked (not shown).
TEST(checked_job, loudness_balance_and_keep_alive) {
    const lessons::LessonIndex& index = *testing_support::fixture_lesson_data()->index;
    gui::Job off = good_job();
    // The word is recognised in any case and with blanks around it. Off becomes an empty optional
    // in the typed job and not some special level.
    off.settings.loudness = " OFF ";
    off.settings.cw_gain = "0.8";
    const voice::LessonJob linear = gui::checked_job(off, index);
    EXPECT_EQ(linear.loudness, std::nullopt);
    EXPECT_EQ(linear.keep_alive, std::nullopt);
    EXPECT_EQ(linear.cw_gain, 0.8);
    EXPECT_EQ(linear.voice_gain, 0.35);

    gui::Job on = good_job();
    on.settings.loudness = "-19";
    on.settings.voice_balance = "-2.5";
    on.settings.keep_alive = "-70";
    // This text cannot be read as a number, so checked_job would throw here if it still looked at
    // the gains while a loudness is set.
    on.settings.voice_gain = "loud";
    const voice::LessonJob loud = gui::checked_job(on, index);
    EXPECT_EQ(loud.loudness, -19);
    EXPECT_EQ(loud.voice_balance, -2.5);
    EXPECT_EQ(loud.keep_alive, -70);

    const FieldCase cases[] = {
        {&gui::LessonSettings::loudness, "-9", "Loudness: -9 is out of range (-30 to -10 LUFS)"},
        {&gui::LessonSettings::loudness, "-31", "Loudness: -31 is out of range (-30 to -10 LUFS)"},
        {&gui::LessonSettings::loudness, "loud", "Loudness: 'loud' is not a number"},
        {&gui::LessonSettings::voice_balance, "20.5",
         "Voice balance: 20.5 is out of range (-20 to 20 dB)"},
        {&gui::LessonSettings::keep_alive, "-20",
         "Keep-alive: -20 is out of range (-80 to -30 dBFS)"},
        {&gui::LessonSettings::keep_alive, "-81",
         "Keep-alive: -81 is out of range (-80 to -30 dBFS)"},
        {&gui::LessonSettings::keep_alive, "", "Keep-alive: '' is not a number"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(error_with(c,
                             [&](gui::Job job) {
                                 // The good job has its loudness off, and then a bad voice balance
                                 // would go unnoticed. Cases that leave the loudness alone
                                 // therefore get -16 first; a case that sets it, such as "-9",
                                 // keeps its own text.
                                 if (job.settings.loudness == "off") job.settings.loudness = "-16";
                                 gui::checked_job(job, index);
                             }),
                  "ValueError: " + c.error);
    }
    // Off, the balance is not used and not checked.
    off.settings.voice_balance = "99";
    EXPECT_NO_THROW(gui::checked_job(off, index));
}

namespace {

struct Recorded {
    std::vector<std::string> lines;
    std::vector<std::string> events;
    // The callbacks hold a pointer to this object, so it must stay in place until the render has
    // returned. They add to the vectors without a lock, so they must not be called from two
    // threads at once. Duration, size and error text are dropped; the tests compare only the kind
    // of event and the job's id.
    gui::RenderEvents events_() {
        gui::RenderEvents e;
        e.say = [this](const std::string& l) { lines.push_back(l); };
        e.done = [this](int id, double, uintmax_t) {
            events.push_back("done " + std::to_string(id));
        };
        e.failed = [this](int id, const std::string&) {
            events.push_back("failed " + std::to_string(id));
        };
        e.cancelled = [this](int id) { events.push_back("cancelled " + std::to_string(id)); };
        return e;
    }
};

// The job is checked while the item is built, so a bad value throws here, before any render
// starts.
gui::RenderItem item(int id, const std::string& file, const gui::Job& job) {
    return {id, file, gui::checked_job(job, *testing_support::fixture_lesson_data()->index), 1};
}

}  // namespace

TEST(render_jobs, an_output_folder_that_cannot_be_made_renders_nothing) {
    TempDir t;
    write_bytes(t / "file", "x");
    gui::RenderSnapshot snap;
    snap.outdir = (t / "file" / "out").string();
    snap.jobs = {item(1, "a.mp3", good_job()), item(2, "b.mp3", good_job())};
    Recorded r;
    // The folder is a matter of the whole render and not of one job: the error leaves render_jobs
    // as an exception, and neither job gets a failed event. The line about the cover comes first,
    // so it is still in the log.
    EXPECT_THROW(gui::render_jobs(snap, r.events_()), base::IOError);
    EXPECT_EQ(r.lines, std::vector<std::string>{"no cover art set (Settings > Cover art)"});
    EXPECT_TRUE(r.events.empty());
}

// Cover art that is not there is skipped: the jobs render without it; a
// failed job is counted out.
TEST(render_jobs, missing_cover_art_is_skipped_and_failed_jobs_are_counted) {
    TempDir t;
    gui::RenderSnapshot snap;
    snap.outdir = (t / "out").string();
    snap.artwork = (t / "cover.jpg").string();
    snap.data = testing_support::fixture_lesson_data();
    gui::Job plain = good_job();
    // Without a voice model the job can be rendered in the test, which makes it the one that
    // succeeds.
    plain.settings.voice.clear();
    gui::Job job = good_job();
    job.settings.voice = (t / "none.onnx").string();  // a voice that is not there fails the job
    // Both jobs pass the check in item(), so a voice file that does not exist is found only when
    // its job is rendered.
    snap.jobs = {item(6, "w.mp3", plain), item(7, "x.mp3", job)};
    Recorded r;
    // The result counts the jobs that were rendered. A failed job lowers it and does not stop the
    // render or throw.
    EXPECT_EQ(gui::render_jobs(snap, r.events_()), 1);
    // One line about the cover, two for each of the two jobs and the closing count: 1 + 2 * 2 + 1
    // = 6. The check must end the test on failure, because the lines are then read by index.
    ASSERT_EQ(r.lines.size(), 6u);
    EXPECT_EQ(r.lines[0], "cover art not found, skipping: " + snap.artwork);
    EXPECT_EQ(r.lines[1], "rendering w.mp3 ...");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // What stands between it and the ending is not compared.
    EXPECT_EQ(r.lines[2].rfind("  w.mp3  ", 0), 0u) << r.lines[2];
    EXPECT_TRUE(r.lines[2].ends_with(" cards")) << r.lines[2];
    EXPECT_EQ(r.lines[3], "rendering x.mp3 ...");
    EXPECT_EQ(r.lines[4].rfind("  FAILED x.mp3: ", 0), 0u) << r.lines[4];
    EXPECT_EQ(r.lines[5], "done: 1/2 rendered into " + snap.outdir);
    EXPECT_EQ(r.events, (std::vector<std::string>{"done 6", "failed 7"}));
    // A failed job leaves no file under its final name.
    EXPECT_FALSE(fs::exists(t / "out" / "x.mp3"));
}

// Stopped before it starts, a render writes nothing and says so.
TEST(render_jobs, a_stop_before_the_start_renders_nothing) {
    TempDir t;
    gui::RenderSnapshot snap;
    snap.outdir = (t / "out").string();
    snap.data = testing_support::fixture_lesson_data();
    snap.workers = 2;
    gui::Job job = good_job();
    job.settings.voice.clear();
    snap.jobs = {item(1, "a.mp3", job), item(2, "b.mp3", job), item(3, "c.mp3", job)};
    std::stop_source stop;
    // The stop is requested before the token is handed over, so render_jobs finds it set from the
    // first moment and the outcome does not depend on timing.
    stop.request_stop();
    Recorded r;
    EXPECT_EQ(gui::render_jobs(snap, r.events_(), stop.get_token()), 0);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"no cover art set (Settings > Cover art)",
                                                 "cancelled: 0/3 rendered into " + snap.outdir}));
    // is_empty throws for a path that does not exist, so this also shows that the output folder is
    // made even when the render is cancelled at once.
    EXPECT_TRUE(fs::is_empty(t / "out"));
}

// Two workers, three jobs: the log reads as if they had run one by one.
TEST(render_jobs, each_jobs_lines_together_in_queue_order_on_two_workers) {
    TempDir t;
    gui::RenderSnapshot snap;
    snap.outdir = (t / "out").string();
    snap.data = testing_support::fixture_lesson_data();
    snap.workers = 2;
    gui::Job job = good_job();
    job.settings.voice.clear();
    gui::Job bad = job;
    bad.settings.voice = (t / "none.onnx").string();
    // The job that fails stands between two that succeed and may well end before the one ahead of
    // it. Its lines must still wait for their turn in the queue.
    snap.jobs = {item(1, "a.mp3", job), item(2, "b.mp3", bad), item(3, "c.mp3", job)};
    Recorded r;
    EXPECT_EQ(gui::render_jobs(snap, r.events_()), 2);
    // One line about the cover, two for each of the three jobs and the closing count: 1 + 3 * 2 +
    // 1 = 8.
    ASSERT_EQ(r.lines.size(), 8u);
    EXPECT_EQ(r.lines[1], "rendering a.mp3 ...");
    EXPECT_EQ(r.lines[2].rfind("  a.mp3  ", 0), 0u);
    EXPECT_EQ(r.lines[3], "rendering b.mp3 ...");
    EXPECT_EQ(r.lines[4].rfind("  FAILED b.mp3: ", 0), 0u);
    EXPECT_EQ(r.lines[5], "rendering c.mp3 ...");
    EXPECT_EQ(r.lines[6].rfind("  c.mp3  ", 0), 0u);
    EXPECT_EQ(r.lines[7], "done: 2/3 rendered into " + snap.outdir);
    EXPECT_TRUE(fs::exists(t / "out" / "a.mp3"));
    EXPECT_TRUE(fs::exists(t / "out" / "c.mp3"));
}

// --help and --version print and end without a display: no Qt platform is
// loaded for them, so they work over ssh and in scripts.
TEST(orvy_gui_program, help_and_version_answer_without_a_display) {
    // The tool inherits this environment. QT_QPA_PLATFORM goes as well, since it could name a
    // platform that needs no display and so hide that one was loaded. The variables stay unset for
    // the rest of this process.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    const auto help = testing_support::run_tool("orvy_gui", {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with("usage: orvy_gui [-h] [--version] [Qt options]\n"))
        << help.out;
    EXPECT_NE(help.out.find("  --version   show the program's version and exit\n"),
              std::string::npos);
    // Help that was asked for is normal output: it goes to standard output with status 0, and
    // nothing is written to the error stream.
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(testing_support::run_tool("orvy_gui", {"-h"}).out, help.out);
    const auto version = testing_support::run_tool("orvy_gui", {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    // The wanted line is put together from the program's own constants, so a new version number
    // needs no change here; only the layout is fixed.
    EXPECT_EQ(version.out, std::string(setup::APP_NAME) + " " + std::string(setup::APP_VERSION) +
                               " (" + std::string(setup::build_kind()) + ")\n");
    EXPECT_EQ(version.err, "");
}
