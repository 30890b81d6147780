/*
 * Checks the timing derived from the speeds, the construction of settings from named values, and
 * the time estimates and text cleaning used on lesson text. Times are compared within a small
 * tolerance because they come out of floating-point sums, while word_gap() must equal the value in
 * timing() exactly.
 */
#include <gtest/gtest.h>

#include "orvy_lessons/settings.h"

namespace {

using lessons::Settings;

TEST(SettingsTest, TimingAddsTheExtraWordSpace) {
    // A dit lasts 1.2 s divided by wpm. At 20/10 a standard word of 50 dits must take 6 s; the 31
    // dits inside its characters take 1.86 s, and the other 4.14 s spread over 19 gap dits: 3 of
    // them give 0.6537 s, 7 give 1.5253 s. The extra space is counted in dits of the smaller
    // speed, hence 0.12 s.
    struct Case {
        const char* name;
        double wpm, fwpm, extra;
        double unit, char_gap, word_gap;
        bool farnsworth;
    } cases[] = {
        {"defaults", 12, 12, 1, 0.1, 0.3, 0.8, false},
        {"farnsworth", 20, 10, 1, 0.06, 0.6536842105263158, 1.5252631578947368 + 0.12, true},
        {"fwpm above wpm: the smaller speed", 10, 20, 1, 0.12, 0.36, 0.84 + 0.12, false},
        {"no extra space", 20, 20, 0, 0.06, 0.18, 0.42, false},
        {"half a dit", 12, 12, 0.5, 0.1, 0.3, 0.75, false},
    };
    for (const auto& c : cases) {
        Settings s;
        s.wpm = c.wpm;
        s.fwpm = c.fwpm;
        s.xtra_word_space_dits = c.extra;
        const morse::Timing t = s.timing();
        EXPECT_NEAR(t.unit, c.unit, 1e-12) << c.name;
        EXPECT_NEAR(t.char_gap, c.char_gap, 1e-12) << c.name;
        EXPECT_NEAR(t.word_gap, c.word_gap, 1e-12) << c.name;
        EXPECT_EQ(t.farnsworth, c.farnsworth) << c.name;
        EXPECT_EQ(s.word_gap(), t.word_gap) << c.name;
    }
}

TEST(SettingsTest, TimingFailures) {
    Settings zero;
    zero.wpm = 0;
    // The inner catch checks the message and rethrows, so that EXPECT_THROW can check the type as
    // well.
    EXPECT_THROW(
        {
            try {
                zero.timing();
            } catch (const base::ValueError& e) {
                EXPECT_STREQ(e.what(), "char_wpm must be positive");
                throw;
            }
        },
        base::ValueError);
    Settings no_fwpm;
    no_fwpm.fwpm = 0;
    EXPECT_THROW(no_fwpm.timing(), base::ValueError);
    Settings negative;  // not validated: a negative effective speed gives negative gaps
    negative.fwpm = -5;
    EXPECT_LT(negative.timing().word_gap, 0);
}

TEST(SettingsTest, NamedOverridesInOrder) {
    // Values apply from left to right, so the second wpm wins. A whole number is accepted for
    // fwpm, which is a double.
    const Settings s({{"wpm", 20.0},
                      {"fwpm", 15LL},
                      {"randomize", false},
                      {"sticky_sets", "QRL"},
                      {"override_min", 2LL},
                      {"wpm", 25.0}});
    EXPECT_EQ(s.wpm, 25);
    EXPECT_EQ(s.fwpm, 15);
    EXPECT_FALSE(s.randomize);
    EXPECT_EQ(s.sticky_sets, "QRL");
    EXPECT_EQ(s.override_min, 2);
    EXPECT_EQ(s.dit_frequency, 500);  // untouched defaults
    EXPECT_EQ(s.pre_space, 2);
    EXPECT_EQ(s.override_mins, 2);

    try {
        Settings bad({{"wpm", 20.0}, {"speed", 20.0}});
        ADD_FAILURE();
    } catch (const lessons::UnknownSetting& e) {
        EXPECT_STREQ(e.what(), "unknown setting 'speed'");
    }
    // Other types are not converted: text is refused for a number, and the integer 1 for a bool.
    EXPECT_THROW(Settings({{"wpm", std::string("fast")}}), base::ValueError);
    EXPECT_THROW(Settings({{"randomize", 1LL}}), base::ValueError);
}

TEST(EstimatesTest, WordAndTextSeconds) {
    const Settings defaults;
    // "E E" is 1 + 8 + 1 = 10 dits of 0.1 s. A word that keys nothing still has its gap counted,
    // so "# #" lasts 0.8 s, but an unknown prosign inside a word adds no gap of its own.
    struct Case {
        std::string text;
        double seconds;
    } texts[] = {
        {"", 0},          {" \t\n", 0},    {"E", 0.1},    {"E E", 1.0},
        {"e  \n e", 1.0}, {"PARIS", 4.3},  {"<BT>", 1.3}, {"#", 0},
        {"# #", 0.8},     {"E<XY>E", 0.5}, {"<bt", 1.5},  // "<" without ">" keys nothing; B and T
                                                          // do
    };
    for (const auto& c : texts)
        EXPECT_NEAR(lessons::text_seconds(c.text, defaults), c.seconds, 1e-9) << c.text;

    const morse::Timing t = defaults.timing();
    EXPECT_NEAR(lessons::word_seconds("<BT>", t), 1.3, 1e-12);
    // Both names give the same run of dits and dahs, since a prosign is sent without gaps between
    // its letters.
    EXPECT_NEAR(lessons::word_seconds("<sk>", t), lessons::word_seconds("<VA>", t), 1e-12);
    EXPECT_EQ(lessons::word_seconds("#", t), 0);
    EXPECT_EQ(lessons::word_seconds("", t), 0);
    EXPECT_NEAR(lessons::word_seconds("ab", t), lessons::word_seconds("AB", t), 1e-12);
}

TEST(SendableTest, KeepsWhatCanBeKeyed) {
    using V = std::vector<std::string>;
    // A bracketed name is taken as one piece before blanks split the text, so "<x y>" is dropped
    // whole. Blanks are trimmed and merged, also where a dropped "<" leaves two side by side.
    struct Case {
        std::string in, clean;
        V dropped;
    } cases[] = {
        {"cq de <bt> k#", "CQ DE <BT> K", {"#"}},
        {"a<xy>b", "AB", {"<XY>"}},
        {"a < b", "A B", {"<"}},
        {"ab\\cd", "ABCD", {"\\"}},
        {"\u00DF", "SS", {}},
        {" \t\n ", "", {}},
        {"  a\n\nb  ", "A B", {}},
        {"a>b#c#", "ABC", {">", "#", "#"}},
        {"caf\u00E9 <sk>", "CAF <SK>", {"\u00C9"}},
        {"<x y>", "", {"<X Y>"}},
    };
    for (const auto& c : cases) {
        const auto [clean, dropped] = lessons::sendable(c.in);
        EXPECT_EQ(clean, c.clean) << c.in;
        EXPECT_EQ(dropped, c.dropped) << c.in;
    }
}

}  // namespace
