// The job list file: every job's texts, draws, state and file kept through a
// write and a read; anything that is not such a list refused with its reason.
#include "orvy_gui/jobs/queue_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "orvy_gui/jobs/band.h"
#include "tests/support/support.h"

namespace {

// Builds a saved job whose values are hard to keep in a text format: a decimal comma, letters
// outside ASCII, a seed near the top of 64 bits and a fraction. The tests vary just the file name
// and the state, so the same set of values goes through the file in each state.
gui::SavedJob job(const std::string& file, gui::JobState state) {
    gui::SavedJob out;
    out.asked.choice = {"STUDENT", "BC1", "REA", "REA Words", "Recognition", "phonetic"};
    out.asked.settings.mins = "0,5";
    out.asked.settings.wpm = "25";
    // The escapes are the UTF-8 bytes of an accented letter, twice. A hex escape takes in as many
    // hex digits as follow it, so the letter after one must not be 0-9 or a-f; 't' and '.' end
    // them here.
    out.asked.settings.voice = "/voices/\xc3\xa9t\xc3\xa9.onnx";
    out.asked.settings.loudness = "off";
    out.asked.settings.band = {"3", "4", "15", "5", "-220:-6:22, 480:-12:14", "400-900"};
    out.asked.file = file;
    // This is 2^64 - 59: too large for a signed 64-bit number and not exact as a double, so a
    // reader that passes it through either gives back another seed.
    out.seed = 18446744073709551557ull;
    out.estimate = 312.25;
    out.state = state;
    return out;
}

TEST(queue_file, keeps_every_job_through_a_write_and_a_read) {
    testing_support::TempDir dir;
    // Nothing here creates the ditmark folder, so the save has to make it before it can write.
    const std::filesystem::path path = dir / "ditmark" / std::string(gui::QUEUE_NAME);
    std::vector<gui::SavedJob> jobs = {
        job("a.mp3", gui::JobState::queued),       job("b.mp3", gui::JobState::rendering),
        job("c.mp3", gui::JobState::done),         job("d.mp3", gui::JobState::failed),
        job("e.mp3", gui::JobState::cancelled),    job("f.mp3", gui::JobState::unanswered),
        job("g.mp3", gui::JobState::upload_failed)};
    // The done job gets figures, the failed one a reason, the unanswered one both; the other four
    // keep their defaults, so fields left unset are compared as well.
    jobs[2].seconds = 301.5;
    jobs[2].bytes = 2'400'000;
    jobs[3].reason = "the voice model does not load";
    jobs[5].seconds = 12;
    jobs[5].bytes = 99;
    jobs[5].reason = "look on the phone";
    ASSERT_TRUE(gui::save_queue(path, jobs));
    const gui::QueueRead read = gui::read_queue(path, "2026-12-17");
    ASSERT_EQ(read.problem, "");
    // The count has to stop the test when it differs, since the loop below indexes the list read
    // back by the length of the list written.
    ASSERT_EQ(read.jobs.size(), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].asked.file);
        const gui::SavedJob& a = jobs[i];
        const gui::SavedJob& b = read.jobs[i];
        EXPECT_EQ(b.asked.choice, a.asked.choice);
        EXPECT_EQ(b.asked.settings, a.asked.settings);
        EXPECT_EQ(b.asked.file, a.asked.file);
        EXPECT_EQ(b.seed, a.seed);
        EXPECT_EQ(b.estimate, a.estimate);
        // A render does not outlive the window: it is queued again.
        EXPECT_EQ(b.state, a.state == gui::JobState::rendering ? gui::JobState::queued : a.state);
        EXPECT_EQ(b.seconds, a.seconds);
        EXPECT_EQ(b.bytes, a.bytes);
        EXPECT_EQ(b.reason, a.reason);
    }
}

// A list written before the band conditions were offered: its jobs were
// rendered clean, and come back so.
TEST(queue_file, a_job_kept_without_band_conditions_comes_back_clean) {
    const std::vector<gui::SavedJob> jobs = gui::jobs_from_json(base::Json::parse(
        R"({"jobs": [{"file": "a.mp3", "wpm": "20", "keep_alive": "off", "state": "done"}]})"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].asked.settings.wpm, "20");
    // The entry names no band setting, so the band must equal the texts made from default
    // conditions; the next check parses those texts again and asks whether they mean clean.
    EXPECT_EQ(jobs[0].asked.settings.band, gui::band_settings(morse::Conditions{}));
    EXPECT_TRUE(gui::checked_band(jobs[0].asked.settings.band).clean());
}

TEST(queue_file, what_is_not_a_job_list_is_refused_with_its_reason) {
    // Each text breaks one rule and meets those checked before it: the job with seed -1 has a file
    // name and a known state, so the seed alone can be refused.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {R"({})", "it has no list of 'jobs'"},
        {R"({"jobs": {}})", "it has no list of 'jobs'"},
        {R"({"jobs": [1]})", "a job is not an object"},
        {R"({"jobs": [{"state": "queued"}]})", "a job has no file name"},
        {R"({"jobs": [{"file": "a.mp3", "wpm": 20, "state": "queued"}]})",
         "a job's 'wpm' is not a text"},
        {R"({"jobs": [{"file": "a.mp3", "seed": -1, "state": "queued"}]})",
         "a job's 'seed' is not a number of 0 or more"},
        {R"({"jobs": [{"file": "a.mp3"}]})", "a job's 'state' is missing or not a text"},
        {R"({"jobs": [{"file": "a.mp3", "state": "lost"}]})", "a job's state 'lost' is unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh reason for each case, so that one left by the case before cannot pass for this
        // one.
        std::string why;
        EXPECT_TRUE(gui::jobs_from_json(base::Json::parse(c.text), &why).empty());
        EXPECT_EQ(why, c.why);
    }
    // The file that holds one is kept aside, and nothing is read from it.
    testing_support::TempDir dir;
    const std::filesystem::path path = dir / std::string(gui::QUEUE_NAME);
    testing_support::write_bytes(path, R"({"jobs": [1]})");
    const gui::QueueRead read = gui::read_queue(path, "2026-12-17");
    EXPECT_TRUE(read.jobs.empty());
    EXPECT_FALSE(read.keep_off);
    EXPECT_EQ(read.problem, "The job list file " + base::display(path) +
                                " cannot be read (a job is not an object). It was kept as "
                                "orvy_gui_queue.json.broken-2026-12-17; the window starts with "
                                "an empty job list.");
    EXPECT_EQ(testing_support::read_bytes(dir / "orvy_gui_queue.json.broken-2026-12-17"),
              R"({"jobs": [1]})");
    // The file was moved aside, not copied: its bytes are under the dated name and the list's own
    // path is free again.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
