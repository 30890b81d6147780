/*
 * Checks how a keyed card becomes the text that a voice speaks. speak_text either spells the card,
 * character by character and in one of several letter modes, or gives its words, and a Wordifier
 * may replace symbols and abbreviations on the way. The later tests take up the pieces it is built
 * on: say_char for one character, replace_digit_e for the pauses around an E between digits, and
 * the tables behind the letter modes.
 */
#include <gtest/gtest.h>

#include "orvy_voice/spoken/spoken_text.h"
#include "tests/support/support.h"

namespace {

using lessons::Word;
using voice::speak_text;
using voice::Wordifier;

// Only WithTheClubsRules loads these rules; the other tests pass none or an empty list.
const auto kWordify = testing_support::fixtures() / "lessons/src/configs/wordify.json";

TEST(SpeakTextTest, ExamplesInEveryMode) {
    const Wordifier no_rules(std::vector<base::Json>{});
    const struct Case {
        std::string keyed, plain, spelled, phonetic, words;
    } cases[] = {
        {"CQ", "C Q", "sea cue", "Charlie Quebec", "CQ"},
        {"<BT>", "B T", "bee tee", "Bravo Tango", "<BT>"},
        {"5E3", "5,e,3", "five ee three", "five Echo three", "5E3"},
        {"ab", "a b", "ay bee", "Alfa Bravo", "ab"},
        {"F7", "F 7", "F seven", "Foxtrot seven", "F7"},
        {"W0", "W 0", "double you zero", "Whiskey zero", "W0"},
    };
    // No rules and an empty list of rules must give the same speech. The cast is needed because a
    // braced list must have one element type, and a bare nullptr has a type of its own.
    for (const Wordifier* rules : {static_cast<const Wordifier*>(nullptr), &no_rules}) {
        for (const auto& c : cases) {
            const Word card(c.keyed);
            EXPECT_EQ(speak_text(card, rules), c.plain) << c.keyed;
            EXPECT_EQ(speak_text(card, rules, true, "plain"), c.plain) << c.keyed;
            EXPECT_EQ(speak_text(card, rules, true, "spelled"), c.spelled) << c.keyed;
            EXPECT_EQ(speak_text(card, rules, true, "phonetic"), c.phonetic) << c.keyed;
            // An unknown mode falls back to plain and is not an error.
            EXPECT_EQ(speak_text(card, rules, true, "klingon"), c.plain) << c.keyed;
            EXPECT_EQ(speak_text(card, rules, false), c.words) << c.keyed;
            // The letter mode has no effect when words are spoken instead of spelled.
            EXPECT_EQ(speak_text(card, rules, false, "phonetic"), c.words) << c.keyed;
        }
    }
}

// Inside braces the part before the bar is spelled and the part after it is spoken, so "{CQ|c q}
// DX" gives "C Q D X" or "c q DX". Either side may be empty, and without a bar one text serves
// both.
TEST(SpeakTextTest, OverridesAndItems) {
    const struct Case {
        std::string card, spelling_plain, words;
    } cases[] = {
        {"{CQ|c q} DX", "C Q D X", "c q DX"},
        {"{|coastal content}", "", "coastal content"},
        {"{TEST|}", "T E S T", ""},
        {"{73|best wishes}", "7 3", "best wishes"},
        {"{<SK>|silent key}", "< S K >", "silent key"},  // an override is spelled as keyed
        {"{5E3|x}", "5 E 3", "x"},                       // ... without the digit-e rule
        {"{5E 3}", "5 E  3", "5E 3"},                    // a space inside braces leaves two spaces
        {"{| a } B", "B", "a B"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const Word card(c.card);
        EXPECT_EQ(speak_text(card, nullptr, true), c.spelling_plain) << c.card;
        EXPECT_EQ(speak_text(card, nullptr, false), c.words) << c.card;
    }
    EXPECT_EQ(speak_text(Word(), nullptr), "");
    EXPECT_EQ(speak_text(Word("c"), nullptr, true, "spelled"), "sea");
    EXPECT_EQ(speak_text(Word("c"), nullptr, true, "plain"), "c");
    // The angle brackets have no entry in the letter table and pass through unchanged.
    EXPECT_EQ(speak_text(Word("{<SK>|silent key}"), nullptr, true, "phonetic"), "< Sierra Kilo >");
}

// Spelling and words use different rules, so "CQ?" keeps its letters in one and becomes "seek you"
// in the other, while "?" is replaced in both.
TEST(SpeakTextTest, WithTheClubsRules) {
    const Wordifier rules(kWordify);
    const struct Case {
        std::string card, plain, spelled, words;
    } cases[] = {
        {"CQ?", "C Q question mark", "sea cue question mark", "seek you question mark"},
        {"K7/P", "K 7 stroke P", "kay seven stroke pee", "K7 stroke P"},
        {"A=B", "A = B", "ay = bee", "A equals B"},  // "=" is not a spelling rule
        {"SRI OM", "S R I O M", "es ar eye oh em", "sorry old man old man"},  // two items
        {"{UR|yours} 5NN", "U R 5 N N", "you ar five en en", "yours five nine nine"},
    };
    for (const auto& c : cases) {
        const Word card(c.card);
        EXPECT_EQ(speak_text(card, &rules, true), c.plain) << c.card;
        EXPECT_EQ(speak_text(card, &rules, true, "spelled"), c.spelled) << c.card;
        EXPECT_EQ(speak_text(card, &rules, false), c.words) << c.card;
    }
    EXPECT_EQ(voice::say_char(U'?', &rules), "question mark");
    EXPECT_EQ(voice::say_char(U'?', nullptr), "?");
    EXPECT_EQ(voice::say_char(U'q', &rules, "phonetic"), "Quebec");
    EXPECT_EQ(voice::say_char(U'\u00DF', &rules, "spelled"),
              "\u00DF");  // upper-cases to two letters
    EXPECT_EQ(voice::say_char(U'\t', &rules), "");
}

// Matches do not share a digit: in "1 e 2 e 3" the 2 is used up by the first match, so the second
// e keeps its spaces. With " e 4" added, a new match can start at 3. Exactly one space is needed
// on each side.
TEST(SpeakTextTest, DigitE) {
    const struct Case {
        std::string in, out;
    } cases[] = {
        {"5 E 3", "5,e,3"},
        {"1 e 2 e 3", "1,e,2 e 3"},
        {"1 e 2 e 3 e 4", "1,e,2 e 3,e,4"},
        {"5 E  3", "5 E  3"},
        {"a e 3", "a e 3"},
        {"5 x 3", "5 x 3"},
        {"\u0665 e \u0663", "\u0665,e,\u0663"},  // decimal digits of any script
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voice::replace_digit_e(c.in), c.out) << c.in;
}

TEST(SpeakTextTest, LetterTables) {
    ASSERT_EQ(voice::SPELLED.size(), 36u);
    ASSERT_EQ(voice::PHONETIC.size(), 36u);
    // With the equal sizes checked above, finding each key in the other table proves that both
    // hold the same characters.
    for (const auto& [key, word] : voice::SPELLED)
        EXPECT_EQ(voice::PHONETIC.count(key), 1u);
    EXPECT_EQ(voice::SPELLED.at(U'F'), "F");
    EXPECT_EQ(voice::PHONETIC.at(U'L'), "Leemuh");
    // Plain mode has no table, so code that looks up a mode must expect a null pointer here.
    EXPECT_EQ(voice::LETTER_MODES.at("plain"), nullptr);
    EXPECT_EQ(voice::LETTER_MODES.at("spelled"), &voice::SPELLED);
    EXPECT_EQ(voice::LETTER_MODES.at("phonetic"), &voice::PHONETIC);
}

}  // namespace
