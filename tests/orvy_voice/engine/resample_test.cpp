/*
 * Checks resample_linear on buffers small enough to work out by hand. The output length is length
 * x to / from, rounded half to even. The output positions are then spread evenly so that the first
 * and last input samples are both kept, and a position between two samples mixes them linearly.
 */
#include <gtest/gtest.h>

#include "orvy_voice/engine/resample.h"

namespace {

using voice::resample_linear;

// Sample i holds the value i, so an interpolated output value equals the input position it was
// read from.
morse::Samples ramp(size_t n) {
    morse::Samples out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(i);
    return out;
}

TEST(ResampleLinearTest, OutputLengthRoundsHalfToEven) {
    const struct {
        size_t length;
        int from, to;
        size_t expected;
    } cases[] = {
        {16000, 16000, 22050, 22050},
        {0, 16000, 22050, 0},
        {1, 2, 1, 0},  // 0.5 -> 0
        {3, 2, 1, 2},
        {5, 2, 1, 2},
        {7, 2, 1, 4},                // 1.5, 2.5, 3.5
        {6880, 16000, 22050, 9482},  // 9481.5 -> 9482
        {100, 22050, 22050, 100},
        {2, 1, 3, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resample_linear(ramp(c.length), c.from, c.to).size(), c.expected)
            << c.length << " at " << c.from << " -> " << c.to;
}

TEST(ResampleLinearTest, PositionsSpreadFromFirstToLastSample) {
    // 5 samples to 9: positions k x 4 / 8 = 0, 0.5, 1, ... 4.
    const auto up = resample_linear(ramp(5), 5, 9);
    ASSERT_EQ(up.size(), 9u);
    for (size_t k = 0; k < 9; ++k)
        EXPECT_DOUBLE_EQ(up[k], k * 0.5) << k;

    // 9 samples to 5: positions 0, 2, 4, 6, 8.
    morse::Samples wave{1, -1, 2, -2, 3, -3, 4, -4, 5};
    EXPECT_EQ(resample_linear(wave, 9, 5), (morse::Samples{1, 2, 3, 4, 5}));

    // 4 to 3: positions 0, 1.5, 3.
    EXPECT_EQ(resample_linear(morse::Samples{0, 1, 3, 7}, 4, 3), (morse::Samples{0, 2, 7}));
}

TEST(ResampleLinearTest, SingleSamplesAndEnds) {
    EXPECT_EQ(resample_linear(morse::Samples{0.3, 0.9}, 4, 2),
              morse::Samples{0.3});  // n = 1: position 0
    EXPECT_EQ(resample_linear(morse::Samples{0.7}, 1, 3), (morse::Samples{0.7, 0.7, 0.7}));

    morse::Samples noise(16000);
    // The pattern repeats exactly on every run, stays between -0.5 and 0.5 and differs from sample
    // to sample, so an end read one place off would show in the exact comparisons below.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = ((i * 7919) % 101) / 101.0 - 0.5;
    const auto out = resample_linear(noise, 16000, 22050);
    ASSERT_EQ(out.size(), 22050u);
    EXPECT_EQ(out.front(), noise.front());
    EXPECT_EQ(out.back(), noise.back());
}

}  // namespace
