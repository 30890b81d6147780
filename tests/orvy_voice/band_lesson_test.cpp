// Band conditions in a rendered lesson: each one rendered beside the same
// lesson clean, so that what the band added is known exactly (the lesson
// with conditions less the clean one at the band's gain). The S/N, the
// fading and the stations as a listener would measure them, each card's
// pitch, the seed, and the tag and timeline that record the conditions.
#include <gtest/gtest.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "morse_render/band.h"
#include "orvy_voice/render_lesson.h"
#include "orvy_voice/timeline_svg.h"
#include "tests/morse_render/spectrum.h"
#include "tests/orvy_voice/recorder.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::Recorder;
using testing_support::rendered;
using testing_support::TempDir;

constexpr int kRate = morse::SAMPLE_RATE;
constexpr size_t kFftSize = size_t{1} << 18;  // about 12 s
constexpr double kTone = 600;

// A generated Morse-only lesson of `mins` practice minutes at the tool's
// gains, keyed at kTone.
voice::LessonJob lesson(double mins) {
    voice::LessonJob job = testing_support::fixture_generated_job(voice::TOOL_DEFAULTS, mins, 30);
    job.freq = kTone;
    return job;
}

double db(double power_ratio) {
    return 10 * std::log10(power_ratio);
}

// The lesson with `conditions` and the same lesson clean.
struct Heard {
    Recorder clean, band;
    double gain;  // the band's on the wanted signal
    // What the band added: the lesson less the clean one at the band's gain.
    std::vector<double> added() const {
        std::vector<double> out(band.samples.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = band.samples[i] - gain * clean.samples[i];
        return out;
    }
};

Heard heard(voice::LessonJob job, const morse::Conditions& conditions) {
    Heard h;
    job.conditions = {};
    h.clean = rendered(job);
    job.conditions = conditions;
    h.band = rendered(job);
    h.gain =
        morse::BandConditions(conditions, {kTone, morse::Tone{}.rise_ms, job.cw_gain}, job.seed)
            .gain();
    EXPECT_EQ(h.band.samples.size(), h.clean.samples.size());
    return h;
}

// The S/N of the lesson as its setting defines it: the keyed signal's power
// while the key is down (a sine at the clean lesson's peak, at the band's
// gain) over what the band added in 500 Hz around the tone.
TEST(BandLessonTest, SnrWithinOneDecibelOfTheSetting) {
    for (const double snr : {-5.0, 0.0, 10.0, 20.0, 30.0}) {
        SCOPED_TRACE(snr);
        morse::Conditions c;
        c.snr = snr;
        const Heard h = heard(lesson(0.5), c);
        const std::vector<double> noise = h.added();
        ASSERT_GE(noise.size(), kFftSize);
        double peak = 0;
        for (const double s : h.clean.samples)
            peak = std::max(peak, std::abs(s));
        const double signal = std::pow(h.gain * peak, 2) / 2;
        const double in_band =
            spectrum::band_power(std::span(noise).last(kFftSize), kTone - 250, kTone + 250, kRate);
        EXPECT_NEAR(db(signal / in_band), snr, 1.0);
    }
}

// Fading read from the lesson's envelope: in 20 ms windows where the clean
// lesson's key is down throughout, the level against the clean one. Its
// depth is the range of that level; its period the mean time between falls
// through the middle of the range.
TEST(BandLessonTest, FadingDepthAndPeriodFromTheEnvelope) {
    morse::Conditions c;
    c.qsb_depth = 12;
    c.qsb_period = 4;
    const Heard h = heard(lesson(1.5), c);
    EXPECT_EQ(h.gain, 1.0);
    constexpr size_t kWindow = kRate / 50;
    double peak = 0;
    for (const double s : h.clean.samples)
        peak = std::max(peak, std::abs(s));
    const double key_down = peak * peak / 2;
    std::vector<std::pair<double, double>> level;  // (seconds, dB)
    for (size_t at = 0; at + kWindow <= h.clean.samples.size(); at += kWindow) {
        double clean = 0, faded = 0;
        for (size_t i = at; i < at + kWindow; ++i) {
            clean += h.clean.samples[i] * h.clean.samples[i];
            faded += h.band.samples[i] * h.band.samples[i];
        }
        if (clean / kWindow > 0.95 * key_down)
            level.emplace_back(static_cast<double>(at) / kRate, db(faded / clean));
    }
    ASSERT_GT(level.size(), 500u);
    const auto [lo, hi] = std::minmax_element(level.begin(), level.end(),
                                              [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_NEAR(hi->second - lo->second, c.qsb_depth, 1.0);
    EXPECT_NEAR(hi->second, 0.0, 0.5);

    // A fall: down through three quarters of the depth after being above a quarter.
    std::vector<double> falls;
    bool high = true;
    for (const auto& [t, l] : level) {
        if (high && l < -0.75 * c.qsb_depth) {
            falls.push_back(t);
            high = false;
        } else if (!high && l > -0.25 * c.qsb_depth) {
            high = true;
        }
    }
    ASSERT_GE(falls.size(), 10u);
    const double period = (falls.back() - falls.front()) / static_cast<double>(falls.size() - 1);
    EXPECT_NEAR(period, c.qsb_period, 0.2 * c.qsb_period);
}

// Each interfering station by the peak of what the band added near its pitch.
TEST(BandLessonTest, EachStationAtItsOffset) {
    morse::Conditions c;
    c.qrm = {{-220, -6, 22}, {480, -12, 14}};
    const Heard h = heard(lesson(0.5), c);
    const std::vector<double> stations = h.added();
    ASSERT_GE(stations.size(), kFftSize);
    for (const morse::QrmStation& station : c.qrm) {
        const double pitch = kTone + station.offset;
        EXPECT_NEAR(
            spectrum::peak_hz(std::span(stations).last(kFftSize), pitch - 60, pitch + 60, kRate),
            pitch, 5)
            << station.offset;
    }
}

// With a pitch range each card's Morse is the card keyed as always (the 5 ms
// shaping of every element, its first and last included) at its own tone,
// drawn in the range; the tones differ from card to card.
TEST(BandLessonTest, EachCardAtItsPitch) {
    voice::LessonJob job = lesson(0.5);
    job.conditions.pitch = morse::PitchRange{400, 900};
    const Recorder r = rendered(job);
    const voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    const morse::Timing timing = renderer.plan(job).settings.timing();
    std::set<double> pitches;
    for (const voice::TimelinePiece& piece : r.header.timeline.pieces) {
        if (piece.kind != voice::PieceKind::morse) continue;
        const double pitch = morse::card_pitch(*job.conditions.pitch, job.seed, *piece.card);
        EXPECT_GE(pitch, 400);
        EXPECT_LE(pitch, 900);
        pitches.insert(pitch);
        const morse::KeyedText keyed(r.header.timeline.cards[*piece.card].keyed, timing,
                                     {pitch, morse::Tone{}.rise_ms, job.cw_gain}, kRate, 0, 0);
        ASSERT_EQ(keyed.size(), piece.length);
        std::vector<double> expected(piece.length);
        keyed.key_range(expected.data(), 0, piece.length);
        const std::span heard = std::span(r.samples).subspan(piece.start, piece.length);
        ASSERT_TRUE(std::equal(heard.begin(), heard.end(), expected.begin()))
            << "card " << *piece.card;
        // Its ends rise and fall: the first and last millisecond stay far under the tone's level.
        const auto quiet = [&](std::span<const double> ms) {
            return std::all_of(ms.begin(), ms.end(),
                               [&](double s) { return std::abs(s) < 0.15 * job.cw_gain; });
        };
        EXPECT_TRUE(quiet(heard.first(kRate / 1000)));
        EXPECT_TRUE(quiet(heard.last(kRate / 1000)));
    }
    EXPECT_GE(pitches.size(), 3u);
}

// The same job and seed give the same file byte for byte; another seed
// another band over the very same lesson (a lesson text, not drawn from the
// seed).
TEST(BandLessonTest, TheSeedDecidesTheBand) {
    TempDir dir;
    voice::LessonJob job = lesson(0.5);
    job.lesson = base::Json("REA Words");
    job.mins.reset();
    job.conditions = morse::condition_preset("Poor");
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    const auto render = [&](const fs::path& mp3) {
        job.mp3 = mp3;
        voice::JobFiles files(job);
        renderer.render_lesson(job, files);
        return read_bytes(mp3);
    };
    EXPECT_EQ(render(dir / "a.mp3"), render(dir / "b.mp3"));

    const Heard seven = heard(job, job.conditions);
    job.seed = 8;
    const Heard eight = heard(job, job.conditions);
    ASSERT_EQ(seven.clean.samples, eight.clean.samples);
    const std::vector<double> band_seven = seven.added(), band_eight = eight.added();
    ASSERT_EQ(band_seven.size(), band_eight.size());
    const double cross =
        std::inner_product(band_seven.begin(), band_seven.end(), band_eight.begin(), 0.0);
    const double power =
        std::inner_product(band_seven.begin(), band_seven.end(), band_seven.begin(), 0.0);
    EXPECT_LT(std::abs(cross), 0.05 * power);
}

// The MP3's comment says what the band was; the timeline marks every
// stretch but the answers, and its picture draws the marks.
TEST(BandLessonTest, TagAndTimelineRecordTheConditions) {
    TempDir dir;
    voice::LessonJob job = lesson(0.2);
    job.voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
    job.preset = "Recognition";
    job.conditions = morse::condition_preset("Fair");
    job.mp3 = dir / "fair.mp3";
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    voice::JobFiles files(job);
    renderer.render_lesson(job, files);
    TagLib::MPEG::File file(job.mp3.c_str());
    const auto comments = file.ID3v2Tag()->frameListMap()["COMM"];
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments.front()->toString().to8Bit(true),
              "Band conditions: " + morse::describe(job.conditions));

    const voice::LessonTimeline t = renderer.timeline(job);
    EXPECT_EQ(t.band, morse::describe(job.conditions));
    size_t noisy = 0, voice = 0;
    for (const voice::TimelinePiece& piece : t.pieces) {
        EXPECT_EQ(t.noisy(piece), piece.kind != voice::PieceKind::voice);
        noisy += t.noisy(piece);
        voice += piece.kind == voice::PieceKind::voice;
    }
    ASSERT_GT(voice, 0u);
    const std::string svg = voice::timeline_svg(t);
    EXPECT_NE(svg.find("<g class=\"band\""), std::string::npos);
    // A bar per stretch between two answers (and before the first, after the last).
    const size_t group = svg.find("<g class=\"band\"");
    ASSERT_NE(group, std::string::npos);
    size_t bars = 0;
    for (size_t at = svg.find("<rect", group); at < svg.find("</g>", group);
         at = svg.find("<rect", at + 1))
        ++bars;
    EXPECT_GE(bars, voice);
    EXPECT_LE(bars, voice + 1);
    EXPECT_GT(noisy, bars);

    // Clean, neither mark nor comment.
    job.conditions = {};
    EXPECT_TRUE(renderer.timeline(job).band.empty());
    EXPECT_EQ(voice::timeline_svg(renderer.timeline(job)).find("class=\"band\""),
              std::string::npos);
}

}  // namespace
