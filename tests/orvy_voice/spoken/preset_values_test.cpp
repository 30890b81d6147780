/*
 * Pins down how loosely typed preset values become settings. _num and _bool turn one JSON value,
 * or a missing one, into a number or a flag, and apply_preset uses such readings to fill a
 * Settings and a Playback that the caller passes in. Three outcomes are kept apart: a readable
 * value is stored, an unreadable one takes a fallback that depends on the key, and a number
 * outside its range raises an error. Playback's own arithmetic and its one-line description are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <limits>

#include "orvy_voice/spoken/presets.h"
#include "tests/support/support.h"

namespace {

using base::Json;
using testing_support::error_of;
using voice::_bool;
using voice::_num;
using voice::Playback;
using voice::Preset;

// The fallback -7 is the parsed value of no case here, so seeing it proves that the input was
// refused. Text may have blanks around it, a sign and an exponent: " -1.5e1 " is -1.5 times 10,
// which gives -15. Hexadecimal, a decimal comma, "inf", "nan" and text too large for a double,
// such as "1e999", all count as no number.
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
    // The value is optional, so it may be dumped for the failure message only when it is present.
    for (const auto& c : cases)
        EXPECT_EQ(_num(c.v, -7), c.out) << (c.v ? c.v->dump() : "missing");
    // Without a second argument the fallback is zero.
    EXPECT_EQ(_num(Json("x")), 0.0);
}

// A flag is true only for true itself, an integer 1 of either signedness, or the texts "yes",
// "true" and "1" in any letter case with blanks around them allowed. The floating-point 1.0 is
// false although it equals 1, so the JSON type matters as well as the value.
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

// The number of plays is repeats plus one, with no lower limit: -3 gives -2. The sum must be made
// in a type wider than int, since INT_MAX plus one is 2147483648, which an int cannot hold.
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
    // Whole numbers are printed without a decimal part and fractions as they are, and the last
    // word follows voice_spelling.
    EXPECT_EQ(p.describe(), "speakFirst=True plays=3 spacing=1.5ws think=2.5s after=0.25s words");
}

TEST(ApplyPresetTest, EachKeyAndItsFallback) {
    // These starting values differ from the fallbacks under test, so a kept value can be told from
    // a replaced one. With 3 extra dits set here, the result 1 below can only come from the key's
    // own fallback.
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
    // The same kinds of value appear here as numbers, as text and with stray blanks, because
    // hand-written presets may mix them and each form must reach its field.
    voice::apply_preset(Preset{{"wpm", "18"},
                               {"fwpm", 10},
                               {"xtraWordSpaceDits", "2"},
                               {"preSpace", " 1.25 "},
                               {"ifStickySets", "yes"},
                               {"stickySets", "BK QRL"},
                               {"overrideSize", true},
                               {"overrideSizeMin", "3.9"},
                               {"overrideSizeMax", 5.7},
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
    EXPECT_EQ(t.override_max, 5);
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

// The size keys are read whenever overrideSize is present, even when it says no: in the second
// case the minimum becomes 4 and the missing maximum 1, though the override stays off. Without
// that key both sizes are ignored and keep their default of 3.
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
        {{{"overrideSize", 1}, {"overrideSizeMin", 0}, {"overrideSizeMax", "100"}}, true, 0, 100},
    };
    for (const auto& c : sizes) {
        lessons::Settings s;
        Playback p;
        voice::apply_preset(c.preset, s, p);
        EXPECT_EQ(s.if_override_min_max, c.override);
        EXPECT_EQ(s.override_min, c.lo);
        EXPECT_EQ(s.override_max, c.hi);
    }

    // Null, false, zero, empty text and an empty array all clear the field, while 12 and true are
    // stored as their text.
    const struct Sticky {
        Json value;
        std::string text;
    } sticky[] = {{"QRL", "QRL"}, {nullptr, ""}, {false, ""},    {0, ""},
                  {"", ""},       {12, "12"},    {true, "true"}, {Json::array(), ""}};
    // New Settings start with "BK", as the check on the untouched object below shows, so an empty
    // result proves that the key was applied and not skipped.
    for (const auto& c : sticky) {
        lessons::Settings s;
        Playback p;
        voice::apply_preset(Preset{{"stickySets", c.value}}, s, p);
        EXPECT_EQ(s.sticky_sets, c.text) << c.value.dump();
    }

    // A missing stickySets key keeps "BK", unlike a null value, which clears it.
    lessons::Settings untouched;
    Playback p;
    voice::apply_preset(Preset{}, untouched, p);
    EXPECT_EQ(untouched.sticky_sets, "BK");
    EXPECT_EQ(p.describe(), Playback().describe());
}

// Every number a preset sets is refused outside its range, naming the preset
// file and the key; a text that names no number still takes its fallback.
TEST(ApplyPresetTest, NumbersOutOfRange) {
    // The part before ", key " is the label given to apply_preset as its last argument; the key
    // and the reason follow it.
    const std::string at = "ValueError: preset file P.json, key ";
    // The limits themselves are allowed: 600 seconds and 100 repeats pass, while 600.5 is refused.
    // Infinity as a JSON number is an error, but the text "inf" names no number and takes the
    // fallback. An empty message marks a case that must succeed.
    const struct Case {
        const char* key;
        Json value;
        std::string message;
    } cases[] = {
        {"wpm", "1e-300", at + "'wpm': 1e-300 is out of range (1 to 100 wpm)"},
        {"wpm", 0, at + "'wpm': 0 is out of range (1 to 100 wpm)"},
        {"fwpm", std::numeric_limits<double>::infinity(),
         at + "'fwpm': inf is not a finite number"},
        {"fwpm", "101", at + "'fwpm': 101 is out of range (1 to 100 wpm)"},
        {"xtraWordSpaceDits", 1e6,
         at + "'xtraWordSpaceDits': 1000000 is out of range (0 to 500 dits)"},
        {"xtraWordSpaceDits", -8, at + "'xtraWordSpaceDits': -8 is out of range (0 to 500 dits)"},
        {"preSpace", "1e9", at + "'preSpace': 1000000000 is out of range (0 to 600 s)"},
        {"voiceThinkingTime", 1e7,
         at + "'voiceThinkingTime': 10000000 is out of range (0 to 600 s)"},
        {"voiceAfterThinkingTime", -1,
         at + "'voiceAfterThinkingTime': -1 is out of range (0 to 600 s)"},
        {"cardSpace", "600.5", at + "'cardSpace': 600.5 is out of range (0 to 600 s)"},
        {"numberOfRepeats", 2'000'000,
         at + "'numberOfRepeats': 2000000 is out of range (0 to 100)"},
        {"speakFirstRepeats", "-1", at + "'speakFirstRepeats': -1 is out of range (0 to 100)"},
        {"speakFirstAdditionalWordspaces", 1e5,
         at + "'speakFirstAdditionalWordspaces': 100000 is out of range (0 to 71 word spaces)"},
        {"overrideSizeMax", 2147483648.0,
         at + "'overrideSizeMax': 2147483648 is out of range (0 to 100 characters)"},
        {"wpm", "inf", ""},  // names no number: the fallback
        {"cardSpace", 600, ""},
        {"numberOfRepeats", 100, ""},
    };
    for (const auto& c : cases) {
        Preset preset{{c.key, c.value}};
        // Without this flag the size key would not be read at all, and its out-of-range value
        // would raise no error.
        if (std::string(c.key).starts_with("overrideSize")) preset["overrideSize"] = true;
        lessons::Settings s;
        Playback p;
        const std::string error =
            error_of([&] { voice::apply_preset(preset, s, p, "preset file P.json"); });
        // error_of returns "no error" when nothing was thrown, so the empty message of a passing
        // case is replaced by that text.
        EXPECT_EQ(error, c.message.empty() ? "no error" : c.message) << c.key;
    }
}

}  // namespace
