// Applying the club's replacement rules. Each rule is prepared once (its
// text case-folded); apply() then runs the rules one after another exactly
// as written, on a case-folded shadow of the text that makes every search a
// plain substring search.
#include <unicode/uchar.h>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace voice {

namespace {

// Simple case folding keeps one code point per code point, so a match in the
// folded text is a match at the same place in the text itself.
char32_t fold(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::u32string folded(std::u32string_view text) {
    std::u32string out(text);
    for (auto& c : out)
        c = fold(c);
    return out;
}

bool is_word_char(std::u32string_view text, size_t i) {
    return i < text.size() && (text[i] == U'_' || base::is_alnum(text[i]));
}

// A word boundary in the regular-expression sense, before position `at`.
bool boundary(std::u32string_view text, size_t at) {
    return (at > 0 && is_word_char(text, at - 1)) != is_word_char(text, at);
}

std::vector<base::Json> rules_of(const std::filesystem::path& path) {
    const base::Json file = base::read_json(path);
    const auto it = file.is_object() ? file.find("wordifications") : file.end();
    if (!file.is_object() || it == file.end())
        throw base::LookupError("no " + base::quote("wordifications") + " in " +
                                base::display(path));
    if (!it->is_array())
        throw base::ValueError(base::quote("wordifications") + " in " + base::display(path) +
                               " is not a list");
    return std::vector<base::Json>(it->begin(), it->end());
}

// The rule's text under `key`, or the reason it cannot be used.
const std::string* text_of(const base::Json& rule, const char* key, std::string& problem,
                           bool& is_lookup) {
    const auto it = rule.find(key);
    if (it == rule.end()) {
        problem = "wordify rule has no " + base::quote(key) + ": " + rule.dump();
        is_lookup = true;
        return nullptr;
    }
    if (!it->is_string()) {
        problem = "wordify rule: " + base::quote(key) + " is not a text: " + rule.dump();
        return nullptr;
    }
    return &it->get_ref<const std::string&>();
}

}  // namespace

Wordifier::Wordifier(const std::filesystem::path& path) : Wordifier(rules_of(path)) {}

Wordifier::Wordifier(std::vector<base::Json> rules_) : rules(std::move(rules_)) {
    prepared_.reserve(rules.size());
    for (const auto& rule : rules) {
        Rule& r = prepared_.emplace_back();
        if (!rule.is_object()) {
            // Its flags cannot be read, so it is reached in either mode.
            r.problem = "wordify rule is not an object: " + rule.dump();
            r.in_spelling = true;
            continue;
        }
        auto flag = [&](const char* key) {
            const auto it = rule.find(key);
            return it != rule.end() && lessons::truthy(*it);
        };
        r.only_alone = flag("onlyAlone");
        r.in_spelling = flag("overrideSpell");
        const std::string* characters = text_of(rule, "characters", r.problem, r.problem_is_lookup);
        if (!characters) continue;
        const std::string* replacement =
            text_of(rule, "replacement", r.problem, r.problem_is_lookup);
        if (!replacement) continue;
        r.folded = folded(base::to_u32(*characters));
        r.replacement = base::to_u32(*replacement);
        r.replacement.insert(r.replacement.begin(), U'|');
        r.replacement.push_back(U'|');
        r.replacement_folded = folded(r.replacement);
    }
}

std::string Wordifier::apply(std::string_view input, bool spell_overrides_only) const {
    std::u32string text;
    text.reserve(input.size());
    // A line break parts words as a space does: "RARE" and "REAR" on two
    // lines are keyed as two words and said as two.
    for (char32_t c : base::to_u32(input))
        text += c == U'\r' || c == U'\n' ? U' ' : c;
    std::u32string shadow = folded(text);

    std::vector<size_t> matches;
    for (const Rule& rule : prepared_) {
        if (spell_overrides_only && !rule.in_spelling) continue;
        if (!rule.problem.empty()) {
            if (rule.problem_is_lookup) throw base::LookupError(rule.problem);
            throw base::ValueError(rule.problem);
        }
        // An empty text occurs nowhere; it would otherwise match between
        // every two characters.
        const size_t n = rule.folded.size();
        if (n == 0 || n > shadow.size()) continue;
        matches.clear();
        for (size_t at = shadow.find(rule.folded); at != shadow.npos;
             at = shadow.find(rule.folded, at)) {
            if (rule.only_alone && !(boundary(text, at) && boundary(text, at + n))) {
                ++at;
                continue;
            }
            matches.push_back(at);
            at += n;
        }
        if (matches.empty()) continue;

        std::u32string next, next_shadow;
        next.reserve(text.size() + matches.size() * rule.replacement.size());
        next_shadow.reserve(next.capacity());
        size_t from = 0;
        for (size_t at : matches) {
            next.append(text, from, at - from).append(rule.replacement);
            next_shadow.append(shadow, from, at - from).append(rule.replacement_folded);
            from = at + n;
        }
        next.append(text, from);
        next_shadow.append(shadow, from);
        text = std::move(next);
        shadow = std::move(next_shadow);
    }

    // Bars separate replacements from their neighbours; they are said as pauses.
    std::string out;
    bool space = false;
    for (char32_t c : text) {
        if (c == U'|' || base::is_space(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += base::to_utf8(c);
    }
    return out;
}

}  // namespace voice
