// Keying-time estimates: the generator fills a lesson's time budget with them.
#include "base/text.h"
#include "orvy_lessons/keyable.h"
#include "orvy_lessons/settings.h"

namespace lessons {

namespace detail {

// The pointers lead into morse::PROSIGNS and morse::MORSE, so no pattern is copied and the result
// depends on those tables staying as they are.
std::vector<const std::string*> patterns_of(std::u32string_view s) {
    std::vector<const std::string*> patterns;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'<') {
            const size_t close = s.find(U'>', i + 1);
            if (close != s.npos) {
                const auto it = morse::PROSIGNS.find(base::to_utf8(s.substr(i + 1, close - i - 1)));
                if (it != morse::PROSIGNS.end()) patterns.push_back(&it->second);
                // Continues after the ">", whether or not the name was a prosign. A "<" that is
                // never closed falls through to the single-character lookup.
                i = close;
                continue;
            }
        }
        const auto it = morse::MORSE.find(s[i]);
        if (it != morse::MORSE.end()) patterns.push_back(&it->second);
    }
    return patterns;
}

double keying_seconds(const std::vector<const std::string*>& patterns,
                      const morse::Timing& timing) {
    if (patterns.empty()) return 0;
    // Three patterns have two gaps between them. The check for none above keeps size() - 1 from
    // wrapping round.
    double seconds = timing.char_gap * static_cast<double>(patterns.size() - 1);
    for (const std::string* pattern : patterns) {
        for (char element : *pattern)
            seconds += element == '.' ? timing.dit : timing.dah;
        // Gaps lie between elements only: "-.-." adds two dahs, two dits and three intra gaps. A
        // pattern must hold at least one element.
        seconds += timing.intra * static_cast<double>(pattern->size() - 1);
    }
    return seconds;
}

}  // namespace detail

double word_seconds(std::string_view word, const morse::Timing& timing) {
    // The upper-casing is needed because patterns_of() looks characters up as they are.
    return detail::keying_seconds(detail::patterns_of(base::upper(base::to_u32(word))), timing);
}

double text_seconds(std::string_view text, const Settings& settings) {
    const morse::Timing timing = settings.timing();
    const std::u32string s = base::to_u32(text);
    double seconds = 0;
    size_t words = 0;
    for (size_t i = 0; i < s.size();) {
        if (base::is_space(s[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && !base::is_space(s[end]))
            ++end;
        seconds += word_seconds(base::to_utf8(std::u32string_view(s).substr(i, end - i)), timing);
        ++words;
        i = end;
    }
    // Word gaps also lie only between words, so runs of spaces and spaces at either end add no
    // time.
    return words == 0 ? 0 : seconds + timing.word_gap * static_cast<double>(words - 1);
}

}  // namespace lessons
