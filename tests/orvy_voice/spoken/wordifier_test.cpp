/*
 * Turns lesson text into words to be said and checks the result against rule lists. The tests
 * build a Wordifier from a rules file or from Json objects made on the spot, call apply() on short
 * strings and compare the output; true as its second argument narrows the work to the rules marked
 * as overriding spelling. One test draws random rules and texts and compares apply() with a slow
 * regular-expression version written here. The last two cover broken rules, which fail in apply(),
 * and broken files, which fail in the constructor.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <regex>
#include <sstream>

#include "base/errors.h"
#include "orvy_voice/spoken/spoken_text.h"
#include "tests/support/support.h"

namespace {

using testing_support::error_of;

using base::Json;
using testing_support::TempDir;
using testing_support::write_bytes;
using voice::Wordifier;

// Two tests depend on what this file holds, down to the number of its rules, so a change to it
// must be matched there.
const auto kWordify = testing_support::fixtures() / "lessons/src/configs/wordify.json";

// Writes out all four keys, so a test that needs a key left out or of the wrong type builds its
// Json by hand.
Json rule(const std::string& characters, const std::string& replacement, bool alone = false,
          bool spell = false) {
    return Json{{"characters", characters},
                {"replacement", replacement},
                {"onlyAlone", alone},
                {"overrideSpell", spell}};
}

TEST(WordifierTest, ClubRulesAsRunningSpeech) {
    const Wordifier rules(kWordify);
    EXPECT_EQ(rules.rules.size(), 23u);
    // Text that no rule matches keeps its own letter case, as K7ABC and k7abc show. A match inside
    // a longer word is parted from the rest by spaces: "WXR" gives "weather R".
    const struct Case {
        std::string in, out;
    } cases[] = {
        {"CQ CQ DE K7ABC", "seek you seek you from K7ABC"},
        {"cq de k7abc", "seek you from k7abc"},  // any letter case
        {"CA QTH", "California location"},
        {"CAT", "CAT"},                       // whole words only
        {"WXR", "weather R"},                 // anywhere
        {"SRI OM", "sorry old man old man"},  // a later rule sees an earlier replacement's words
        {"ABT?", "about question mark"},      // a bar is not a word character
        {"UR RST 5NN", "your R S T five nine nine"},
        {"X5NNY", "X five nine nine Y"},  // "onlyAlone": 0 is false
        {"<bt> <AR>", "break end of message"},
        {"A|B", "A B"},
        {"A\nB\r\nC", "A B C"},  // a line break parts words as a space does
        {"  73  \t FB ", "best regards fine business"},
        {"", ""},
        {" | ", ""},
        {"=", "equals"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.apply(c.in), c.out) << c.in;
}

// With true as the second argument a rule without the override is passed over: "=" was "equals" in
// running speech and stays "=" here, and "CQ" stays too. White space alone still comes out empty.
TEST(WordifierTest, SpellingOverridesOnly) {
    const Wordifier rules(kWordify);
    const struct Case {
        std::string in, out;
    } cases[] = {
        {"?", "question mark"},
        {"/", "stroke"},
        {"&", "and"},
        {"+", "plus"},
        {"=", "="},  // "overrideSpell": false
        {"CQ", "CQ"},
        {" ", ""},
        {"\n", ""},
        {"Q", "Q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.apply(c.in, true), c.out) << c.in;
}

TEST(WordifierTest, MatchingIsLiteralAndCaseless) {
    // The first three rules hold characters that mean something to a regular expression: read as a
    // pattern, ".*" would also match "axxb". The rule with empty characters must match nothing, or
    // "everywhere" would turn up in the results.
    const Wordifier rules(std::vector<Json>{
        rule(".*", "dot star"), rule("[A]", "bracket"), rule("\\d", "backslash d"),
        rule("\u00C7A", "that", true), rule("stra\u00DFe", "street"), rule("AA", "x"),
        rule("", "everywhere"), rule("_", "under", true)});
    const struct Case {
        std::string in, out;
    } cases[] = {
        {"a.*b", "a dot star b"},
        {"axxb", "axxb"},
        {"[a]", "bracket"},
        {"\\d 5", "backslash d 5"},
        {"\u00E7a va", "that va"},
        {"\u00C7AS", "\u00C7AS"},  // a letter of any script is a word character
        {"STRA\u00DFE", "street"},
        {"STRASSE", "STRASSE"},  // one character matches one character
        {"AAA", "x A"},          // from the left, without overlaps
        {"a_b _", "a_b under"},  // the underscore is a word character
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.apply(c.in), c.out) << c.in;
}

// The rules applied one after another by a regular-expression engine, as a
// reference for the prepared matching (ASCII, where both agree on case and
// word characters).
std::string reference(const std::vector<Json>& list, std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Each rule works on the text the previous one left, so the order of the list is part of the
    // result.
    for (const auto& r : list) {
        std::string literal;
        for (char c : r["characters"].get<std::string>()) {
            // Escaping makes the pattern literal: "?." becomes "\?\.".
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) literal += '\\';
            literal += c;
        }
        // An empty pattern would match at every position, so such a rule is passed over.
        if (literal.empty()) continue;
        // A word boundary needs a word character on one side, so a lone "?" under this rule
        // matches in "a?b" but not in " ? ".
        if (r["onlyAlone"].get<bool>()) literal = "\\b" + literal + "\\b";
        // The bars keep a replacement apart from its neighbours and count as word boundaries for
        // later rules: B replaced by "a" in "ABA" gives "A|a|A", where a later "onlyAlone" rule
        // for A finds three words.
        text = std::regex_replace(text, std::regex(literal, std::regex::icase),
                                  "|" + r["replacement"].get<std::string>() + "|");
    }
    std::string out;
    // Reading word by word drops blanks at both ends and joins the rest with single spaces.
    std::istringstream words(std::regex_replace(text, std::regex("\\|"), " "));
    for (std::string w; words >> w;)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(WordifierTest, PreparedRulesEqualRulesAppliedOneAfterAnother) {
    // A fixed seed lets the same build draw the same cases again after a failure.
    base::Rng rng = base::make_rng(99);
    auto pick = [&](const std::string& alphabet, size_t lo, size_t hi) {
        std::string s;
        for (auto n = base::between(rng, lo, hi); n > 0; --n)
            s += alphabet[base::below(rng, alphabet.size())];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<Json> list;
        // Few letters in both cases make rules overlap and match often, and replacements may hold
        // text that a later rule matches.
        for (auto n = base::between(rng, 1, 8); n > 0; --n)
            list.push_back(
                rule(pick("abAB?.", 1, 3), pick("ab |A", 0, 6), base::below(rng, 2) == 1));
        const Wordifier rules(list);
        for (int t = 0; t < 10; ++t) {
            const std::string text = pick("abAB ?.|\n_", 0, 14);
            // Stops at the first difference and prints rules and text as JSON, which makes line
            // breaks visible.
            ASSERT_EQ(rules.apply(text), reference(list, text))
                << Json(list).dump() << " on " << Json(text).dump();
        }
    }
}

TEST(WordifierTest, MalformedRulesFailWhenReached) {
    // Building the object succeeds although two rules are broken; the error comes from apply()
    // once it needs them.
    const Wordifier rules(std::vector<Json>{rule("?", "question mark", false, true),
                                            Json{{"replacement", "nothing"}},
                                            Json{{"characters", "X"}, {"replacement", 5}}});
    EXPECT_EQ(rules.apply("?", true), "question mark");  // the broken rules are not spelling rules
    EXPECT_EQ(error_of([&] { rules.apply("A"); }).substr(0, 45),
              "LookupError: wordify rule has no 'characters'");

    // "A" does not contain "X", yet the rule fails: its types are checked whether or not it
    // matches.
    const Wordifier typed(std::vector<Json>{Json{{"characters", "X"}, {"replacement", 5}}});
    EXPECT_EQ(error_of([&] { typed.apply("A"); }).substr(0, 50),
              "ValueError: wordify rule: 'replacement' is not a t");

    // A rule that is not an object fails in spelling mode as well.
    const Wordifier odd(std::vector<Json>{Json("CQ")});
    EXPECT_THROW(odd.apply("A", true), base::ValueError);
}

TEST(WordifierTest, ReadingTheRulesFile) {
    TempDir dir;
    // The file starts with a UTF-8 byte order mark, and its rule leaves out both flags; neither
    // stops it from working.
    write_bytes(
        dir / "bom.json",
        "\xEF\xBB\xBF{\"wordifications\": [{\"characters\": \"K\", \"replacement\": \"over\"}]}");
    EXPECT_EQ(Wordifier(dir / "bom.json").apply("K"), "over");

    // A top level that is not an object is reported like an absent key, while a key with the wrong
    // type of value has its own error.
    const struct Case {
        std::string bytes, error;
    } cases[] = {
        {"{\"wordifications\": [", "ValueError: malformed JSON in "},
        {"{\"rules\": []}", "LookupError: no 'wordifications' in "},
        {"[]", "LookupError: no 'wordifications' in "},
        {"{\"wordifications\": {}}", "ValueError: 'wordifications' in "},
    };
    for (const auto& c : cases) {
        write_bytes(dir / "w.json", c.bytes);
        const std::string error = error_of([&] { Wordifier w(dir / "w.json"); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.bytes;
    }
    EXPECT_THROW(Wordifier(dir / "missing.json"), base::IOError);
}

}  // namespace
