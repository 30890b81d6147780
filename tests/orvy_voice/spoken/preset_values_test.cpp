#include <gtest/gtest.h>

#include "orvy_voice/spoken/presets.h"

namespace {

using base::Json;
using voice::_bool;
using voice::_num;
using voice::Playback;
using voice::Preset;

TEST(PresetValuesTest, Num) {
    const struct Case {
        lessons::Value v;
        double out;
    } cases[] = {
        {Json(18), 18},         {Json(2.5), 2.5},     {Json("18"), 18},    {Json(" -1.5e1 "), -15},
        {Json("2e1"), 20},      {Json("+.5"), 0.5},   {Json("5."), 5},     {Json(true), 1},
        {Json(false), 0},       {Json("fast"), -7},   {Json(""), -7},      {Json("1,5"), -7},
        {Json("inf"), -7},      {Json("nan"), -7},    {Json("1e999"), -7}, {Json("0x10"), -7},
        {Json("."), -7},        {Json("1e"), -7},     {Json(nullptr), -7}, {std::nullopt, -7},
        {Json::array({1}), -7}, {Json::object(), -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_num(c.v, -7), c.out) << (c.v ? c.v->dump() : "missing");
    EXPECT_EQ(_num(Json("x")), 0.0);
}

TEST(PresetValuesTest, Bool) {
    const struct Case {
        lessons::Value v;
        bool out;
    } cases[] = {
        {Json(true), true},     {Json(false), false}, {Json("Yes"), true},
        {Json(" TRUE "), true}, {Json("1"), true},    {Json(1), true},
        {Json(1.0), false},     {Json("on"), false},  {Json(nullptr), false},
        {Json(2), false},       {Json(0), false},     {Json("no"), false},
        {Json("false"), false}, {Json(""), false},    {Json::array({true}), false},
        {std::nullopt, false},  {Json(1u), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_bool(c.v), c.out) << (c.v ? c.v->dump() : "missing");
}

TEST(PlaybackTest, PlaysAndDescribe) {
    Playback p;
    EXPECT_EQ(p.describe(), "speakFirst=False plays=1 spacing=0ws think=0s after=0s spelling");
    const struct Case {
        int repeats;
        long long plays;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {-1, 0}, {-3, -2}, {INT_MAX, 2147483648LL}};
    for (const auto& c : cases) {
        p.repeats = c.repeats;
        EXPECT_EQ(p.plays(), c.plays) << c.repeats;
    }
    p.repeats = 2;
    p.speak_first = true;
    p.repeat_spacing = 1.5;
    p.thinking_time = 2.5;
    p.after_thinking_time = 0.25;
    p.voice_spelling = false;
    EXPECT_EQ(p.describe(), "speakFirst=True plays=3 spacing=1.5ws think=2.5s after=0.25s words");
}

TEST(ApplyPresetTest, EachKeyAndItsFallback) {
    lessons::Settings s;
    s.wpm = 14;
    s.fwpm = 9;
    s.pre_space = 4;
    s.xtra_word_space_dits = 3;
    Playback p;
    voice::apply_preset(Preset{{"wpm", "fast"},
                               {"fwpm", nullptr},
                               {"xtraWordSpaceDits", ""},
                               {"preSpace", "x"},
                               {"voiceThinkingTime", "soon"},
                               {"numberOfRepeats", "many"}},
                        s, p);
    EXPECT_EQ(s.wpm, 14);                  // the current value
    EXPECT_EQ(s.fwpm, 9);                  // the current value
    EXPECT_EQ(s.xtra_word_space_dits, 1);  // 1, not the current value
    EXPECT_EQ(s.pre_space, 4);             // the current value
    EXPECT_EQ(p.thinking_time, 0);
    EXPECT_EQ(p.repeats, 0);

    lessons::Settings t;
    Playback q;
    voice::apply_preset(Preset{{"wpm", "18"},
                               {"fwpm", 10},
                               {"xtraWordSpaceDits", "2"},
                               {"preSpace", " 1.25 "},
                               {"ifStickySets", "yes"},
                               {"stickySets", "BK QRL"},
                               {"overrideSize", true},
                               {"overrideSizeMin", "3.9"},
                               {"overrideSizeMax", -2.7},
                               {"voiceEnabled", 1.0},
                               {"voiceSpelling", "No"},
                               {"speakFirst", " true"},
                               {"voiceThinkingTime", "1.5"},
                               {"voiceAfterThinkingTime", 2},
                               {"cardSpace", "2e0"},
                               {"speakFirstRepeats", 2},
                               {"numberOfRepeats", "1"},
                               {"speakFirstAdditionalWordspaces", "0.5"},
                               {"randomize", false}},
                        t, q);
    EXPECT_EQ(t.wpm, 18);
    EXPECT_EQ(t.fwpm, 10);
    EXPECT_EQ(t.xtra_word_space_dits, 2);
    EXPECT_EQ(t.pre_space, 1.25);
    EXPECT_TRUE(t.if_sticky_sets);
    EXPECT_EQ(t.sticky_sets, "BK QRL");
    EXPECT_TRUE(t.if_override_min_max);
    EXPECT_EQ(t.override_min, 3);  // truncated toward zero
    EXPECT_EQ(t.override_max, -2);
    EXPECT_FALSE(q.voice_enabled);  // 1.0 is not a flag
    EXPECT_FALSE(q.voice_spelling);
    EXPECT_TRUE(q.speak_first);
    EXPECT_EQ(q.thinking_time, 1.5);
    EXPECT_EQ(q.after_thinking_time, 2);
    EXPECT_EQ(q.card_space, 2);
    EXPECT_EQ(q.repeats, 1);  // "numberOfRepeats" comes last and wins
    EXPECT_EQ(q.plays(), 2);
    EXPECT_EQ(q.repeat_spacing, 0.5);
    // No preset key reaches these.
    EXPECT_TRUE(t.randomize);
    EXPECT_EQ(t.dit_frequency, 500);
    EXPECT_FALSE(t.if_override_time);
}

TEST(ApplyPresetTest, SizesAndStickySets) {
    const struct Case {
        Preset preset;
        bool override;
        long long lo, hi;
    } sizes[] = {
        {{{"overrideSize", true}}, true, 1, 1},  // both sizes 1 when missing
        {{{"overrideSize", "no"}, {"overrideSizeMin", 4}}, false, 4, 1},
        {{{"overrideSizeMin", 4}, {"overrideSizeMax", 6}},
         false,
         3,
         3},  // read only with overrideSize
        {{{"overrideSize", 1}, {"overrideSizeMin", 1e300}, {"overrideSizeMax", "-1e300"}},
         true,
         INT_MAX,
         INT_MIN},
    };
    for (const auto& c : sizes) {
        lessons::Settings s;
        Playback p;
        voice::apply_preset(c.preset, s, p);
        EXPECT_EQ(s.if_override_min_max, c.override);
        EXPECT_EQ(s.override_min, c.lo);
        EXPECT_EQ(s.override_max, c.hi);
    }

    const struct Sticky {
        Json value;
        std::string text;
    } sticky[] = {{"QRL", "QRL"}, {nullptr, ""}, {false, ""},    {0, ""},
                  {"", ""},       {12, "12"},    {true, "true"}, {Json::array(), ""}};
    for (const auto& c : sticky) {
        lessons::Settings s;
        Playback p;
        voice::apply_preset(Preset{{"stickySets", c.value}}, s, p);
        EXPECT_EQ(s.sticky_sets, c.text) << c.value.dump();
    }

    lessons::Settings untouched;
    Playback p;
    voice::apply_preset(Preset{}, untouched, p);
    EXPECT_EQ(untouched.sticky_sets, "BK");
    EXPECT_EQ(p.describe(), Playback().describe());
}

}  // namespace
