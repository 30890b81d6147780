/*
 * Pins down how lesson text becomes cards and how cards are reordered. Text is cleaned, cut at
 * delimiters outside braces, and each piece is parsed into an Item; a Word joins its items into
 * keyed, spoken and source forms. Cards sharing a group id are then gathered into units, which are
 * shuffled whole and flattened back into one list. The shuffle tests replay the draws from a
 * second generator with the same seed, so the number and order of draws are fixed here too.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "orvy_lessons/cards.h"

namespace {

using lessons::Item;
using lessons::Word;

std::string debug(const auto& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::vector<std::string> keyed_of(const std::vector<Word>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards)
        out.push_back(c.keyed());
    return out;
}

// Three outcomes are told apart: a character may vanish (apostrophes), turn into other text (the
// percent sign gives "pct") or become one space. In "dropped symbols" the five signs and the
// opening quote give six spaces before the q, and the closing quote one after it.
TEST(DoReplacementsTest, CleansToTheNotationsCharacters) {
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"quotes and percent", "Don\u2019t stop 100%", "Dont stop 100pct"},
        {"slashed zero", "5\u00D8 WPM", "50 WPM"},
        {"left quote and apostrophe", "\u2018it's\u2019", "its"},
        {"tab and semicolon", "A\tB;C", "A B C"},
        {"backslash and prosign brackets survive", "a\\b <BT> {x|y|1}", "a\\b <BT> {x|y|1}"},
        {"kept punctuation", ".,:?-/()\"=&+!@_", ".,:?-/()\"=&+!@_"},
        {"dropped symbols", "$*#[]\u201Cq\u201D", "      q "},
        {"line ends kept", "A\r\nB", "A\r\nB"},
        {"letters and digits of any script", "Grüße ПРИВЕТ \u0663", "Grüße ПРИВЕТ \u0663"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lessons::do_replacements(c.in), c.out) << c.name;
}

// Each delimiter at depth zero ends a piece, so n of them give n + 1 pieces: empty text still
// yields one empty piece and a single space yields two. Callers have to skip the empty ones
// themselves.
TEST(SplitOutsideBracesTest, CutsOnlyAtDepthZero) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        char32_t delim;
        V pieces;
    } cases[] = {
        {"a b", U' ', {"a", "b"}},
        {"{a b} c", U' ', {"{a b}", "c"}},
        {"a  b", U' ', {"a", "", "b"}},
        {"", U' ', {""}},
        {" ", U' ', {"", ""}},
        {"}A B", U' ', {"}A", "B"}},   // an unmatched closing brace has no lasting effect
        {"{A B C", U' ', {"{A B C"}},  // an unmatched opening brace keeps the rest
        {"x\n{y\nz}\nw", U'\n', {"x", "{y\nz}", "w"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lessons::_split_outside_braces(c.text, c.delim), c.pieces) << c.text;
}

// The first field is trimmed but the second keeps its spaces, and a third field that is no whole
// number is ignored rather than refused. A piece without its closing brace is taken literally,
// brace included.
TEST(ParseItemTest, FieldsAndSourceForms) {
    using std::nullopt;
    struct Case {
        std::string piece;
        Item item;
        std::string source;
    } cases[] = {
        {"CQ", Item("CQ"), "CQ"},
        {"  CQ \n", Item("CQ"), "CQ"},
        {"{CQ}", Item("CQ"), "CQ"},
        {"{TEST|}", Item("TEST", ""), "{TEST|}"},
        {"{|good copy}", Item("", "good copy"), "{|good copy}"},
        {"{QRL||2}", Item("QRL", "", 2), "{QRL||2}"},
        {"{A|b|x}", Item("A", "b"), "{A|b}"},
        {"{ A | b }", Item("A", " b "), "{A| b }"},
        {"{A||-3}", Item("A", "", -3), "{A||-3}"},
        {"{A|b| 7 |extra}", Item("A", "b", 7), "{A|b|7}"},
        {"{A|b|-}", Item("A", "b"), "{A|b}"},
        {"{A|b|1.5}", Item("A", "b"), "{A|b}"},
        {"{A|b|99999999999999999999}", Item("A", "b"), "{A|b}"},  // too wide for a group
        {"{AB", Item("{AB"), "{AB"},
        {"{}", Item(""), ""},
        {"{A\nB|c}", Item("A\nB", "c"), "{A\nB|c}"},
    };
    for (const auto& c : cases) {
        const Item item = lessons::parse_item(c.piece);
        EXPECT_EQ(item, c.item) << c.piece;
        // The source is a normal form, not the input: "{A|b| 7 |extra}" comes back as "{A|b|7}",
        // and the needless braces of "{CQ}" are dropped.
        EXPECT_EQ(item.source(), c.source) << c.piece;
    }
    // A missing spoken field and an empty one are written alike once a group follows, so parsing
    // "{A||4}" gives an empty spoken text, not a missing one.
    EXPECT_EQ(Item("A", nullopt, 4).source(), "{A||4}");
}

// An item without a spoken field is spoken as keyed, while an empty spoken field adds nothing, not
// even a space. The group is that of the first item having one: "{A||1} {B||2}" is in group 1.
// Group 0 is a real group, distinct from none.
TEST(WordTest, DerivedValues) {
    struct Case {
        std::string raw;
        std::string keyed, spoken, source;
        std::optional<long long> group;
    } cases[] = {
        {"CQ CQ {DE|d e}", "CQ CQ DE", "CQ CQ d e", "CQ CQ {DE|d e}", std::nullopt},
        {"{TEST|}", "TEST", "", "{TEST|}", std::nullopt},
        {"{|good copy}", "", "good copy", "{|good copy}", std::nullopt},
        {"{A||1} {B||2}", "A B", "", "{A||1} {B||2}", 1},
        {"X {Y|y|0}", "X Y", "X y", "X {Y|y|0}", 0},
        {"  ", "", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const Word w(c.raw);
        EXPECT_EQ(w.keyed(), c.keyed) << c.raw;
        EXPECT_EQ(w.spoken(), c.spoken) << c.raw;
        EXPECT_EQ(w.source(), c.source) << c.raw;
        EXPECT_EQ(w.group_id(), c.group) << c.raw;
    }
    EXPECT_TRUE(Word("   ").items.empty());
    // The empty piece between two adjacent spaces makes no item.
    EXPECT_EQ(Word("a  b").items.size(), 2u);
}

TEST(WordTest, DebugForms) {
    EXPECT_EQ(debug(Item("A")), "Item('A')");
    EXPECT_EQ(debug(Item("A", "b", 2)), "Item('A', 'b', g=2)");
    EXPECT_EQ(debug(Item("A", std::nullopt, 2)), "Item('A', g=2)");
    EXPECT_EQ(debug(Word("{A|b|2} C")), "Word('{A|b|2} C')");
}

TEST(GetWordsTest, CardsOfALesson) {
    using V = std::vector<std::string>;
    // The tab separates cards only because cleaning turns it into a space first. A line break is
    // not a separator in this mode, so the next check keeps it inside the card.
    EXPECT_EQ(keyed_of(lessons::get_words("CQ  DE\tK")), (V{"CQ", "DE", "K"}));
    EXPECT_EQ(keyed_of(lessons::get_words("CQ\nDE")), (V{"CQ\nDE"}));
    EXPECT_EQ(keyed_of(lessons::get_words("CQ\nDE", true)), (V{"CQ", "DE"}));
    // The semicolon becomes a second space beside the existing one, which must not produce an
    // empty card.
    EXPECT_EQ(keyed_of(lessons::get_words("Don't; 5\u00D8%")), (V{"Dont", "50pct"}));
    EXPECT_TRUE(lessons::get_words(" \n\t ").empty());

    const auto chunked = lessons::get_words("CQ CQ {DE|d e}\n\n  \nK {R|roger|5}\n", true);
    ASSERT_EQ(chunked.size(), 2u);
    EXPECT_EQ(chunked[0].items.size(), 3u);
    EXPECT_EQ(chunked[0].keyed(), "CQ CQ DE");
    EXPECT_EQ(chunked[0].spoken(), "CQ CQ d e");
    EXPECT_EQ(chunked[1].group_id(), 5);

    // Braces keep spaces and line breaks inside one piece.
    const auto braced = lessons::get_words("{CQ CQ|see queue}\n{A\nB}", true);
    ASSERT_EQ(braced.size(), 2u);
    EXPECT_EQ(braced[0].keyed(), "CQ CQ");
    EXPECT_EQ(braced[1].keyed(), "A\nB");
}

// Group 1 is scattered over positions 0, 2 and 5; all three gather at position 0, and the other
// cards keep their relative order. A negative id groups like any other.
TEST(UnitsTest, GroupsStayTogetherWhereTheirFirstCardWas) {
    const std::vector<Word> cards = {Word("{X||1}"), Word("Y"),       Word("{Z||1}"),
                                     Word("W"),      Word("{V||-2}"), Word("{U||1}")};
    const auto units = lessons::build_units(cards);
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0], (lessons::Unit{cards[0], cards[2], cards[5]}));
    EXPECT_EQ(units[1], (lessons::Unit{cards[1]}));
    EXPECT_EQ(units[2], (lessons::Unit{cards[3]}));
    EXPECT_EQ(units[3], (lessons::Unit{cards[4]}));
    EXPECT_EQ(lessons::flatten(units),
              (std::vector<Word>{cards[0], cards[2], cards[5], cards[1], cards[3], cards[4]}));
}

TEST(UnitsTest, ShuffleIsFisherYatesFromTheLastUnitDown) {
    std::vector<lessons::Unit> units;
    for (const char* t : {"A", "B", "C", "D"})
        units.push_back({Word(t)});
    for (uint64_t seed : {1u, 2u, 3u, 42u}) {
        base::Rng rng = base::make_rng(seed), replay = base::make_rng(seed);
        const auto shuffled = lessons::shuffle_units(units, rng);

        auto expected = units;
        // Four units need draws below 4, 3 and 2, in that order. Counting upwards or drawing once
        // more would change what a given seed produces.
        for (uint64_t i : {3u, 2u, 1u})
            std::swap(expected[i], expected[base::below(replay, i + 1)]);
        EXPECT_EQ(shuffled, expected) << seed;
        // Equal generator states show that the shuffle consumed exactly as many draws as the
        // replay, which matters to code that goes on using the generator.
        EXPECT_EQ(rng, replay) << "three draws, no more";
    }
    // Zero or one unit takes no draw.
    base::Rng rng = base::make_rng(9), untouched = base::make_rng(9);
    EXPECT_TRUE(lessons::shuffle_units({}, rng).empty());
    EXPECT_EQ(lessons::shuffle_units({{Word("A")}}, rng).size(), 1u);
    EXPECT_EQ(rng, untouched);
}

// Every third card is grouped by its number modulo 4, so group 0 holds cards 0, 12 and 24, with
// ungrouped cards and other groups between them in the lesson.
TEST(UnitsTest, ShuffleMovesWholeUnits) {
    std::vector<Word> cards;
    for (int i = 0; i < 30; ++i)
        cards.emplace_back(i % 3 == 0
                               ? "{G" + std::to_string(i) + "||" + std::to_string(i % 4) + "}"
                               : "C" + std::to_string(i));
    base::Rng rng = base::make_rng(5);
    const auto flat = lessons::flatten(lessons::shuffle_units(lessons::build_units(cards), rng));
    ASSERT_EQ(flat.size(), cards.size());
    // Cards of one group stay adjacent and in lesson order.
    for (long long g = 0; g < 4; ++g) {
        std::vector<size_t> at;
        for (size_t i = 0; i < flat.size(); ++i)
            if (flat[i].group_id() == g) at.push_back(i);
        for (size_t k = 1; k < at.size(); ++k) {
            EXPECT_EQ(at[k], at[k - 1] + 1);
            // Numbers are compared without their leading letter, because as text "G15" would sort
            // before "G3".
            EXPECT_LT(std::stoi(flat[at[k - 1]].keyed().substr(1)),
                      std::stoi(flat[at[k]].keyed().substr(1)));
        }
    }
    EXPECT_NE(flat, cards);
}

}  // namespace
