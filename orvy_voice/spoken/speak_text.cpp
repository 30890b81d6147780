// The spoken text of a card, item by item.
#include "base/text.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace voice {

namespace {

// The empty rule set is built on the first call that needs it and lives until the program ends, so
// the returned reference never dangles on that path. A wordifier passed in stays the caller's and
// must outlive the use of the reference.
const Wordifier& rules_or_none(const Wordifier* wordifier) {
    static const Wordifier none{std::vector<base::Json>{}};
    return wordifier ? *wordifier : none;
}

const LetterTable* table_of(std::string_view letter_mode) {
    // A null result covers both "plain" and an unknown name; say() then goes straight to the
    // rules.
    const auto it = LETTER_MODES.find(letter_mode);
    return it == LETTER_MODES.end() ? nullptr : it->second;
}

std::string say(char32_t c, const Wordifier& rules, const LetterTable* table) {
    if (table) {
        const std::u32string up = base::upper(c);
        // The table is keyed by single code points, so a character whose upper case takes several
        // cannot be looked up and falls through to the rules.
        if (up.size() == 1)
            if (const auto it = table->find(up[0]); it != table->end()) return it->second;
    }
    return rules.apply(base::to_utf8(c), true);
}

// Each character's spoken form, joined with single spaces (a whitespace
// character's empty form still takes its place between two spaces).
std::string spell(std::u32string_view text, const Wordifier& rules, const LetterTable* table) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The space depends on position alone, so three characters with a silent one in the middle
        // come out with two spaces between the outer two. replace_digit_e() relies on exactly one
        // space between neighbours that are both said.
        if (i > 0) out += ' ';
        out += say(text[i], rules, table);
    }
    return out;
}

}  // namespace

std::string replace_digit_e(std::string_view spelled) {
    const std::u32string s = base::to_u32(spelled);
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // The window is five code points wide, so i + 4 must still be inside the text. Working on
        // code points rather than bytes lets a digit of any script fill one place.
        if (i + 4 < s.size() && base::is_digit(s[i]) && s[i + 1] == U' ' &&
            (s[i + 2] == U'e' || s[i + 2] == U'E') && s[i + 3] == U' ' &&
            base::is_digit(s[i + 4])) {
            out += s[i];
            out += U",e,";
            out += s[i + 4];
            // The second digit is consumed too and cannot open another match: after "1 e 2" the
            // scan resumes at the space behind the 2.
            i += 5;
        } else {
            out += s[i++];
        }
    }
    return base::to_utf8(out);
}

std::string say_char(char32_t c, const Wordifier* wordifier, std::string_view letter_mode) {
    return say(c, rules_or_none(wordifier), table_of(letter_mode));
}

std::string speak_text(const lessons::Word& word, const Wordifier* wordifier, bool force_spelling,
                       std::string_view letter_mode) {
    const Wordifier& rules = rules_or_none(wordifier);
    const LetterTable* table = table_of(letter_mode);
    std::string out;
    for (const auto& item : word.items) {
        std::string part;
        if (!force_spelling) {
            // An override goes out without passing through the rules; only the keyed text is
            // rewritten by them.
            part = item.spoken ? *item.spoken : rules.apply(item.keyed);
        } else if (item.spoken) {
            // Spelling says what is keyed; the override is for running speech.
            part = spell(base::to_u32(item.keyed), rules, table);
        } else {
            // A prosign is spelled as its letters.
            std::u32string keyed = base::to_u32(item.keyed);
            // "<AR>" becomes "AR" and is spelled "A R"; left in, the brackets would be spelled as
            // characters of their own.
            std::erase_if(keyed, [](char32_t c) { return c == U'<' || c == U'>'; });
            part = replace_digit_e(spell(keyed, rules, table));
        }
        part = base::trim(part);
        // A silent item is skipped before the separator is added, so it leaves no double or
        // leading space, and a card of silent items gives "".
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

}  // namespace voice
