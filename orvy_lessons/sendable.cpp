// Reducing a text to what can be keyed, so that a lesson with odd characters
// in it still renders; the dropped pieces are reported, not fatal.
#include "base/text.h"
#include "orvy_lessons/settings.h"

namespace lessons {

std::pair<std::string, std::vector<std::string>> sendable(std::string_view text) {
    const std::u32string s = base::upper(base::to_u32(text));
    std::u32string out;
    std::vector<std::string> dropped;
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U'<') {
            const size_t close = s.find(U'>', i + 1);
            if (close != s.npos) {
                const std::u32string_view bracketed =
                    std::u32string_view(s).substr(i, close - i + 1);
                if (morse::PROSIGNS.count(base::to_utf8(bracketed.substr(1, bracketed.size() - 2))))
                    out += bracketed;
                else
                    dropped.push_back(base::to_utf8(bracketed));
                i = close;
                continue;
            }
        }
        if (base::is_space(c))
            out += U' ';
        else if (morse::MORSE.count(c))
            out += c;
        else
            dropped.push_back(base::to_utf8(c));
    }
    // Whitespace runs as one space, none at the ends.
    std::string clean;
    bool space = false;
    for (char32_t c : out) {
        if (c == U' ') {
            space = !clean.empty();
            continue;
        }
        if (space) clean += ' ';
        space = false;
        clean += base::to_utf8(c);
    }
    return {clean, dropped};
}

}  // namespace lessons
