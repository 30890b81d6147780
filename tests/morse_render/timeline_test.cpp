/*
 * Checks the two steps from text to keying: parse_text turns a string into tokens, and
 * build_timeline turns those tokens into on/off segments with durations. Parsing is tested alone,
 * both results and error texts; the timeline tests then feed parse_text's output into
 * build_timeline.
 */
#include <gtest/gtest.h>

#include "morse_render/morse.h"

namespace {

using morse::parse_text;
using morse::Token;

// An empty token marks a space between words. A run of blanks gives one, while blanks at either
// end of the text give none.
const Token gap{};
Token ch(const char* pattern) {
    return Token{pattern};
}

TEST(ParseTextTest, TokensForTexts) {
    struct Case {
        std::string text;
        std::vector<Token> tokens;
    } cases[] = {
        {"", {}},
        {" \t\u3000 ", {}},
        {"a  \t b", {ch(".-"), gap, ch("-...")}},
        {"ab", {ch(".-"), ch("-...")}},
        {"AB", {ch(".-"), ch("-...")}},
        {"K<bt>K", {ch("-.-"), ch("-...-"), ch("-.-")}},
        {"<SK> <VA>", {ch("...-.-"), gap, ch("...-.-")}},
        {"  e  ", {ch(".")}},
        {"@", {ch(".--.-.")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(c.text), c.tokens) << c.text;
}

// Positions count from zero, so the bracket in "A <bt" is at 2. The first fault from the left is
// reported: é comes before the unclosed bracket.
TEST(ParseTextTest, FailuresNameThePlace) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"A <bt", "unclosed prosign at position 2"},
        {"<XY>", "unknown prosign <XY>"},
        {"<b t>", "unknown prosign <B T>"},
        {"<>", "unknown prosign <>"},
        {"A#", "no morse for '#'"},
        {"A>", "no morse for '>'"},
        {"\\", "no morse for '\\\\'"},
        {"ß", "no morse for 'ß'"},  // upper-cases to two characters
        {"é", "no morse for 'é'"},
        {"\x01", "no morse for '\\x01'"},
        {"  \u00e9<", "no morse for 'é'"},
    };
    for (const auto& c : cases) {
        try {
            parse_text(c.text);
            ADD_FAILURE() << c.text;
        } catch (const morse::UnknownCharacter& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// A character or word gap takes the place of the intra-element gap, and no silence follows the
// last element.
TEST(BuildTimelineTest, SegmentsAndGaps) {
    const morse::Timing t(20);
    using S = morse::Segment;
    EXPECT_EQ(build_timeline(parse_text("A"), t),
              (std::vector<S>{{true, t.dit}, {false, t.intra}, {true, t.dah}}));
    EXPECT_EQ(build_timeline(parse_text("EE"), t),
              (std::vector<S>{{true, t.dit}, {false, t.char_gap}, {true, t.dit}}));
    EXPECT_EQ(build_timeline(parse_text("E E"), t),
              (std::vector<S>{{true, t.dit}, {false, t.word_gap}, {true, t.dit}}));
    EXPECT_TRUE(build_timeline({}, t).empty());
}

}  // namespace
