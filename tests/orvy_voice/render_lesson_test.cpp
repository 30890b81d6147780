// The one pipeline from a lesson entry to a finished file, on the fixture
// lesson data: the streamed MP3 against the whole-buffer encode, tags and
// cover read back, progress, cancel, and the lesson data it reads.
#include "orvy_voice/render_lesson.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <stop_token>

#include "base/errors.h"
#include "orvy_voice/album.h"
#include "tests/orvy_voice/reference_mp3.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

// The paths are fixed once for the whole file. The cover is a real JPEG, which the tag test relies
// on when it expects image/jpeg and the same bytes back.
const fs::path kWordlists = testing_support::fixture_wordlists_json();
const fs::path kCover = testing_support::source_dir() / "resources/TORVEK-WEXLOR-dark.jpg";

// Half a minute of the generated lesson with the Recognition preset.
voice::LessonJob fixture_job(const fs::path& mp3) {
    // Seed 7 fixes the cards, so a test can plan the same job again and get the lesson that was
    // rendered.
    voice::LessonJob job = testing_support::fixture_generated_job(voice::TOOL_DEFAULTS, 0.5, 7);
    job.preset = "Recognition";
    job.mp3 = mp3;
    return job;
}

// Each call builds its own renderer and files, so two renders of one job share no renderer state
// and equal bytes mean equal work, not a result kept from the render before.
voice::RenderResult render(const voice::LessonJob& job, const voice::ProgressFn& progress = {},
                           std::stop_token stop = {}) {
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    voice::JobFiles files(job);
    return renderer.render_lesson(job, files, progress, stop);
}

// Sorted because a directory iterator gives its entries in no set order, and the callers compare
// against exact lists.
std::vector<std::string> folder(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using reference_mp3::audio_of;

// Two routes to the same bytes: the pipeline streams the lesson into a file, while the test lays
// it out in one buffer and encodes that with a LAME set up apart from the program's. A change in
// block handling, padding or encoder settings breaks the equality.
TEST(RenderLessonTest, StreamedMp3IsTheWholeBufferEncode) {
    TempDir dir;
    voice::LessonJob job = fixture_job(dir / "l.mp3");
    job.cover = kCover;
    const voice::RenderResult result = render(job);

    // The reference: the lesson laid out whole, converted and encoded in one call.
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    const voice::LessonPlan plan = renderer.plan(job);
    // Gain, letters and keying edge have to be those the renderer uses, or the samples differ.
    // There is no speaker because the job names no voice.
    const auto [samples, stats] =
        voice::assemble(plan.cards, plan.settings, plan.playback,
                        testing_support::fixture_lesson_data()->wordifier.get(), nullptr,
                        job.voice_gain, morse::Tone{}.rise_ms, job.cw_gain, job.letters);
    EXPECT_EQ(result.samples, samples.size());
    EXPECT_EQ(result.stats.cards, stats.cards);
    // The 64 kbps is written out here and has to agree with the job's bitrate.
    const std::string mp3 = reference_mp3::whole_buffer(morse::to_pcm16(samples), 64);
    ASSERT_FALSE(mp3.empty()) << "LAME refused the settings";
    const std::string file = read_bytes(job.mp3);
    // The reference has no tag, so the file's ID3v2 tag is cut off first. Comparing inside
    // EXPECT_TRUE keeps a mismatch from printing two whole MP3 files.
    EXPECT_TRUE(audio_of(file) == mp3);
    EXPECT_EQ(result.bytes, file.size());
}

TEST(RenderLessonTest, WavSamplesAreTheLessonsSamples) {
    TempDir dir;
    voice::LessonJob job = fixture_job({});
    job.wav = dir / "l.wav";
    job.cw_gain = 1.3;  // clipped in the conversion, as before
    const voice::RenderResult result = render(job);
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    const voice::LessonPlan plan = renderer.plan(job);
    const auto samples =
        voice::assemble(plan.cards, plan.settings, plan.playback, nullptr, nullptr, job.voice_gain,
                        morse::Tone{}.rise_ms, job.cw_gain, job.letters)
            .first;
    const std::string wav = read_bytes(job.wav);
    // A 44-byte header, then two bytes for each mono sample: one second, 22050 samples, makes
    // 44144 bytes. It is an ASSERT because the loop below indexes the file by this size.
    ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
    EXPECT_EQ(result.seconds, static_cast<double>(samples.size()) / 22050);
    for (size_t k = 0; k < samples.size(); ++k) {
        // The low byte comes first. Going through unsigned char stops a low byte of 0x80 or more
        // from being sign-extended over the high one: 9C FF gives 0xFF9C, which is -100 as
        // int16_t.
        const auto pcm = static_cast<int16_t>(static_cast<unsigned char>(wav[44 + 2 * k]) |
                                              static_cast<unsigned char>(wav[45 + 2 * k]) << 8);
        // Stops at the first wrong sample and names it, where an EXPECT could report every sample
        // after a shift.
        ASSERT_EQ(pcm, morse::to_pcm16(samples[k])) << k;
    }
}

TEST(RenderLessonTest, TagsAndOneCoverReadBack) {
    TempDir dir;
    voice::LessonJob job = fixture_job(dir / "tagged.mp3");
    job.wav = dir / "tagged.wav";
    job.cover = kCover;
    job.track = 3;
    job.album_mode = "drill";
    const voice::RenderResult result = render(job);
    EXPECT_EQ(result.cover, voice::Cover::embedded);
    EXPECT_EQ(result.title, "REA Familiarity - Recognition - 15/15wpm plain");
    EXPECT_EQ(result.artist, "Beginner Course 1");
    // With two files asked for, the byte count is the sum of both.
    EXPECT_EQ(result.bytes, fs::file_size(job.mp3) + fs::file_size(job.wav));

    TagLib::MPEG::File file(job.mp3.c_str());
    ASSERT_TRUE(file.hasID3v2Tag());
    auto map = file.ID3v2Tag()->frameListMap();
    // Reads through a reference to map, so once map is assigned from the second file below, the
    // same lambda reads the new tags.
    auto text = [&](const char* id) { return map[id].front()->toString().to8Bit(true); };
    EXPECT_EQ(text("TIT2"), result.title);
    EXPECT_EQ(text("TPE1"), "Beginner Course 1");
    EXPECT_EQ(text("TPE2"), "Beginner Course 1");
    EXPECT_EQ(text("TALB"),
              voice::album_name("drill", "BC1", "REA", "REA Familiarity", "Recognition"));
    EXPECT_EQ(text("TRCK"), "3");
    EXPECT_EQ(text("TCON"), "Speech");
    ASSERT_EQ(map["APIC"].size(), 1u);
    const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(map["APIC"].front());
    EXPECT_EQ(picture->mimeType(), "image/jpeg");
    const TagLib::ByteVector bytes = picture->picture();
    EXPECT_EQ(std::string(bytes.data(), bytes.size()), read_bytes(kCover));

    // Given texts replace the built ones.
    job.title = "T";
    job.artist = "A";
    job.album = "AL";
    // Only the MP3 is rendered again, over the first one, and it is opened afresh to read the new
    // tags.
    job.wav.clear();
    render(job);
    TagLib::MPEG::File again(job.mp3.c_str());
    map = again.ID3v2Tag()->frameListMap();
    EXPECT_EQ(text("TIT2"), "T");
    EXPECT_EQ(text("TPE1"), "A");
    EXPECT_EQ(text("TALB"), "AL");
    // The album artist stays the built one: a given artist replaces TPE1 alone.
    EXPECT_EQ(text("TPE2"), "Beginner Course 1");
}

TEST(RenderLessonTest, WhatBecameOfTheCover) {
    TempDir dir;
    // A folder with a picture's name exists but cannot be read as a file, which tells "unreadable"
    // apart from "missing".
    fs::create_directory(dir / "folder.jpg");
    struct Case {
        fs::path cover;
        bool mp3;
        voice::Cover cover_state;
        // Only the start of the expected message; whatever follows it is not compared.
        std::string problem;
    } cases[] = {
        {{}, true, voice::Cover::none, ""},
        {dir / "none.jpg", true, voice::Cover::missing,
         "cannot read " + (dir / "none.jpg").string() + ": there is no such file"},
        {dir / "folder.jpg", true, voice::Cover::unreadable,
         "cannot read " + (dir / "folder.jpg").string()},
        {kCover, false, voice::Cover::left_out, ""},
        {kCover, true, voice::Cover::embedded, ""},
    };
    for (const Case& c : cases) {
        voice::LessonJob job = fixture_job(c.mp3 ? dir / "c.mp3" : fs::path());
        job.mins = 0.1;
        if (!c.mp3) job.wav = dir / "c.wav";
        job.cover = c.cover;
        const voice::RenderResult result = render(job);
        EXPECT_EQ(result.cover, c.cover_state) << c.cover;
        EXPECT_EQ(result.cover_problem.substr(0, c.problem.size()), c.problem) << c.cover;
        // The prefix check passes for any message when the expected text is empty, so this line is
        // what catches an unexpected problem, or a missing one.
        EXPECT_EQ(result.cover_problem.empty(), c.problem.empty()) << c.cover;
    }
    // A file that is not a picture is refused before the audio; nothing is written.
    testing_support::write_bytes(dir / "notes.jpg", "a text");
    // Unlike a missing or unreadable cover, which is reported in the result while the lesson is
    // still rendered, a readable file of the wrong kind fails the whole job.
    voice::LessonJob job = fixture_job(dir / "n.mp3");
    job.cover = dir / "notes.jpg";
    EXPECT_EQ(testing_support::error_of([&] { render(job); }),
              "ValueError: " + (dir / "notes.jpg").string() + " is not a JPEG or PNG picture");
    EXPECT_FALSE(fs::exists(dir / "n.mp3"));
}

TEST(RenderLessonTest, ProgressReachesTheTotalsExactlyOnceAtTheEnd) {
    TempDir dir;
    voice::LessonJob job = fixture_job(dir / "p.mp3");
    job.mins = 2;
    std::vector<voice::RenderProgress> seen;
    bool file_there_at_the_end = false;
    const voice::RenderResult result = render(job, [&](const voice::RenderProgress& p) {
        seen.push_back(p);
        // Overwritten at each report, so the value left is that of the last one: the finished file
        // must already be under its final name when the totals are reported.
        file_there_at_the_end = fs::exists(job.mp3);
    });
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().cards, 0u);
    const auto at_total = [](const voice::RenderProgress& p) {
        // The total of seconds is 0 until the layout is known, and 0 == 0 would count as finished;
        // the last condition rules that out.
        return p.cards == p.cards_total && p.seconds == p.seconds_total && p.seconds_total > 0;
    };
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), at_total), 1);
    EXPECT_TRUE(at_total(seen.back()));
    EXPECT_TRUE(file_there_at_the_end);
    EXPECT_EQ(seen.back().seconds_total, result.seconds);
    EXPECT_EQ(seen.back().cards_total, result.stats.cards);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].cards, seen[i - 1].cards);
        // Progress may stand still between two reports but never goes back.
        EXPECT_GE(seen[i].seconds, seen[i - 1].seconds);
        EXPECT_LE(seen[i].seconds, seen[i].seconds_total);
        EXPECT_EQ(seen[i].cards_total, seen[0].cards_total);
    }
}

TEST(RenderLessonTest, CancelLeavesNoTemporaryFileAndTheEarlierFile) {
    TempDir dir;
    write_bytes(dir / "c.mp3", "an earlier lesson");
    write_bytes(dir / "c.wav", "an earlier wav");
    voice::LessonJob job = fixture_job(dir / "c.mp3");
    job.wav = dir / "c.wav";
    job.mins = 2;
    // Stopped while the audio is written, and while the cards are laid out.
    for (const bool in_audio : {true, false}) {
        std::stop_source stop;
        double seconds_when_stopped = -1;
        const std::string error = error_of([&] {
            render(
                job,
                [&](const voice::RenderProgress& p) {
                    // Seconds above 0 mean audio has been written; a total still at 0 means the
                    // cards are being laid out and the length is not known yet.
                    const bool now = in_audio ? p.seconds > 0 : p.seconds_total == 0;
                    // Only the first matching report stops the render, so the time noted is that
                    // of the request even if more reports follow.
                    if (now && !stop.stop_requested()) {
                        stop.request_stop();
                        seconds_when_stopped = p.seconds;
                    }
                },
                stop.get_token());
        });
        EXPECT_EQ(error, "Cancelled: cancelled") << in_audio;
        if (in_audio) {
            EXPECT_GT(seconds_when_stopped, 0);
        }
        EXPECT_EQ(read_bytes(dir / "c.mp3"), "an earlier lesson");
        EXPECT_EQ(read_bytes(dir / "c.wav"), "an earlier wav");
        // The exact list catches a leftover temporary file whatever its name.
        EXPECT_EQ(folder(dir.path()), (std::vector<std::string>{"c.mp3", "c.wav"}));
    }
}

TEST(RenderLessonTest, TheSeedDecidesTheLesson) {
    TempDir dir;
    voice::LessonJob job = fixture_job(dir / "a.mp3");
    render(job);
    job.mp3 = dir / "b.mp3";
    render(job);
    // The two files differ in name only, so this also shows that the output path does not get into
    // the bytes.
    EXPECT_EQ(read_bytes(dir / "a.mp3"), read_bytes(dir / "b.mp3"));
    job.seed = 8;
    job.mp3 = dir / "c.mp3";
    render(job);
    EXPECT_NE(read_bytes(dir / "a.mp3"), read_bytes(dir / "c.mp3"));
}

// Without a voice the estimate is the layout itself: the rendered length to
// the sample. With one, each answer is guessed from its text, and the
// estimate stays near the rendered length.
TEST(RenderLessonTest, TheEstimateBeforeAnyAudio) {
    TempDir dir;
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    for (const char* lesson : {"REA Familiarity", "REA Words"}) {
        SCOPED_TRACE(lesson);
        voice::LessonJob job = fixture_job(dir / "a.mp3");
        job.lesson = base::Json(lesson);
        // render() uses a renderer of its own, so the one estimating has never rendered and cannot
        // know a length from earlier audio.
        EXPECT_DOUBLE_EQ(renderer.estimate_seconds(job), render(job).seconds);
    }
    voice::LessonJob spoken = fixture_job(dir / "b.mp3");
    spoken.voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
    const double estimate = renderer.estimate_seconds(spoken);
    const double seconds = render(spoken).seconds;
    // Within a tenth: a lesson of 40 s may be estimated 4 s off.
    EXPECT_NEAR(estimate, seconds, 0.1 * seconds);
    // The same cards without the voice must come out shorter; c.mp3 is only named, as an estimate
    // writes nothing.
    EXPECT_GT(estimate, renderer.estimate_seconds(fixture_job(dir / "c.mp3")));
}

TEST(RenderLessonTest, PlanFailures) {
    TempDir dir;
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    voice::LessonJob job = fixture_job(dir / "x.mp3");
    job.preset = "Fast";
    // The 30 characters end with the space after the name; the rest of the message is left open.
    EXPECT_EQ(error_of([&] { renderer.plan(job); }).substr(0, 30),
              "LookupError: no preset 'Fast' ");
    // Cleared so that the unknown lesson is the only thing wrong with the job.
    job.preset.clear();
    job.lesson = base::Json("Nothing");
    EXPECT_EQ(error_of([&] { renderer.plan(job); }),
              "LookupError: no lesson STUDENT/BC1/REA/Nothing");

    // Presets asked for where there are none.
    const auto bare = std::make_shared<const voice::LessonData>(
        lessons::data_layout(kWordlists, {}, {}, dir.path()));
    EXPECT_FALSE(bare->presets);
    voice::LessonRenderer without(bare);
    job = fixture_job(dir / "x.mp3");
    EXPECT_EQ(error_of([&] { without.plan(job); }),
              "LookupError: no presets at " + dir.path().string());
    EXPECT_THROW(without.plan(job), voice::MissingData);
    // Without a preset asked for, the missing library does not matter and the plan succeeds.
    job.preset.clear();
    EXPECT_EQ(without.plan(job).preset_file, "");
    EXPECT_TRUE(folder(dir.path()).empty());
}

TEST(LessonDataTest, PartsOfTheClubsLayout) {
    const voice::LessonData data(lessons::data_layout(kWordlists));
    EXPECT_TRUE(data.index && data.wordifier && data.presets);
    EXPECT_EQ(data.presets->dir, data.layout.presets);

    TempDir dir;
    const auto layout = lessons::data_layout(kWordlists, {}, dir / "none.json", dir.path());
    const voice::LessonData partial(layout);
    // Optional parts that are not there leave null pointers instead of failing the load.
    EXPECT_FALSE(partial.wordifier || partial.presets);
    EXPECT_FALSE(voice::LessonData::open_presets(layout));
    // With the second argument true, the same missing wordify.json is an error.
    EXPECT_EQ(error_of([&] { voice::LessonData(layout, true); }),
              "LookupError: can't find wordify.json at " + (dir / "none.json").string());
    // The accessor throws where the member itself is just null.
    EXPECT_EQ(error_of([&] { partial.preset_library(); }),
              "LookupError: no presets at " + dir.path().string());
}

}  // namespace
