// The lesson menus show the lesson index's values as text; these turn a
// menu's text back into the value it stands for, so that a class stored in
// the index as a number is found again.
#pragma once

#include <string>
#include <vector>

#include "base/json_file.h"
#include "orvy_lessons/lesson_index.h"

namespace gui {

// The menu texts of cascade values (lessons::value_text), in order.
std::vector<std::string> value_texts(const std::vector<lessons::Value>& values);

// The first of `values` whose menu text is `text`; the text itself as a JSON
// text when none is.
lessons::Value value_of(const std::vector<lessons::Value>& values, const std::string& text);

// The "display" values of the entries, as menu texts.
std::vector<std::string> display_texts(const std::vector<base::Json>& entries);

// Why the entry's lesson cannot be rendered: "its file {name} is missing"
// (or the index's complaint about its file name); empty when its file is there.
std::string missing_file(const lessons::LessonIndex& index, const base::Json& entry);

// What the menus add to an item that cannot be chosen.
inline constexpr const char* MISSING_PRESET = " (missing)";
inline constexpr const char* MISSING_LESSON = " (file missing)";

// The index values that the four menu texts of a lesson stand for, each
// found (value_of) among the values its level offers under the ones before.
struct ShownLesson {
    lessons::Value who, cls, group, lesson;
};
ShownLesson shown_lesson(const lessons::LessonIndex& index, const std::string& who,
                         const std::string& cls, const std::string& group,
                         const std::string& lesson);

}  // namespace gui
