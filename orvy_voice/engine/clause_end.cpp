#include "orvy_voice/engine/clause_end.h"

#include <algorithm>
#include <optional>

#include "base/text.h"

namespace voice {

namespace {

// The clause type a mark gives, named by the plain mark Piper puts back for
// it; paragraph marks put back nothing.
constexpr char32_t kParagraph = U'¶';

struct Mark {
    char32_t c;
    char32_t type;        // '.', '?', '!', ',', ':', ';' or kParagraph
    bool needs_no_space;  // ends a clause even when a letter follows
};

// The marks espeak-ng 1.51 ends clauses at, with the type each gives (checked
// one by one against its clause cuts, sentence events and prosody). The
// compatibility forms (small, vertical, double) read like the plain marks.
constexpr Mark kMarks[] = {
    // Latin and general punctuation
    {U'.', U'.', false},
    {U'?', U'?', false},
    {U'!', U'!', false},
    {U',', U',', false},
    {U':', U':', false},
    {U';', U';', false},
    {U'\u2013', U';', false},  // en dash
    {U'\u2014', U';', false},  // em dash
    {U'\u2026', U';', true},   // ellipsis
    {U'\u22EF', U';', true},   // midline ellipsis
    {U'\u00A1', U';', true},   // inverted exclamation mark
    {U'\u00BF', U';', true},   // inverted question mark
    {U'\u203C', U'!', false},  // double exclamation mark
    {U'\u2047', U'?', false},  // double question mark
    {U'\u2029', kParagraph, false},
    // CJK: ideographic and full-width marks need no space; the small,
    // vertical and half-width forms do
    {U'\u3001', U',', true},
    {U'\u3002', U'.', true},
    {U'\uFF01', U'!', true},
    {U'\uFF0C', U',', true},
    {U'\uFF0E', U'.', true},
    {U'\uFF1A', U':', true},
    {U'\uFF1B', U';', true},
    {U'\uFF1F', U'?', true},
    {U'\uFE10', U',', false},
    {U'\uFE11', U',', false},
    {U'\uFE12', U'.', false},
    {U'\uFE13', U':', false},
    {U'\uFE14', U';', false},
    {U'\uFE15', U'!', false},
    {U'\uFE16', U'?', false},
    {U'\uFE19', U';', true},  // vertical ellipsis
    {U'\uFE50', U',', false},
    {U'\uFE51', U',', false},
    {U'\uFE52', U'.', false},
    {U'\uFE54', U';', false},
    {U'\uFE55', U':', false},
    {U'\uFE56', U'?', false},
    {U'\uFE57', U'!', false},
    {U'\uFF61', U'.', false},
    {U'\uFF64', U',', false},
    // other scripts
    {U'\u037E', U'?', false},        // Greek question mark
    {U'\u0387', U';', false},        // Greek ano teleia
    {U'\u055D', U',', false},        // Armenian comma
    {U'\u0589', U'.', true},         // Armenian full stop
    {U'\u060C', U',', false},        // Arabic comma
    {U'\u061B', U';', false},        // Arabic semicolon
    {U'\u061F', U'?', false},        // Arabic question mark
    {U'\u06D4', U'.', false},        // Arabic full stop
    {U'\u0700', kParagraph, false},  // Syriac end of paragraph
    {U'\u0701', U'.', false},        // Syriac full stops
    {U'\u0702', U',', false},
    {U'\u0964', U'.', true},         // Devanagari danda
    {U'\u0965', kParagraph, false},  // double danda
    {U'\u0DF4', U'.', true},         // Sinhala kunddaliya
    {U'\u0F0D', U'.', true},         // Tibetan shad
    {U'\u0F0E', kParagraph, false},  // Tibetan nyis shad
    {U'\u10FB', kParagraph, false},  // Georgian paragraph separator
    {U'\u1362', U'.', false},        // Ethiopic full stop
    {U'\u1363', U',', false},
    {U'\u1364', U';', false},
    {U'\u1365', U':', false},
    {U'\u1366', U':', false},
    {U'\u1367', U'?', false},
    {U'\u1368', kParagraph, false},
    {U'\u1802', U',', false},  // Mongolian comma
    {U'\u1803', U'.', false},  // Mongolian full stop
    {U'\uA4FF', U'.', false},  // Lisu full stop
    {U'\uA60E', U'.', false},  // Vai full stop
    {U'\uA60F', U'?', false},  // Vai question mark
};

// Three or more full stops in a row read as one ellipsis.
constexpr Mark kEllipsis{U'\u2026', U';', true};

std::optional<Mark> mark_of(char32_t c) {
    const auto* it =
        std::find_if(std::begin(kMarks), std::end(kMarks), [c](const Mark& m) { return m.c == c; });
    if (it == std::end(kMarks)) return std::nullopt;
    return *it;
}

// A run of marks ends the clause when one of these follows it.
bool is_bracket_or_quote(char32_t c) {
    return std::u32string_view(U"()[]{}<>\"'«»“”‘’„‚").find(c) != std::u32string_view::npos;
}

// The mark at `at` in `tail`, reading "..." as one; its length in code points.
std::optional<std::pair<Mark, size_t>> mark_at(std::u32string_view tail, size_t at) {
    if (tail.substr(at, 3) == U"...") {
        size_t end = at;
        while (end < tail.size() && tail[end] == U'.')
            ++end;
        return std::pair{kEllipsis, end - at};
    }
    if (const auto mark = mark_of(tail[at])) return std::pair{*mark, size_t{1}};
    return std::nullopt;
}

// The first mark of `tail` that ends the clause.
std::optional<Mark> closing_mark(std::u32string_view tail, char32_t next) {
    size_t at = 0;
    while (at < tail.size()) {
        const auto first = mark_at(tail, at);
        if (!first) {
            ++at;
            continue;
        }
        size_t end = at + first->second;
        while (end < tail.size()) {
            const auto more = base::is_space(tail[end]) ? std::nullopt : mark_at(tail, end);
            if (!more) break;
            end += more->second;
        }
        const char32_t after = end < tail.size() ? tail[end] : next;
        if (first->first.needs_no_space || after == 0 || base::is_space(after) ||
            is_bracket_or_quote(after))
            return first->first;
        at = end;
    }
    return std::nullopt;
}

bool ends_sentence(char32_t type) {
    return type == U'.' || type == U'?' || type == U'!' || type == kParagraph;
}

// What Piper puts back for a clause of `type` that ended at a plain mark.
std::u32string_view punctuation(char32_t type) {
    switch (type) {
        case U'.':
            return U".";
        case U'?':
            return U"?";
        case U'!':
            return U"!";
        case U',':
            return U", ";
        case U':':
            return U": ";
        case U';':
            return U"; ";
        default:
            return U"";
    }
}

}  // namespace

ClauseEnd clause_end(std::u32string_view clause, char32_t next) {
    // Marks count only after a letter or digit; what comes after the last one
    // says how the clause ended.
    const auto last_alnum = std::find_if(clause.rbegin(), clause.rend(), base::is_alnum);
    const bool has_alnum = last_alnum != clause.rend();
    const std::u32string_view tail = clause.substr(static_cast<size_t>(clause.rend() - last_alnum));

    if (std::count(tail.begin(), tail.end(), U'\n') >= 2) return {U"", true};
    if (const auto mark = has_alnum ? closing_mark(tail, next) : std::nullopt) {
        const std::u32string_view put_back = mark->needs_no_space ? U"" : punctuation(mark->type);
        return {put_back, ends_sentence(mark->type)};
    }
    return {U"", next == 0};
}

}  // namespace voice
