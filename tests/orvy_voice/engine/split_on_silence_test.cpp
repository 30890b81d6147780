/*
 * Checks how a Speaker cuts one buffer into a given number of pieces. Runs below a share of the
 * peak count as pauses, except at either end. The longest expected - 1 of them are cut in the
 * middle, and the pieces come back in time order. If there are too few long enough pauses, or a
 * piece would be too short, the whole cut fails instead of giving fewer pieces. The limits are
 * times, so the Speaker's rate decides how many samples they mean.
 */
#include <gtest/gtest.h>

#include "orvy_voice/engine/speaker.h"
#include "tests/orvy_voice/engine/fake_voice.h"

namespace {

// A buffer made of runs: (length, level). Level 0 is quiet.
morse::Samples runs(std::initializer_list<std::pair<size_t, double>> parts) {
    morse::Samples out;
    for (const auto& [length, level] : parts)
        out.insert(out.end(), length, level);
    return out;
}

// A failed cut becomes an empty list, so the table can write failure as {}.
std::vector<size_t> sizes(const std::optional<std::vector<morse::Samples>>& pieces) {
    std::vector<size_t> out;
    if (pieces)
        for (const auto& p : *pieces)
            out.push_back(p.size());
    return out;
}

// The fake engine is only there to build the Speaker; the rate is what matters to these tests.
voice::Speaker speaker_at(int rate) {
    return voice::Speaker(voice_testing::make_fake().first, 1.0, 1.0, rate);
}

// In "the longest pauses win" the pauses are 2500, 4000 and 3000 samples long. Three pieces need
// two cuts, so the 2500 is passed over, and the cuts at 10500 and 17000 leave 10500, 6500 and 4500
// samples.
TEST(SpeakerSplitOnSilenceTest, Cases) {
    const struct {
        const char* name;
        morse::Samples audio;
        int expected;
        std::vector<size_t> pieces;  // empty: the cut fails
        // In seconds: 0.1 x 22050 is 2205 samples. The shortest piece, 0.05 x 22050 = 1102.5,
        // counts as 1102.
        double min_gap = 0.1;
    } cases[] = {
        {"empty buffer", {}, 2, {}},
        {"fewer than two pieces", runs({{3000, 1}, {3000, 0}, {3000, 1}}), 1, {}},
        {"one pause, two pieces", runs({{3000, 1}, {3000, 0}, {3000, 1}}), 2, {4500, 4500}},
        {"midpoint rounds down", runs({{3000, 1}, {3001, 0}, {3000, 1}}), 2, {4500, 4501}},
        {"too few pauses", runs({{3000, 1}, {3000, 0}, {3000, 1}}), 3, {}},
        {"a quiet start is no inner pause",
         runs({{50000, 0}, {3000, 1}, {3000, 0}, {3000, 1}}),
         3,
         {}},
        {"a quiet end is no inner pause",
         runs({{3000, 1}, {3000, 0}, {3000, 1}, {50000, 0}}),
         3,
         {}},
        {"edges quiet, one inner pause",
         runs({{2000, 0}, {3000, 1}, {3000, 0}, {3000, 1}, {2000, 0}}),
         2,
         {6500, 6500}},
        {"2204 samples are too short a pause", runs({{3000, 1}, {2204, 0}, {3000, 1}}), 2, {}},
        {"2205 samples are enough", runs({{3000, 1}, {2205, 0}, {3000, 1}}), 2, {4102, 4103}},
        {"the longest pauses win",
         runs({{3000, 1}, {2500, 0}, {3000, 1}, {4000, 0}, {3000, 1}, {3000, 0}, {3000, 1}}),
         3,
         {3000 + 2500 + 3000 + 2000, 2000 + 3000 + 1500, 1500 + 3000}},
        {"equal pauses: the earlier one wins",
         runs({{3000, 1}, {3000, 0}, {3000, 1}, {3000, 0}, {3000, 1}}),
         2,
         {4500, 10500}},
        // With 0.1 s pauses every piece holds half a pause; shorter pauses
        // (10 ms: 220 samples) leave room for pieces under 50 ms.
        {"a piece of 1101 samples fails", runs({{990, 1}, {222, 0}, {3000, 1}}), 2, {}, 0.01},
        {"a piece of 1102 samples is enough",
         runs({{990, 1}, {224, 0}, {3000, 1}}),
         2,
         {1102, 3112},
         0.01},
        {"silence throughout", runs({{20000, 0}}), 2, {}},
    };
    auto speaker = speaker_at(22050);
    for (const auto& c : cases)
        EXPECT_EQ(sizes(speaker._split_on_silence(c.audio, c.expected, c.min_gap)), c.pieces)
            << c.name;
}

TEST(SpeakerSplitOnSilenceTest, QuietIsRelativeToThePeak) {
    auto speaker = speaker_at(22050);
    // Peak 2.0, floor 0.02: 0.039 is quiet, 0.04 is not.
    EXPECT_EQ(sizes(speaker._split_on_silence(runs({{3000, 2}, {3000, 0.039}, {3000, -2}}), 2)),
              (std::vector<size_t>{4500, 4500}));
    EXPECT_FALSE(speaker._split_on_silence(runs({{3000, 2}, {3000, 0.04}, {3000, -2}}), 2));
    // A higher floor makes the same level quiet; a longer min_gap rejects the pause.
    EXPECT_TRUE(
        speaker._split_on_silence(runs({{3000, 2}, {3000, 0.04}, {3000, 2}}), 2, 0.1, 0.05));
    // 3000 samples last 0.136 s, less than the 0.2 s asked for here.
    EXPECT_FALSE(speaker._split_on_silence(runs({{3000, 2}, {3000, 0}, {3000, 2}}), 2, 0.2));
}

TEST(SpeakerSplitOnSilenceTest, PiecesHoldTheSamplesInOrder) {
    auto speaker = speaker_at(22050);
    morse::Samples audio = runs({{3000, 1}, {3000, 0}, {3000, -1}, {3000, 0}, {3000, 0.5}});
    for (size_t i = 0; i < audio.size(); i += 7)
        audio[i] *= 0.9;  // make positions tell
    const auto pieces = speaker._split_on_silence(audio, 3);
    ASSERT_TRUE(pieces);
    morse::Samples joined;
    for (const auto& p : *pieces)
        joined.insert(joined.end(), p.begin(), p.end());
    // Joining the pieces gives back the input, so no sample is lost, doubled or moved at a cut.
    // The scaling above leaves the pauses at 0, so they are still found.
    EXPECT_EQ(joined, audio);
}

TEST(SpeakerSplitOnSilenceTest, LengthsFollowTheSpeakersRate) {
    // At 16000 Hz a pause needs 1600 samples and a piece 800.
    auto speaker = speaker_at(16000);
    // The pause covers samples 1 to 1600 and is cut at 1 + 800 = 801, which leaves a first piece
    // just over the 800 needed.
    EXPECT_EQ(sizes(speaker._split_on_silence(runs({{1, 1}, {1600, 0}, {2000, 1}}), 2)),
              (std::vector<size_t>{801, 2800}));
    // With 1598 quiet samples the first piece would still have 1 + 799 = 800, so it is the pause
    // alone that is too short.
    EXPECT_FALSE(speaker._split_on_silence(runs({{1, 1}, {1598, 0}, {2000, 1}}), 2));
}

}  // namespace
