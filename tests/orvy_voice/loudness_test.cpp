// The sound made for phones and cars: a lesson brought to its loudness with
// the voice as loud as the Morse, the ReplayGain tags of the samples as
// encoded, the keep-alive noise bed and what a sleeping Bluetooth sink makes
// of it, the lesson's clean ends, and the answers let go after their last card.
#include "orvy_voice/loudness.h"

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cmath>

#include "orvy_voice/assemble.h"
#include "orvy_voice/mp3.h"
#include "orvy_voice/render_lesson.h"
#include "tests/orvy_voice/engine/fake_voice.h"
#include "tests/orvy_voice/recorder.h"
#include "tests/orvy_voice/reference_mp3.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Recorder;
using testing_support::rendered;
using testing_support::TempDir;

const fs::path kVoice = testing_support::fixtures() / "voice" / "test_voice.onnx";

voice::LessonJob lesson(const char* preset, double mins) {
    voice::LessonJob job = testing_support::fixture_generated_job(voice::TOOL_DEFAULTS, mins, 11);
    job.preset = preset;
    return job;
}

// The samples of the pieces of one kind, each on its own, as PCM16 plays them.
std::vector<double> piece_loudness(const Recorder& r, voice::PieceKind kind) {
    std::vector<double> out;
    for (const auto& piece : r.header.timeline.pieces) {
        if (piece.kind != kind) continue;
        voice::LoudnessMeter meter;
        meter.add(std::span(r.samples).subspan(piece.start, piece.length));
        out.push_back(meter.window(static_cast<double>(piece.length) / morse::SAMPLE_RATE));
    }
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// At -16 LUFS as played on both channels, under the ceiling, with each
// layout; with the voice its answers measure as loud as the Morse.
TEST(LoudnessTest, LessonsReachTheTargetWithTheVoiceAsLoudAsTheMorse) {
    for (const char* preset : {"Recognition", "Familiarity"}) {
        for (const bool spoken : {false, true}) {
            SCOPED_TRACE(std::string(preset) + (spoken ? " with the voice" : ""));
            voice::LessonJob job = lesson(preset, 1);
            job.loudness = -16;
            if (spoken) job.voice = kVoice;
            const Recorder r = rendered(job);
            voice::LoudnessMeter meter(true);
            meter.add(r.samples);
            // The samples an MP3 is made of: LAME plays them mp3_level_db() quieter.
            EXPECT_NEAR(meter.integrated() + voice::DUAL_MONO_DB + voice::mp3_level_db(), -16, 0.5);
            EXPECT_LE(20 * std::log10(meter.true_peak()), voice::TRUE_PEAK_CEILING);
            if (spoken) {
                EXPECT_NEAR(median(piece_loudness(r, voice::PieceKind::voice)),
                            median(piece_loudness(r, voice::PieceKind::morse)), 1.5);
            }
        }
    }
    // A balance moves the voice against the Morse, not the lesson.
    voice::LessonJob job = lesson("Recognition", 1);
    job.loudness = -20;
    job.voice = kVoice;
    job.voice_balance = 6;
    const Recorder r = rendered(job);
    voice::LoudnessMeter meter;
    meter.add(r.samples);
    EXPECT_NEAR(meter.integrated() + voice::DUAL_MONO_DB + voice::mp3_level_db(), -20, 0.7);
    EXPECT_NEAR(median(piece_loudness(r, voice::PieceKind::voice)) -
                    median(piece_loudness(r, voice::PieceKind::morse)),
                6, 1.5);

    // The Morse of a long lesson is measured on stretches spread over it: the
    // whole lesson still lands on the target.
    job = lesson("Recognition", 8);
    job.loudness = -16;
    const Recorder long_lesson = rendered(job);
    voice::LoudnessMeter whole;
    whole.add(long_lesson.samples);
    EXPECT_GT(long_lesson.samples.size(), 8u * 60 * morse::SAMPLE_RATE);
    EXPECT_NEAR(whole.integrated() + voice::DUAL_MONO_DB + voice::mp3_level_db(), -16, 0.5);
}

// With band conditions the noise and the stations count: a lesson heard
// through them still reaches the target under the ceiling, with or without
// the voice (ducked under it).
TEST(LoudnessTest, BandConditionsCountInTheLoudness) {
    for (const bool spoken : {false, true}) {
        SCOPED_TRACE(spoken ? "Poor, with the voice" : "Contest at -5 dB S/N");
        voice::LessonJob job = lesson("Recognition", 1);
        job.loudness = -16;
        job.conditions = morse::condition_preset(spoken ? "Poor" : "Contest");
        if (spoken)
            job.voice = kVoice;
        else
            job.conditions.snr = -5;
        const Recorder r = rendered(job);
        voice::LoudnessMeter meter(true);
        meter.add(r.samples);
        EXPECT_NEAR(meter.integrated() + voice::DUAL_MONO_DB + voice::mp3_level_db(), -16, 0.5);
        EXPECT_LE(20 * std::log10(meter.true_peak()), voice::TRUE_PEAK_CEILING);
    }
}

// The loudness pass hears stretches of a long lesson, through its band too:
// they measure as the whole lesson does, within a fifth of a LU, and find its
// peaks within a decibel; and the whole lesson still lands on the target.
TEST(LoudnessTest, StretchesOfALongLessonMeasureAsTheWhole) {
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    morse::Conditions busy;
    busy.snr = 6;
    busy.qsb_depth = 10;
    busy.qsb_period = 6;
    busy.qrm = {{-220, -6, 22}, {480, -12, 14}};
    morse::Conditions slow_fading = morse::condition_preset("Poor");
    slow_fading.qsb_period = 60;
    morse::Conditions contest = morse::condition_preset("Contest");
    contest.snr = -5;
    for (const morse::Conditions& c : {morse::Conditions{}, busy, slow_fading, contest}) {
        SCOPED_TRACE(c.clean() ? "clean" : morse::describe(c));
        voice::LessonJob job = lesson("Recognition", 10);
        job.conditions = c;
        const voice::LayoutLoudness sampled = renderer.loudness(job, voice::Hearing::sampled);
        const voice::LayoutLoudness whole = renderer.loudness(job, voice::Hearing::whole);
        EXPECT_GT(sampled.morse_samples, 8 * 60 * morse::SAMPLE_RATE);
        EXPECT_NEAR(sampled.lufs, whole.lufs, 0.2);
        // The peak on the safe side.
        EXPECT_GE(sampled.peak, whole.peak);
        EXPECT_LT(20 * std::log10(sampled.peak / whole.peak), 1.5);
    }

    voice::LessonJob job = lesson("Recognition", 8);
    job.loudness = -16;
    job.conditions = contest;
    const Recorder r = rendered(job);
    voice::LoudnessMeter meter(true);
    meter.add(r.samples);
    EXPECT_NEAR(meter.integrated() + voice::DUAL_MONO_DB + voice::mp3_level_db(), -16, 0.5);
    EXPECT_LE(20 * std::log10(meter.true_peak()), voice::TRUE_PEAK_CEILING);
}

// A lesson that is silent whatever its gain (no Morse, and a voice that says
// nothing) has nothing to bring to a loudness: the audio knows it, and the
// render refuses it ("the lesson is silent: ..."). The Morse is never silent
// with a loudness: the gains are not used.
TEST(LoudnessTest, ASilentLessonIsRefused) {
    auto [fake, raw] = voice_testing::make_fake();
    raw->respond = [](const std::string&, double) {
        return std::vector<voice::AudioChunk>{{std::vector<float>(4000, 0.0f), 22050}};
    };
    voice::Speaker speaker(std::move(fake));
    const std::vector<lessons::Word> cards = {lessons::Word("{#|kilo}")};
    voice::LessonSound sound;
    sound.voice_lufs = -19;
    voice::LessonAudio audio(cards, {}, {}, nullptr, &speaker, 1.0, morse::Tone{}.rise_ms, 0.7,
                             "plain", {}, voice::LayOut::first, sound);
    std::vector<double> block(22050 * 10);
    audio.read(block);
    EXPECT_TRUE(audio.silent());

    TempDir dir;
    const auto morse = testing_support::run_tool(
        "orvy_voice", {"--wordlists", testing_support::fixture_wordlists_json().string(), "-C",
                       "BC1", "-g", "REA", "-l", "REA Words", "--cw-gain", "0", "--loudness", "-16",
                       "--wav", (dir / "m.wav").string()});
    EXPECT_EQ(morse.status, 1);
    EXPECT_NE(morse.err.find("nothing in this lesson would be audible"), std::string::npos)
        << morse.err;
    EXPECT_FALSE(fs::exists(dir / "m.wav"));
}

std::string user_text(TagLib::ID3v2::Tag* tag, const char* description) {
    auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, description);
    return frame ? frame->fieldList().back().to8Bit() : "";
}

// The tags hold the gain to -18 LUFS and the peak of the samples as encoded,
// whether the lesson was normalised or not.
TEST(LoudnessTest, ReplayGainTagsOfTheFinalSamples) {
    TempDir dir;
    for (const bool normalised : {false, true}) {
        SCOPED_TRACE(normalised);
        voice::LessonJob job = lesson("Recognition", 0.5);
        if (normalised) job.loudness = -16;
        job.mp3 = dir / "l.mp3";
        job.wav = dir / "l.wav";
        voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
        voice::JobFiles files(job);
        renderer.render_lesson(job, files);

        TagLib::MPEG::File file(job.mp3.c_str());
        ASSERT_TRUE(file.hasID3v2Tag());
        const std::string gain = user_text(file.ID3v2Tag(), "REPLAYGAIN_TRACK_GAIN");
        const std::string peak = user_text(file.ID3v2Tag(), "REPLAYGAIN_TRACK_PEAK");
        ASSERT_EQ(gain.substr(gain.size() - 3), " dB");
        voice::LoudnessMeter meter;
        meter.add(reference_mp3::decoded(job.mp3));
        EXPECT_NEAR(std::stod(gain), -18 - (meter.integrated() + voice::DUAL_MONO_DB), 0.1);
        EXPECT_NEAR(std::stod(peak), normalised ? voice::gain_of_db(-14.5) : 0.9, 0.1);
        if (normalised) {
            EXPECT_NEAR(std::stod(gain), -2, 0.5);
        }
    }
}

// A sink that mutes after 2 s of digital zero and, woken by a sample, drops
// what comes in the 300 ms it takes to wake. It starts asleep.
struct BluetoothSink {
    static constexpr size_t kSleepAfter = 2 * 22050;
    static constexpr size_t kWake = 22050 * 3 / 10;
    size_t zeros = kSleepAfter;
    size_t waking = 0;
    bool asleep = true;
    // Whether the sample is heard.
    bool play(int16_t s) {
        zeros = s == 0 ? zeros + 1 : 0;
        if (asleep) {
            if (s == 0) return false;
            asleep = false;
            waking = kWake;
        }
        if (waking > 0) {
            --waking;
            return false;
        }
        if (zeros >= kSleepAfter) asleep = true;
        return !asleep;
    }
};

// The Morse pieces of a lesson that such a sink cuts.
size_t morse_cut(const Recorder& r) {
    BluetoothSink sink;
    std::vector<bool> heard(r.samples.size());
    for (size_t k = 0; k < r.samples.size(); ++k)
        heard[k] = sink.play(morse::to_pcm16(r.samples[k]));
    size_t cut = 0;
    for (const auto& piece : r.header.timeline.pieces) {
        if (piece.kind != voice::PieceKind::morse) continue;
        for (size_t k = piece.start; k < piece.start + piece.length; ++k)
            if (!heard[k] && r.samples[k] != 0) {
                ++cut;
                break;
            }
    }
    return cut;
}

TEST(KeepAliveTest, ASleepySinkLosesNoMorseWithTheNoiseBed) {
    voice::LessonJob job = lesson("Recognition", 10);
    job.delay_after = 3;  // pauses a sink sleeps in
    const Recorder plain = rendered(job);
    EXPECT_GT(plain.samples.size(), 10u * 60 * 22050);
    EXPECT_GT(morse_cut(plain), 0u);
    job.keep_alive = -60;
    EXPECT_EQ(morse_cut(rendered(job)), 0u);
}

// The bed lies in the lead-in and in pauses over a second, faded in and out,
// at its level; shorter pauses stay digital zero, the Morse is untouched, and
// the lesson ends at most a second after its last sound.
uint64_t tail_of(const Recorder& r) {
    uint64_t tail = 0;
    const auto& pieces = r.header.timeline.pieces;
    for (auto it = pieces.rbegin(); it != pieces.rend() && it->kind == voice::PieceKind::pause;
         ++it)
        tail += it->length;
    return tail;
}

TEST(KeepAliveTest, TheBedAndTheEnds) {
    voice::LessonJob job = lesson("Recognition", 0.5);
    job.pre_space = 0.5;
    job.delay_after = 2;
    const Recorder plain = rendered(job);
    job.keep_alive = -60;
    const Recorder bed = rendered(job);
    const auto& pieces = bed.header.timeline.pieces;
    ASSERT_EQ(pieces.front().kind, voice::PieceKind::pause);
    EXPECT_EQ(pieces.front().length, 22050u * 3 / 2);  // the wake-up lead-in
    size_t run_start = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        const auto at = std::span(bed.samples).subspan(piece.start, piece.length);
        if (piece.kind != voice::PieceKind::pause) {
            // Keyed as without the bed, the rise and fall of each element whole.
            const auto shift = pieces.front().length - plain.header.timeline.pieces.front().length;
            EXPECT_TRUE(std::equal(at.begin(), at.end(),
                                   plain.samples.begin() + static_cast<long>(piece.start - shift)));
            run_start = i + 1;
            continue;
        }
        if (i + 1 < pieces.size() && pieces[i + 1].kind == voice::PieceKind::pause) continue;
        const uint64_t start = pieces[run_start].start;
        const uint64_t length = piece.start + piece.length - start;
        const auto run = std::span(bed.samples).subspan(start, length);
        voice::LoudnessMeter meter;
        meter.add(run);
        const bool noisy = meter.sample_peak() > 0;
        EXPECT_EQ(noisy, start == 0 || length > 22050) << start << " " << length;
        if (noisy) {
            EXPECT_LT(std::abs(run.front()), 1e-6);
            EXPECT_LT(std::abs(run.back()), 1e-4);
            double sum = 0;
            for (size_t k = 2205; k + 2205 < run.size(); ++k)
                sum += run[k] * run[k];
            EXPECT_NEAR(10 * std::log10(sum / static_cast<double>(run.size() - 4410)), -60, 0.5);
        }
    }
    // The tail: a second at most after the last sound; without the bed, the
    // lesson's own.
    EXPECT_EQ(tail_of(bed), 22050u);
    EXPECT_EQ(bed.samples.size(), bed.header.timeline.total);
    EXPECT_GT(tail_of(plain), 22050u);
}

// The same samples whether the lesson is laid out first (a WAV) or as it is
// read (Play, an MP3), with the loudness and the bed; the speaker keeps no
// answer after its last card but still knows how long each was.
TEST(SoundTest, LaidOutFirstOrAsReadTheSameSamplesAndNoAnswerKept) {
    voice::LessonJob job = lesson("Familiarity", 1);
    job.voice = kVoice;
    job.loudness = -16;
    job.keep_alive = -60;
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    Recorder first;
    renderer.render_lesson(job, first);
    voice::Speaker* speaker = renderer.speaker(job);
    EXPECT_TRUE(speaker->_cache.empty());
    EXPECT_FALSE(speaker->_released.empty());
    for (const auto& [text, length] : speaker->_released)
        EXPECT_EQ(speaker->said_length(text), length);
    // The timeline after the render knows every answer's length.
    EXPECT_EQ(renderer.timeline(job).total, first.samples.size());

    struct AsRead : Recorder {
        bool needs_length() const override { return false; }
    } as_read;
    voice::LessonRenderer fresh(testing_support::fixture_lesson_data());
    fresh.render_lesson(job, as_read);
    EXPECT_TRUE(as_read.samples == first.samples);
    EXPECT_TRUE(fresh.speaker(job)->_cache.empty());
}

}  // namespace
