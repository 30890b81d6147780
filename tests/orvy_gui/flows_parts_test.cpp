// The window's helpers that need no window: output file names, the reading
// of typed numbers, the next-step table, the voice menu and the cascade's
// values, the check that turns a queued job into the pipeline's typed job,
// and the render of a snapshot as far as it can go without audio.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_gui/cascade.h"
#include "orvy_gui/file_name.h"
#include "orvy_gui/job.h"
#include "orvy_gui/numbers.h"
#include "orvy_gui/render.h"
#include "orvy_gui/steps.h"
#include "orvy_gui/voice_scan.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_setup/voices.h"
#include "orvy_voice/lesson_data.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

struct NameCase {
    const char* cls;
    const char* lesson;
    const char* preset;
    const char* file;
};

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
        const fs::path path = out.path() / base::path_from_utf8(name);
        EXPECT_EQ(path.parent_path(), out.path()) << name;
        EXPECT_EQ(base::path_from_utf8(name).filename(), base::path_from_utf8(name)) << name;
        write_bytes(path, "x");
        EXPECT_TRUE(fs::is_regular_file(path)) << name;
    }
}

TEST(safe_file_name, replaces_what_a_file_system_refuses) {
    EXPECT_EQ(gui::safe_file_name(".mp3"), "_mp3");
    EXPECT_EQ(gui::safe_file_name("a..b"), "a..b");
    EXPECT_EQ(gui::safe_file_name(std::string("a\0b", 3)), "a_b");
    EXPECT_EQ(gui::safe_file_name("a\x7f"
                                  "b"),
              "a_b");
    EXPECT_EQ(gui::safe_file_name("<>:\"/\\|?*"), "_________");
}

TEST(decimal_number, reads_decimal_texts) {
    const std::pair<const char*, double> good[] = {
        {"14", 14},  {" 1.5 ", 1.5}, {"-0.5", -0.5}, {"+2", 2},      {"2e1", 20},
        {".5", 0.5}, {"5.", 5},      {"1E-1", 0.1},  {"\t64\n", 64}, {"0", 0},
    };
    for (const auto& [text, value] : good)
        EXPECT_DOUBLE_EQ(gui::decimal_number("wpm", text), value) << text;
}

TEST(decimal_number, refuses_everything_else) {
    for (const char* text : {"", " ", "14x", "1,5", "inf", "nan", "0x10", "1e999", "--1", "e5", ".",
                             "+-1", "1 4", "1e", "١٤"}) {
        EXPECT_THROW(gui::decimal_number("wpm", text), base::ValueError) << text;
    }
    try {
        gui::decimal_number("wpm", "14x");
        FAIL();
    } catch (const base::ValueError& e) {
        EXPECT_STREQ(e.what(), "wpm: '14x' is not a number");
    }
}

TEST(decimal_number, refuses_numbers_outside_a_range) {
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
    using V = std::vector<std::string>;
    EXPECT_EQ(gui::next_steps(true, "203.0.113.7", true, "L"), V{"b_send"});
    EXPECT_EQ(gui::next_steps(true, "  ", true, "L"), V{"b_find"});
    EXPECT_EQ(gui::next_steps(true, "", false, ""), V{"b_find"});
    EXPECT_EQ(gui::next_steps(false, "203.0.113.7", true, ""), (V{"b_add", "b_render"}));
    EXPECT_EQ(gui::next_steps(false, "203.0.113.7", false, "L"), V{"b_add"});
    EXPECT_EQ(gui::next_steps(false, "", false, ""), V{});
}

TEST(find_voice_models, folders_in_order_names_sorted_paths_once) {
    TempDir t;
    const fs::path a = t / "a", b = t / "b";
    for (const char* name : {"z.onnx", "B.ONNX", "a.onnx", "a.onnx.json", "notes.txt"})
        write_bytes(a / name, "x");
    write_bytes(b / "a.onnx", "x");
    const auto found = gui::find_voice_models({a, t / "missing", fs::path(), b, a});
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
    EXPECT_EQ(menu[1].first, label + " ");
    EXPECT_EQ(menu[2].first, label + "  ");
    EXPECT_EQ(menu[3].first, setup::voice_label(models[3]));
    EXPECT_EQ(menu[2].second, "/z/en_US-lessac-high.onnx");
}

TEST(value_of, the_first_value_shown_as_the_text) {
    const std::vector<lessons::Value> values = {base::Json(1), base::Json("1"), std::nullopt};
    EXPECT_EQ(gui::value_texts(values), (std::vector<std::string>{"1", "1", "(none)"}));
    EXPECT_EQ(gui::value_of(values, "1"), lessons::Value(base::Json(1)));
    EXPECT_EQ(gui::value_of(values, "(none)"), lessons::Value());
    EXPECT_EQ(gui::value_of(values, "BC9"), lessons::Value(base::Json("BC9")));
}

std::shared_ptr<const voice::LessonData> fixture_data() {
    static const auto data = std::make_shared<const voice::LessonData>(lessons::data_layout(
        testing_support::fixtures() / "lessons/src/wordfilesconfigs/wordlists.json"));
    return data;
}

gui::Job good_job() {
    gui::Job job;
    job.who = "INSTRUCTOR";
    job.cls = "1";
    job.group = "Recap";
    job.lesson = "Coastal Recap";
    job.letters = "phonetic";
    job.voice = "/voices/x.onnx";
    job.mins = "0.5";
    job.wpm = "20";
    job.fwpm = " 12 ";
    job.freq = "650";
    job.delay_before = "1.5";
    job.delay_after = "2";
    job.cw_gain = "1.0";
    job.voice_gain = "0.35";
    job.voice_rate = "1.25";
    job.bitrate = "96";
    job.file = "recap.mp3";
    return job;
}

TEST(lesson_job, the_typed_job_of_a_queued_one) {
    const gui::JobPlace place{"/out", "/cover.jpg", "drill", 4, 99};
    const voice::LessonJob job = gui::lesson_job(good_job(), *fixture_data()->index, place);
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
    EXPECT_TRUE(job.wav.empty());
    EXPECT_EQ(job.cover, fs::path("/cover.jpg"));
    EXPECT_EQ(job.album_mode, "drill");
    EXPECT_EQ(job.track, 4);
    EXPECT_EQ(job.seed, 99u);
}

TEST(lesson_job, a_bad_value_is_refused_with_its_fields_name) {
    struct Case {
        std::string gui::Job::*field;
        const char* text;
        std::string error;
    } cases[] = {
        {&gui::Job::freq, "x", "ValueError: Tone Hz: 'x' is not a number"},
        {&gui::Job::wpm, "", "ValueError: wpm: '' is not a number"},
        {&gui::Job::fwpm, "inf", "ValueError: Farnsworth: 'inf' is not a number"},
        {&gui::Job::mins, "5 min", "ValueError: Minutes: '5 min' is not a number"},
        {&gui::Job::delay_after, "2,5", "ValueError: Delay after: '2,5' is not a number"},
        {&gui::Job::voice_gain, "loud", "ValueError: Voice gain: 'loud' is not a number"},
        {&gui::Job::voice_rate, "fast", "ValueError: Voice rate: 'fast' is not a number"},
        {&gui::Job::bitrate, "64.0", "ValueError: kbps: '64.0' is not a whole number"},
        {&gui::Job::bitrate, "320",
         "ValueError: kbps: 320 is not a bitrate of MP3 files at 22050 Hz; use one of 32, 40, 48, "
         "56, 64, 80, 96, 112, 128, 144, 160"},
    };
    for (const Case& c : cases) {
        gui::Job job = good_job();
        job.*c.field = c.text;
        EXPECT_EQ(testing_support::error_of(
                      [&] { gui::lesson_job(job, *fixture_data()->index, gui::JobPlace{}); }),
                  c.error);
    }
}

TEST(render_jobs, an_output_folder_that_cannot_be_made_renders_nothing) {
    TempDir t;
    write_bytes(t / "file", "x");
    gui::RenderSnapshot snap;
    snap.outdir = (t / "file" / "out").string();
    snap.jobs.resize(2);
    std::vector<std::string> lines;
    EXPECT_THROW(gui::render_jobs(snap, [&](const std::string& l) { lines.push_back(l); }),
                 base::IOError);
    EXPECT_EQ(lines, std::vector<std::string>{"no cover art set (Settings > Cover art)"});
}

TEST(render_jobs, missing_cover_art_is_skipped_and_failed_jobs_are_counted) {
    TempDir t;
    gui::RenderSnapshot snap;
    snap.outdir = (t / "out").string();
    snap.artwork = (t / "cover.jpg").string();
    snap.data = fixture_data();
    gui::Job job = good_job();
    job.file = "x.mp3";
    job.wpm = "fast";
    snap.jobs = {job};
    std::vector<std::string> lines;
    EXPECT_EQ(gui::render_jobs(snap, [&](const std::string& l) { lines.push_back(l); }), 0);
    const std::vector<std::string> want = {
        "cover art not found, skipping: " + snap.artwork,
        "rendering x.mp3 ...",
        "  FAILED x.mp3: wpm: 'fast' is not a number",
        "done: 0/1 rendered into " + snap.outdir,
    };
    EXPECT_EQ(lines, want);
    EXPECT_TRUE(fs::is_directory(t / "out"));
}

// Every number a job passes down is refused outside its range, failing that
// job with the field's name, the value and the range; nothing is written.
TEST(render_jobs, numbers_out_of_range_fail_their_job) {
    TempDir t;
    gui::RenderSnapshot snap;
    snap.outdir = (t / "out").string();
    snap.data = fixture_data();
    gui::Job good;
    good.who = "STUDENT";
    good.cls = "BC1";
    good.group = "REA";
    good.lesson = "REA Words";
    good.letters = "plain";
    good.file = "x.mp3";
    good.mins = "1";
    good.wpm = "20";
    good.fwpm = "15";
    good.freq = "600";
    good.delay_before = good.delay_after = "1";
    good.cw_gain = good.voice_gain = "0.5";
    good.voice_rate = "1";
    good.bitrate = "64";
    const struct Case {
        std::string gui::Job::*field;
        std::string text;
        std::string message;
    } cases[] = {
        {&gui::Job::freq, "1e9", "Tone Hz: 1000000000 is out of range (20 to 10000 Hz)"},
        {&gui::Job::wpm, "0.5", "wpm: 0.5 is out of range (1 to 100 wpm)"},
        {&gui::Job::fwpm, "1e-300", "Farnsworth: 1e-300 is out of range (1 to 100 wpm)"},
        {&gui::Job::mins, "1e8", "Minutes: 100000000 is out of range (0 to 1440 min)"},
        {&gui::Job::delay_before, "-1", "Delay before: -1 is out of range (0 to 600 s)"},
        {&gui::Job::delay_after, "100000", "Delay after: 100000 is out of range (0 to 600 s)"},
        {&gui::Job::voice_rate, "1e-9", "Voice rate: 1e-09 is out of range (0.1 to 10)"},
        {&gui::Job::cw_gain, "1.5", "CW gain: 1.5 is out of range (0 to 1)"},
        {&gui::Job::voice_gain, "-0.1", "Voice gain: -0.1 is out of range (0 to 1)"},
        {&gui::Job::bitrate, "0", "kbps: 0 is out of range (8 to 320 kbps)"},
    };
    for (const auto& c : cases) {
        gui::Job job = good;
        job.*c.field = c.text;
        // A voice is named so that its rate is read; it is never loaded.
        if (c.field == &gui::Job::voice_rate) job.voice = (t / "none.onnx").string();
        snap.jobs = {job};
        std::vector<std::string> lines;
        EXPECT_EQ(gui::render_jobs(snap, [&](const std::string& l) { lines.push_back(l); }), 0);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "  FAILED x.mp3: " + c.message);
    }
    EXPECT_TRUE(fs::is_empty(t / "out"));
}
