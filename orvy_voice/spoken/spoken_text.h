// What the voice says for one card: the club's replacement rules
// (wordify.json) and the spoken text of a card in spelling or word mode.
//
//   voice::Wordifier rules("data/src/configs/wordify.json");
//   lessons::Word card("{CQ|c q} DX");
//   voice::speak_text(card, &rules, false);            // "c q DX"
//   voice::speak_text(card, &rules, true, "phonetic"); // "Charlie Quebec Delta X-ray"
//
// Text is UTF-8. Everything here is a pure function of its inputs.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_file.h"
#include "orvy_lessons/cards.h"

namespace voice {

// The club's spoken-text replacement rules, in file order. Each rule
// replaces its "characters", matched as literal text without regard to case,
// by its "replacement" ("onlyAlone": whole words only; "overrideSpell": also
// for single characters in spelling mode).
class Wordifier {
  public:
    // The rule objects of the file, in file order.
    const std::vector<base::Json> rules;

    // Reads the "wordifications" of a rules file (UTF-8, a byte-order mark
    // skipped). IOError when it cannot be read; ValueError when it is not
    // JSON or "wordifications" is not a list; LookupError when there is no
    // "wordifications". Rules are not checked here: see apply().
    explicit Wordifier(const std::filesystem::path& path);
    // The same from rule objects already read.
    explicit Wordifier(std::vector<base::Json> rules);

    // `text` with line breaks as spaces, with the rules (all, or only those marked
    // "overrideSpell") applied one after another, bars as spaces and
    // whitespace runs as one space, trimmed. LookupError when a rule it
    // reaches has no "characters" or "replacement"; ValueError when either
    // is not a text or the rule is not an object.
    std::string apply(std::string_view text, bool spell_overrides_only = false) const;

  private:
    // A rule prepared for matching: its characters and replacement as code
    // points, the characters case-folded.
    struct Rule {
        std::u32string folded;
        std::u32string replacement;  // between bars
        std::u32string replacement_folded;
        bool only_alone = false;
        bool in_spelling = false;  // chosen when only spelling overrides apply
        std::string problem;       // the failure of a malformed rule, when reached
        bool problem_is_lookup = false;
    };
    std::vector<Rule> prepared_;
};

using LetterTable = std::map<char32_t, std::string>;

// How letters and digits are said in spelling mode, keyed by A-Z and 0-9.
extern const LetterTable SPELLED;
extern const LetterTable PHONETIC;
// "plain" (no table), "spelled" and "phonetic". Any other name is "plain".
extern const std::map<std::string, const LetterTable*, std::less<>> LETTER_MODES;

// Every "digit, space, e, space, digit" (e in either case) as
// "digit,e,digit", matched from the left without overlaps: "5 E 3" gives
// "5,e,3" and "1 e 2 e 3" gives "1,e,2 e 3". Digits are decimal digits of
// any script.
std::string replace_digit_e(std::string_view spelled);

// One character in spelling mode: the letter mode's word for it, else the
// "overrideSpell" rules applied to it (whitespace gives ""). Without a
// Wordifier no rule applies. Fails as Wordifier::apply().
std::string say_char(char32_t c, const Wordifier* wordifier,
                     std::string_view letter_mode = "plain");

// What the voice says for a card; "" when it says nothing. With
// `force_spelling` each item is said character by character (its keyed
// side, even when it has a spoken override), otherwise as running speech
// through every rule (an override as written). Without a Wordifier
// (nullptr) it behaves as with one that has no rules. Fails as
// Wordifier::apply().
std::string speak_text(const lessons::Word& word, const Wordifier* wordifier,
                       bool force_spelling = true, std::string_view letter_mode = "plain");

}  // namespace voice
