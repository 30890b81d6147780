/*
 * Builds the album tag for a lesson: the class's full name, the class with its group, or a drill
 * name of class code, lesson and first preset word. Drill names are put together in UTF-32, so the
 * cap counts code points rather than UTF-8 bytes, and are converted on return.
 */
#include "orvy_voice/album.h"

#include <algorithm>

#include "base/text.h"

namespace voice {

// Easy to change: the club renames or adds classes from time to time.
const std::array<std::pair<std::string_view, std::string_view>, 11> CLASS_NAMES = {{
    {"BC1", "Beginner Course 1"},
    {"BC2", "Beginner Course 2"},
    {"BC3", "Beginner Course 3"},
    {"INT1", "Intermediate Course 1"},
    {"INT2", "Intermediate Course 2"},
    {"INT3", "Intermediate Course 3"},
    {"ADV1", "Advanced Course 1"},
    {"ADV2", "Advanced Course 2"},
    {"ADV3", "Advanced Course 3"},
    {"SUP", "Supplementary Drills"},
    {"ARCH", "Archive"},
}};

namespace {

// Every run of whitespace becomes one space; the ends are trimmed.
std::u32string collapse_spaces(std::u32string_view text) {
    std::u32string out;
    bool gap = false;
    for (char32_t c : text) {
        if (base::is_space(c)) {
            // A gap is only noted here and written before the next visible character, so trailing
            // space is dropped; while out is empty none is noted, which drops leading space.
            gap = !out.empty();
            continue;
        }
        if (gap) out += U' ';
        gap = false;
        out += c;
    }
    return out;
}

std::u32string first_word(std::u32string_view text) {
    const std::u32string collapsed = collapse_spaces(text);
    return collapsed.substr(0, collapsed.find(U' '));
}

}  // namespace

std::string class_name(std::string_view cls) {
    const std::string key = base::upper(cls);
    for (const auto& [code, name] : CLASS_NAMES)
        if (code == key) return std::string(name);
    return std::string(cls);
}

std::string album_name(std::string_view mode, std::string_view cls, std::string_view group,
                       std::string_view lesson, std::string_view preset, int cap) {
    if (mode == "class") return class_name(cls);
    if (mode == "content") return base::trim(std::string(cls) + " " + std::string(group));

    std::u32string short_name = first_word(base::to_u32(preset));
    if (short_name.empty()) short_name = U"custom";
    const std::u32string name = base::to_u32(lesson.empty() ? group : lesson);
    // A preset word already in the lesson name, in any letter case, is not appended again.
    const bool contained = base::upper(name).find(base::upper(short_name)) != std::u32string::npos;
    const std::u32string code = base::to_u32(cls);

    const std::u32string full =
        collapse_spaces(code + U" " + name + (contained ? U"" : U" " + short_name));
    if (static_cast<long long>(full.size()) <= cap) return base::to_utf8(full);

    const std::u32string head = code + U" ";
    const std::u32string tail = contained ? U"" : U" " + short_name;
    // The 1 is the ellipsis. With cap 32, code "INT1" and preset "fast", head and tail take 5
    // each, which leaves 21 characters of the name.
    const long long room = cap - static_cast<long long>(head.size() + tail.size()) - 1;
    // At least 4 characters of the name are asked for even when there is less room, so a long
    // preset word or a small cap can give a result longer than cap.
    std::u32string kept = name.substr(0, static_cast<size_t>(std::max(4LL, room)));
    while (!kept.empty() && base::is_space(kept.back()))
        kept.pop_back();
    return base::to_utf8(head + kept + U"\u2026" + tail);
}

}  // namespace voice
