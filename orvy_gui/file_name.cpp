/*
 * Builds a lesson's file name in two stages. The class, the lesson and one word for the preset are
 * first joined as plain text; only the finished name is then sanitised and fitted to the length
 * limit. Sanitising works on decoded code points, so a replacement never splits a multi-byte
 * letter.
 */
#include "orvy_gui/file_name.h"

#include <vector>

#include "base/file_name.h"
#include "base/text.h"

namespace gui {

namespace {

bool forbidden(char32_t c) {
    if (c < 0x20 || c == 0x7f) return true;
    switch (c) {
        case U'<':
        case U'>':
        case U':':
        case U'"':
        case U'/':
        case U'\\':
        case U'|':
        case U'?':
        case U'*':
            return true;
        default:
            return false;
    }
}

// Going byte by byte is fine for UTF-8, where 0x20 never occurs inside a longer character. Other
// white space stays; a tab later becomes "_".
std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// The first white-space-separated word of `text`, or "" when it has none.
std::string first_word(std::string_view text) {
    const std::u32string chars = base::to_u32(text);
    size_t start = 0;
    while (start < chars.size() && base::is_space(chars[start]))
        ++start;
    size_t end = start;
    while (end < chars.size() && !base::is_space(chars[end]))
        ++end;
    return base::to_utf8(std::u32string_view(chars).substr(start, end - start));
}

}  // namespace

std::string lesson_file_name(std::string_view cls, std::string_view lesson,
                             std::string_view preset) {
    const std::string word = first_word(preset);
    const std::vector<std::string> parts = {std::string(cls), std::string(lesson),
                                            preset.empty() ? std::string("custom") : word};
    std::string name;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        // Testing the name built so far, not the position, avoids a leading "-" when the class is
        // empty.
        if (!name.empty()) name += '-';
        name += without_spaces(part);
    }
    return base::fit_file_name(safe_file_name(name + ".mp3"));
}

std::string safe_file_name(std::string_view name) {
    std::u32string chars = base::to_u32(name);
    for (char32_t& c : chars) {
        if (forbidden(c)) c = U'_';
    }
    // Only the first character matters here: ".a.b" becomes "_a.b".
    if (!chars.empty() && chars.front() == U'.') chars.front() = U'_';
    return base::to_utf8(chars);
}

}  // namespace gui
