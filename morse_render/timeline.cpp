/*
 * Turns text into Morse in two steps: characters become tokens of dots and dashes, and tokens
 * become key-down and key-up segments timed in seconds. A default-constructed token stands for the
 * gap between words and carries it from the first step to the second. Text that cannot be keyed
 * throws UnknownCharacter, so no partial token list comes back.
 */
#include "base/text.h"
#include "morse_render/morse.h"

namespace morse {

std::vector<Token> parse_text(std::string_view text) {
    const std::u32string all = base::to_u32(text);
    const std::u32string_view s = base::trim(all);
    std::vector<Token> tokens;
    bool pending_gap = false;
    for (size_t i = 0; i < s.size();) {
        const char32_t c = s[i];
        if (base::is_space(c)) {
            pending_gap = true;
            ++i;
            continue;
        }
        // Added only when the next token begins, so a run of spaces gives a single gap.
        if (pending_gap && !tokens.empty()) tokens.push_back(Token{});
        pending_gap = false;
        if (c == U'<') {
            const size_t close = s.find(U'>', i + 1);
            if (close == std::u32string_view::npos)
                throw UnknownCharacter("unclosed prosign at position " + std::to_string(i));
            const std::string name = base::to_utf8(base::upper(s.substr(i + 1, close - i - 1)));
            const auto it = PROSIGNS.find(name);
            if (it == PROSIGNS.end()) throw UnknownCharacter("unknown prosign <" + name + ">");
            tokens.push_back(Token{it->second});
            i = close + 1;
            continue;
        }
        const std::u32string up = base::upper(c);
        // Upper-casing may give more than one character; such a result counts as having no Morse.
        const auto it = up.size() == 1 ? MORSE.find(up[0]) : MORSE.end();
        if (it == MORSE.end())
            throw UnknownCharacter("no morse for " + base::quote(std::u32string_view(&c, 1)));
        tokens.push_back(Token{it->second});
        ++i;
    }
    return tokens;
}

std::vector<Segment> build_timeline(const std::vector<Token>& tokens, const Timing& timing) {
    std::vector<Segment> segments;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (token.is_word_gap()) {
            segments.push_back({false, timing.word_gap});
            continue;
        }
        for (size_t e = 0; e < token.pattern.size(); ++e) {
            if (e > 0) segments.push_back({false, timing.intra});
            segments.push_back({true, token.pattern[e] == '.' ? timing.dit : timing.dah});
        }
        // A word gap replaces the character gap rather than adding to it: "E T" gives dit, word
        // gap, dah, while "ET" gives dit, character gap, dah.
        if (t + 1 < tokens.size() && !tokens[t + 1].is_word_gap())
            segments.push_back({false, timing.char_gap});
    }
    return segments;
}

}  // namespace morse
