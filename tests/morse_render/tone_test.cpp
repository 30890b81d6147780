/*
 * Checks the path from durations to samples: sample_count rounds a duration, render_tone shapes
 * one tone and hands back its end phase, and render joins tones and silences into a whole text.
 * KeyedText must give the same samples as render when it is read in pieces. Expected values are
 * computed here from the formulas or taken from the simpler function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "morse_render/audio.h"

namespace {

using morse::render_tone;

// Ties go to the even neighbour: 0.005 s at 44100 Hz is 220.5 samples and gives 220. At 22050 Hz
// it is 110.25, an ordinary rounding to 110.
TEST(SampleCountTest, RoundsHalfToEven) {
    EXPECT_EQ(morse::sample_count(2.5, 1), 2);
    EXPECT_EQ(morse::sample_count(3.5, 1), 4);
    EXPECT_EQ(morse::sample_count(0.005, 22050), 110);
    EXPECT_EQ(morse::sample_count(0.005, 44100), 220);
}

TEST(RenderToneTest, EnvelopeAndSamples) {
    auto [s, phase] = render_tone(0.06, 600, 22050, 5, 0.7);
    // 0.06 s * 22050 Hz = 1323 samples, so the last index is 1322.
    ASSERT_EQ(s.size(), 1323u);
    EXPECT_EQ(s[0], 0.0);
    EXPECT_EQ(s[1322], 0.0);
    const double w = 2 * std::numbers::pi * 600;
    for (size_t k = 0; k < s.size(); ++k) {
        double env = 1.0;
        // The 5 ms ramp is 110 samples of a raised cosine. The closing ramp mirrors it, counting
        // back from 1322, which makes both end samples exactly zero.
        if (k < 110) env = 0.5 * (1 - std::cos(std::numbers::pi * k / 110.0));
        if (k > 1212) env = 0.5 * (1 - std::cos(std::numbers::pi * (1322 - k) / 110.0));
        ASSERT_NEAR(s[k], 0.7 * env * std::sin(w * k / 22050.0), 1e-12) << k;
    }
    // The returned phase belongs to the sample after the last one, hence 1323 and not 1322,
    // reduced to one turn.
    EXPECT_NEAR(phase, std::fmod(w * (1323 / 22050.0), 2 * std::numbers::pi), 1e-9);
}

TEST(RenderToneTest, ShortTonesAndRamps) {
    // 10 microseconds is 0.22 of a sample and rounds to none; the start phase then comes back
    // unchanged.
    auto [empty, p] = render_tone(10e-6, 600, 22050, 5, 0.7, 1.25);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(p, 1.25);

    auto one = render_tone(1 / 22050.0, 600, 22050, 5, 0.7, 1.0).first;
    EXPECT_EQ(one, morse::Samples{0.0});

    // 100 samples: a 50-sample ramp at each end, no full-level sample.
    auto hundred = render_tone(100 / 22050.0, 600, 22050, 5, 1.0, std::numbers::pi / 2).first;
    ASSERT_EQ(hundred.size(), 100u);
    EXPECT_NEAR(hundred[49],
                0.5 * (1 - std::cos(std::numbers::pi * 49 / 50)) *
                    std::sin(2 * std::numbers::pi * 600 * 49 / 22050 + std::numbers::pi / 2),
                1e-12);

    // rise 0: only the first and last samples are forced to zero.
    auto flat = render_tone(0.01, 600, 22050, 0, 1.0, std::numbers::pi / 2).first;
    // The start phase of a quarter turn would otherwise put the first sample at full level.
    EXPECT_EQ(flat.front(), 0.0);
    EXPECT_EQ(flat.back(), 0.0);
    EXPECT_NEAR(flat[1], std::sin(2 * std::numbers::pi * 600 / 22050 + std::numbers::pi / 2),
                1e-12);
}

TEST(RenderTest, LeadInTailAndPhaseContinuity) {
    const morse::Timing t(20);
    // The default lead-in and tail are half a second each, 11025 samples, and remain when there is
    // nothing to key.
    EXPECT_EQ(morse::render("", t), morse::Samples(22050, 0.0));
    EXPECT_EQ(morse::render("E", t).size(), 11025u + 1323u + 11025u);

    // Two dits: the second continues the first one's end phase.
    auto s = morse::render("I", t, 600, 22050, 5, 0.7, 0, 0);
    auto [first, end_phase] = render_tone(t.dit, 600, 22050, 5, 0.7);
    auto second = render_tone(t.dit, 600, 22050, 5, 0.7, end_phase).first;
    ASSERT_EQ(s.size(), 3u * 1323u);
    for (size_t k = 0; k < 1323; ++k) {
        ASSERT_NEAR(s[k], first[k], 1e-12);
        // The silence between the dits does not advance the phase; the second dit starts from
        // end_phase as it stands.
        ASSERT_EQ(s[1323 + k], 0.0);
        ASSERT_NEAR(s[2646 + k], second[k], 1e-12);
    }

    EXPECT_THROW(morse::render("E", t, 600, 22050, 5, 0.7, -1.0), base::ValueError);
    // A negative lead-in that rounds to zero samples is accepted, unlike the full second above.
    EXPECT_EQ(morse::render("", t, 600, 22050, 5, 0.7, -1e-6, 0).size(), 0u);
    EXPECT_THROW(morse::render("#", t), morse::UnknownCharacter);
    // A negative effective speed gives negative gaps, which add nothing.
    EXPECT_EQ(morse::render("E E", morse::Timing(20, -5), 600, 22050, 5, 0.7, 0, 0).size(),
              2u * 1323u);
}

TEST(KeyedTextTest, AnyStretchIsTheWholeKeyingsOwnSamples) {
    // Farnsworth gaps, a prosign and a tone whose ramps meet: every element
    // is cut at some block edge below.
    const morse::Timing t(25, 10);
    const morse::Tone tone{650, 5, 0.8};
    const morse::KeyedText keyed("PARIS <BT> 5", t, tone, 22050, 0.3, 0.2);
    const morse::Samples whole = morse::render("PARIS <BT> 5", t, 650, 22050, 5, 0.8, 0.3, 0.2);
    ASSERT_EQ(keyed.size(), whole.size());
    for (size_t block : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}, size_t{22050}}) {
        // The filler lies outside the range of the samples, so a place that key_range leaves
        // unwritten fails the comparison.
        std::vector<double> out(block, -9.0);
        for (size_t from = 0; from < keyed.size(); from += block) {
            // The last block is cut to what remains, so key_range is not asked to go past the end.
            const size_t n = std::min(block, keyed.size() - from);
            keyed.key_range(out.data(), from, n);
            for (size_t k = 0; k < n; ++k)
                ASSERT_EQ(out[k], whole[from + k]) << "block " << block << " at " << from + k;
        }
    }
}

}  // namespace
