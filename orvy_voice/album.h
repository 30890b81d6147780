// Tag texts for rendered lessons: full class names and album names. The album
// decides which lessons a phone or a car plays together.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace voice {

// Class codes of the lesson index (upper case) and the classes' full names.
extern const std::array<std::pair<std::string_view, std::string_view>, 11> CLASS_NAMES;

inline constexpr std::array<std::string_view, 3> ALBUM_MODES = {"class", "content", "drill"};
inline constexpr int ALBUM_CAP = 32;  // characters

// The full name of a class code (looked up upper-cased); an unknown or empty
// code comes back unchanged.
std::string class_name(std::string_view cls);

// The album text for a lesson: one album per class ("class"), per content
// group ("content"), or per lesson and preset (any other mode, "drill").
// Drill albums longer than `cap` characters are shortened with an ellipsis.
std::string album_name(std::string_view mode, std::string_view cls, std::string_view group,
                       std::string_view lesson, std::string_view preset, int cap = ALBUM_CAP);

}  // namespace voice
