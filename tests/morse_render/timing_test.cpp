/*
 * Checks how Timing derives its durations in seconds from a character speed and an optional
 * effective speed, and how describe prints them in milliseconds. The length of the word PARIS ties
 * the two speeds together.
 */
#include <gtest/gtest.h>

#include "morse_render/morse.h"

namespace {

using morse::Timing;

TEST(TimingTest, PlainAndFarnsworthDurations) {
    // A unit is 1.2 / 20 = 0.06 s, and PARIS with its word gap is 50 units, 3 s.
    Timing t(20);
    EXPECT_DOUBLE_EQ(t.unit, 0.06);
    EXPECT_DOUBLE_EQ(t.dah, 0.18);
    EXPECT_DOUBLE_EQ(t.char_gap, 0.18);
    EXPECT_DOUBLE_EQ(t.word_gap, 0.42);
    EXPECT_FALSE(t.farnsworth);
    EXPECT_DOUBLE_EQ(t.paris_seconds(), 3.0);

    // PARIS must last 6 s at 10 wpm. Its 31 units inside characters keep 1.86 s, so the other 4.14
    // s spread over 19 gap units of 0.2179 s: three make a character gap, seven a word gap.
    Timing f(20, 10);
    EXPECT_TRUE(f.farnsworth);
    EXPECT_NEAR(f.char_gap, 0.6536842105, 1e-9);
    EXPECT_NEAR(f.word_gap, 1.5252631578, 1e-9);
    EXPECT_NEAR(f.paris_seconds(), 6.0, 1e-12);

    Timing zero(20, 0);
    EXPECT_EQ(zero.eff_wpm, 20);
    EXPECT_EQ(zero.word_gap, t.word_gap);
    EXPECT_FALSE(Timing(12, 12).farnsworth);

    // A faster effective speed is stored but leaves the gaps alone, so the report shows 25 wpm
    // beside a PARIS rate of 20.
    Timing faster(20, 25);
    EXPECT_FALSE(faster.farnsworth);
    EXPECT_EQ(faster.eff_wpm, 25);

    Timing negative(20, -5);  // not validated: stored, Farnsworth, negative gaps
    EXPECT_TRUE(negative.farnsworth);
    EXPECT_LT(negative.word_gap, 0);
}

TEST(TimingTest, RejectsNonPositiveCharacterSpeed) {
    for (double wpm : {0.0, -1.0}) {
        try {
            Timing t(wpm);
            ADD_FAILURE();
        } catch (const base::ValueError& e) {
            EXPECT_STREQ(e.what(), "char_wpm must be positive");
        }
    }
}

TEST(TimingTest, DescribeReport) {
    EXPECT_EQ(Timing(20, 10).describe(),
              "  char speed      20 wpm\n"
              "  effective speed 10 wpm  (Farnsworth)\n"
              "  unit (dit)      60.00 ms\n"
              "  dah             180.00 ms\n"
              "  intra-element   60.00 ms\n"
              "  char gap        653.68 ms\n"
              "  word gap        1525.26 ms\n"
              "  PARIS           6.0000 s  -> 10.00 wpm");
    const std::string plain = Timing(20, 25).describe();
    EXPECT_NE(plain.find("  effective speed 25 wpm\n"), std::string::npos);
    EXPECT_NE(plain.find("  PARIS           3.0000 s  -> 20.00 wpm"), std::string::npos);
}

// paris_seconds works from the current gap fields, so a change made after construction counts.
TEST(TimingTest, ParisIncludesAWidenedWordGap) {
    Timing t(20);
    t.word_gap += 1.0;
    EXPECT_DOUBLE_EQ(t.paris_seconds(), 4.0);
}

}  // namespace
