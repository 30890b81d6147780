// The name of a rendered lesson's file. Its parts come from the lesson data
// (class and lesson names) and the preset, and those names hold characters
// such as "/", "?" or ":"; a name must never change the folder the file lands
// in, on any of the desktop systems.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// The output file name for a class, lesson and preset: the class, the lesson
// and the first word of the preset ("custom" when the preset is empty), empty
// parts left out, every space removed, joined with "-", with ".mp3" added;
// then made safe with safe_file_name() and fitted to the file systems' limit
// with base::fit_file_name(). For example "Intermediate",
// "Set 3 Words" and "Recognition slow" give "Intermediate-Set3Words-Recognition.mp3".
std::string lesson_file_name(std::string_view cls, std::string_view lesson,
                             std::string_view preset);

// `name` (UTF-8) with every character that Windows, macOS or Linux refuse in
// a file name (< > : " / \ | ? *, and control characters) and a leading dot
// replaced by "_". Everything else, letters of any script included, stays.
std::string safe_file_name(std::string_view name);

}  // namespace gui
