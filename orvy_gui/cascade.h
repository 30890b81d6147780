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

// The index entry that the four menu texts name. LookupError "no lesson
// A/B/C/D" when there is none.
const base::Json& find_entry(const lessons::LessonIndex& index, const std::string& who,
                             const std::string& cls, const std::string& group,
                             const std::string& lesson);

}  // namespace gui
