/*
 * Checks how practice text is generated: how letters become tokens, how groups are drawn from
 * them, and when the text is long enough to stop. Several random cases keep a second generator
 * with the same seed and repeat the expected draws on it; comparing the two at the end proves both
 * the order and the number of draws. The worked times rest on the default settings, where a dit
 * lasts 0.1 s, a character gap 0.3 s and a word gap 0.8 s. Failures are compared as text through
 * error_of, which joins the error's type and message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "orvy_lessons/practice.h"
#include "tests/support/support.h"

namespace {

using testing_support::error_of;

using base::Json;
using lessons::Settings;
using V = std::vector<std::string>;

// Splits at runs of whitespace, so empty groups vanish; a test about empty groups has to compare
// the raw text.
V groups_of(const std::string& text) {
    V groups;
    std::istringstream in(text);
    for (std::string g; in >> g;)
        groups.push_back(g);
    return groups;
}

Json generator_lesson(const std::string& letters, long long lo, long long hi, double seconds) {
    return Json{{"letters", letters},
                {"minWordSize", lo},
                {"maxWordSize", hi},
                {"practiceSeconds", seconds}};
}

// A sticky set replaces its letters only where they stand side by side: in "ABQRLK" with "qrl bk",
// QRL becomes one token while B and K stay apart. Sets are separated by blanks and matched without
// regard to case.
TEST(TokenizeTest, StickySetsProsignsAndCharacters) {
    struct Case {
        std::string letters;
        std::optional<std::string> sticky;
        V tokens;
    } cases[] = {
        {"abc", std::nullopt, {"A", "B", "C"}},
        {"a<ar>b", std::nullopt, {"A", "<AR>", "B"}},
        {"a<xy>", std::nullopt, {"A", "<XY>"}},  // names are not checked
        {"a<xy", std::nullopt, {"A", "<", "X", "Y"}},
        {"a>b", std::nullopt, {"A", ">", "B"}},
        {"a b", std::nullopt, {"A", " ", "B"}},
        {"AAB", std::nullopt, {"A", "A", "B"}},
        {"ABKC", "bk", {"A", "BK", "C"}},
        {"BKB", "B BK", {"BK", "B"}},  // longest first
        {"ABQRLK", "  qrl  bk ", {"A", "B", "QRL", "K"}},
        {"ABK", "", {"A", "B", "K"}},
        {"stra\u00DFe", std::nullopt, {"S", "T", "R", "A", "S", "S", "E"}},
        {"", std::nullopt, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lessons::tokenize(c.letters, c.sticky), c.tokens) << c.letters;
}

// Sticky sets are unknown here, so "BK" counts 2. An unclosed "<" is treated differently from
// tokenize: "<BT" has width 1 as a whole, where tokenize would give three tokens. A stray ">" adds
// nothing.
TEST(TokenWidthTest, ProsignsCountAsOne) {
    struct Case {
        std::string text;
        int width;
    } cases[] = {{"AB<BT>C", 4}, {"<BT", 1}, {"A>B", 2}, {"", 0}, {"<A><B>", 2}, {"BK", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(lessons::token_width(c.text), c.width) << c.text;
}

// With equal smallest and largest sizes the size costs no draw: replay makes just the three letter
// draws, yet ends in the same state as rng.
TEST(GenerateTest, OneGroupOfFixedSizeTakesOneDrawPerToken) {
    base::Rng rng = base::make_rng(11), replay = base::make_rng(11);
    const std::string text =
        lessons::generate(generator_lesson("AB", 3, 3, 0), Settings{}, false, rng);
    ASSERT_EQ(text.size(), 3u);
    for (char c : text)
        EXPECT_EQ(c, "AB"[base::below(replay, 2)]);
    EXPECT_EQ(rng, replay);
}

// Any change to this order, or one extra draw, changes the text that a seed gives, even if the
// groups look just as random.
TEST(GenerateTest, DrawOrderIsLengthThenOneDrawPerToken) {
    base::Rng rng = base::make_rng(2024), replay = base::make_rng(2024);
    const std::string text =
        lessons::generate(generator_lesson("ab", 2, 4, 60), Settings{}, false, rng);
    const V groups = groups_of(text);
    // Without this, a very short text would let the loop below pass with little checked.
    ASSERT_GT(groups.size(), 5u);
    for (const auto& g : groups) {
        EXPECT_EQ(base::between(replay, 2, 4), static_cast<long long>(g.size()));
        for (char c : g)
            EXPECT_EQ(c, "AB"[base::below(replay, 2)]);
    }
    // Equal states also show that no further size is drawn once the budget is reached.
    EXPECT_EQ(rng, replay);
}

TEST(GenerateTest, FillsTheBudgetAndStops) {
    Settings s;
    s.randomize = false;
    // Without randomize the letters themselves form the group, whatever the sizes say. "AB" takes
    // 0.5 + 0.3 + 0.9 = 1.7 s, so four groups and three gaps make 9.2 s, still under 10, and a
    // fifth group is added.
    EXPECT_EQ(lessons::generate(generator_lesson("ab", 3, 3, 10), s), "AB AB AB AB AB");  // 11.7 s
    EXPECT_EQ(lessons::generate(generator_lesson("ab", 3, 3, 9.1), s), "AB AB AB AB");    // 9.2 s
    EXPECT_EQ(lessons::generate(generator_lesson("ab", 3, 3, 0), s), "AB");  // always one group
    // Not random: the sizes are not drawn, so a reversed range is no error.
    EXPECT_EQ(lessons::generate(generator_lesson("<ar>b", 5, 3, 0), s), "<AR>B");

    // Random: the total first reaches the budget with the last group.
    Settings r;
    base::Rng rng = base::make_rng(3);
    const std::string text = lessons::generate(generator_lesson("REA", 3, 5, 120), r, false, rng);
    EXPECT_GE(lessons::text_seconds(text, r), 120);
    // Cutting at the last space removes the final group and its gap. If the rest already reached
    // the budget, one group too many was added.
    EXPECT_LT(lessons::text_seconds(text.substr(0, text.rfind(' ')), r), 120);
}

// A token is drawn from those that fit the width left. QRL is 3 wide, so it cannot enter a group
// of 2, and its letters do not turn up singly because tokenizing has merged them.
TEST(GenerateTest, StickySetsDrawnOnlyWhereTheyFit) {
    Settings s;
    s.if_sticky_sets = true;
    s.sticky_sets = "QRL";
    base::Rng rng = base::make_rng(8);
    for (const auto& g :
         groups_of(lessons::generate(generator_lesson("ABQRL", 2, 2, 300), s, false, rng)))
        EXPECT_EQ(g.find("QRL"), std::string::npos) << g;

    // In a group of 3, QRL fits only as the first token; after an A or B just 2 places remain. So
    // a group is either QRL alone or three plain letters.
    bool saw_qrl = false, saw_letters = false;
    for (const auto& g :
         groups_of(lessons::generate(generator_lesson("ABQRL", 3, 3, 300), s, false, rng))) {
        EXPECT_TRUE(g == "QRL" || g.find_first_not_of("AB") == std::string::npos) << g;
        (g == "QRL" ? saw_qrl : saw_letters) = true;
    }
    EXPECT_TRUE(saw_qrl && saw_letters);

    // Switched off, the sticky sets are ordinary letters.
    s.if_sticky_sets = false;
    for (const auto& g :
         groups_of(lessons::generate(generator_lesson("ABQRL", 3, 3, 300), s, false, rng)))
        EXPECT_EQ(g.size(), 3u);
}

// Width is compared instead of size() because "<AR>" takes four chars of text: "A<AR>B" has 6
// chars but a width of 3.
TEST(GenerateTest, AProsignIsOneCharacterOfWidth) {
    base::Rng rng = base::make_rng(4);
    bool saw_prosign = false;
    for (const auto& g : groups_of(
             lessons::generate(generator_lesson("A<AR>B", 3, 3, 200), Settings{}, false, rng))) {
        EXPECT_EQ(lessons::token_width(g), 3) << g;
        saw_prosign = saw_prosign || g.find("<AR>") != std::string::npos;
    }
    EXPECT_TRUE(saw_prosign);
}

TEST(GenerateTest, OverridesAndCustomGroups) {
    Settings s;
    // Half a minute is a budget of 30 s, the figure checked against text_seconds below.
    s.override_mins = 0.5;
    s.override_min = 2;
    s.override_max = 2;
    base::Rng rng = base::make_rng(6);
    // custom_group forces both overrides whatever the switches say, and reads
    // nothing but the letters.
    const std::string text = lessons::custom_group("a b  c", s, rng);
    // If the blanks in "a b  c" were kept as tokens, groups_of would split groups at them and the
    // size check would fail.
    for (const auto& g : groups_of(text)) {
        EXPECT_EQ(g.size(), 2u);
        EXPECT_EQ(g.find_first_not_of("ABC"), std::string::npos);
    }
    EXPECT_GE(lessons::text_seconds(text, s), 30);

    // Unlike custom_group, generate applies the override values only when these switches are on.
    s.if_override_time = true;
    s.if_override_min_max = true;
    const std::string overridden =
        lessons::generate(Json{{"letters", "E"}}, s, false, rng);  // no group sizes or time needed
    EXPECT_EQ(groups_of(overridden)[0], "EE");
}

// Three empty groups are joined by two spaces: the total goes 0, 0.8, 1.6 s and passes the budget
// of 1 s at the third.
TEST(GenerateTest, EmptyGroupsFromNonPositiveSizes) {
    base::Rng rng = base::make_rng(1), untouched = base::make_rng(1);
    // Empty groups add no keying time; the gaps (0.8 s) still count.
    EXPECT_EQ(lessons::generate(generator_lesson("AB", 0, 0, 1), Settings{}, false, rng), "  ");
    EXPECT_EQ(rng, untouched);
}

// Missing keys are reported in a fixed order, letters first, then practiceSeconds, then
// minWordSize, so a lesson with letters alone complains about the time and not the sizes.
TEST(GenerateTest, Failures) {
    const Settings s;
    EXPECT_EQ(error_of([&] { lessons::generate(generator_lesson("", 3, 3, 10), s); }),
              "ValueError: no tokens from letters");
    EXPECT_EQ(error_of([&] { lessons::custom_group("   ", s); }),
              "ValueError: no tokens from letters");
    EXPECT_EQ(error_of([&] {
                  lessons::generate(Json{{"letters", "AB"}}, s);
              }),
              "LookupError: generator lesson has no 'practiceSeconds'");
    EXPECT_EQ(error_of([&] {
                  lessons::generate(Json{{"letters", "AB"}, {"practiceSeconds", 5}}, s);
              }),
              "LookupError: generator lesson has no 'minWordSize'");
    EXPECT_EQ(error_of([&] { lessons::generate(Json::object(), s); }),
              "LookupError: generator lesson has no 'letters'");
    EXPECT_EQ(error_of([&] { lessons::generate(generator_lesson("AB", 5, 3, 10), s); }),
              "ValueError: smallest group size 5 is above the largest 3");
    EXPECT_EQ(error_of([&] { lessons::generate(Json::array(), s); }),
              "ValueError: generator lesson is not a JSON object");
    // Numbers held as JSON strings are refused, not converted, even when the text reads as a
    // number.
    Json text_sizes = generator_lesson("AB", 3, 3, 10);
    text_sizes["minWordSize"] = "3";
    EXPECT_EQ(error_of([&] { lessons::generate(text_sizes, s); }),
              "ValueError: generator lesson: 'minWordSize' is not a whole number");
    Json text_time = generator_lesson("AB", 3, 3, 10);
    text_time["practiceSeconds"] = "10";
    EXPECT_EQ(error_of([&] { lessons::generate(text_time, s); }),
              "ValueError: generator lesson: 'practiceSeconds' is not a number");
}

TEST(GenerateTest, EndlessBudgetsStopWithAnError) {
    // Nothing keyable and a word gap cancelled by a negative extra space.
    Settings no_gap;
    // The word gap is 7 dits plus the extra ones: 7 - 8 = -1 dit, or -0.1 s. With groups that key
    // nothing the total can only fall, so it would never reach 10 s.
    no_gap.xtra_word_space_dits = -8;
    EXPECT_LT(no_gap.word_gap(), 0);
    const std::string never =
        "ValueError: the practice text cannot fill the practice time: its groups and gaps add no "
        "time (word gap -0.1 s)";
    EXPECT_EQ(error_of([&] { lessons::generate(generator_lesson("#*", 2, 3, 10), no_gap); }),
              never);
    EXPECT_EQ(lessons::generate(generator_lesson("#*", 2, 2, 0), no_gap).size(),
              2u);  // one group ends it

    // A negative effective speed makes every group shorten the total.
    Settings negative;
    negative.fwpm = -5;
    negative.randomize = false;
    EXPECT_THROW(lessons::generate(generator_lesson("E", 1, 1, 10), negative), base::ValueError);

    Settings endless;
    endless.if_override_time = true;
    // No running total can reach either value: a finite sum stays below infinity, and comparisons
    // with NaN are false.
    for (double mins : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        endless.override_mins = mins;
        EXPECT_EQ(error_of([&] { lessons::generate(generator_lesson("E", 1, 1, 10), endless); }),
                  "ValueError: the practice time must be a finite number of seconds");
    }
    // Minus infinity is already met by the first group, just as a budget of zero is.
    endless.override_mins = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(lessons::generate(generator_lesson("E", 1, 1, 10), endless), "E");
}

// A lesson file's numbers are refused outside their ranges, naming the file
// and the key, before any group is built.
TEST(GenerateTest, LessonValuesOutOfRange) {
    const std::string at = "ValueError: lesson file g.json, key ";
    // An empty message marks a value that is accepted, such as the tiny but positive 1e-320 or the
    // bound 100 itself. 2147483648 is 2^31, one more than a 32-bit int holds, so the range check
    // has to come before any narrowing.
    const struct Case {
        const char* key;
        Json value;
        std::string message;
    } cases[] = {
        {"practiceSeconds", 1e8,
         at + "'practiceSeconds': 100000000 is out of range (0 to 86400 s)"},
        {"practiceSeconds", -1, at + "'practiceSeconds': -1 is out of range (0 to 86400 s)"},
        {"practiceSeconds", 1e-320, ""},
        {"maxWordSize", 2147483648LL,
         at + "'maxWordSize': 2147483648 is out of range (0 to 100 characters)"},
        {"maxWordSize", 10'000'000,
         at + "'maxWordSize': 10000000 is out of range (0 to 100 characters)"},
        {"minWordSize", -1, at + "'minWordSize': -1 is out of range (0 to 100 characters)"},
        {"minWordSize", 100, ""},
    };
    for (const auto& c : cases) {
        // The largest size is 100 so that the case with minWordSize 100 meets the bound without
        // reversing the range.
        Json lesson = generator_lesson("AB", 3, 100, 10);
        lesson[c.key] = c.value;
        base::Rng rng = base::make_rng(1);
        const std::string error = error_of(
            [&] { lessons::generate(lesson, Settings{}, false, rng, "lesson file g.json"); });
        EXPECT_EQ(error, c.message.empty() ? "no error" : c.message) << c.key;
    }
}

// A group of the largest size is built one draw per token, each step in
// constant time (bench/orvy_lessons measures it), and fills its width
// exactly when single letters are among the tokens.
TEST(GenerateTest, GroupsOfTheLargestSize) {
    base::Rng rng = base::make_rng(5), replay = base::make_rng(5);
    const std::string text =
        lessons::generate(generator_lesson("AB", 100, 100, 0), Settings{}, false, rng);
    ASSERT_EQ(text.size(), 100u);
    for (char c : text)
        EXPECT_EQ(c, "AB"[base::below(replay, 2)]);
    EXPECT_EQ(rng, replay);

    // The tokens are A, <AR>, QRL and BK, with widths 1, 1, 3 and 2. When one place is left, only
    // A and <AR> fit, and either closes the group at exactly 100.
    Settings sticky;
    sticky.if_sticky_sets = true;
    sticky.sticky_sets = "QRL BK";
    for (const auto& g :
         groups_of(lessons::generate(generator_lesson("A<AR>QRLBK", 100, 100, 60), sticky)))
        EXPECT_EQ(lessons::token_width(g), 100) << g;
}

TEST(GenerateTest, ASeedReproducesALesson) {
    const Json s = generator_lesson("REA<AR>K", 3, 5, 300);
    // Three separate generators are needed because generate advances the one it is given; reusing
    // a for the second text would start from a different state.
    base::Rng a = base::make_rng(77), b = base::make_rng(77), c = base::make_rng(78);
    const std::string first = lessons::generate(s, Settings{}, false, a);
    EXPECT_EQ(first, lessons::generate(s, Settings{}, false, b));
    EXPECT_NE(first, lessons::generate(s, Settings{}, false, c));
}

}  // namespace
