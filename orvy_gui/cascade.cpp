/*
 * Converts index values to menu text and back, ending in one entry for four chosen texts. The way
 * back renders each candidate again and compares, so no separate table of texts has to match the
 * index.
 */
#include "orvy_gui/cascade.h"

namespace gui {

namespace {

lessons::Value display_of(const base::Json& entry) {
    const auto it = entry.find("display");
    // An entry without a display still yields a null value, so display_texts() returns one text
    // per entry and positions stay aligned.
    if (it == entry.end()) return std::nullopt;
    return *it;
}

}  // namespace

std::vector<std::string> value_texts(const std::vector<lessons::Value>& values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& v : values)
        texts.push_back(lessons::value_text(v));
    return texts;
}

lessons::Value value_of(const std::vector<lessons::Value>& values, const std::string& text) {
    for (const auto& v : values) {
        if (lessons::value_text(v) == text) return v;
    }
    return base::Json(text);
}

std::vector<std::string> display_texts(const std::vector<base::Json>& entries) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const auto& entry : entries)
        texts.push_back(lessons::value_text(display_of(entry)));
    return texts;
}

const base::Json& find_entry(const lessons::LessonIndex& index, const std::string& who,
                             const std::string& cls, const std::string& group,
                             const std::string& lesson) {
    // Each level's candidates depend on the values resolved above it, so the order is fixed. A
    // class stored as the number 3 and shown as "3" goes on as the number.
    const lessons::Value w = value_of(index.types(), who);
    const lessons::Value c = value_of(index.classes(w), cls);
    const lessons::Value g = value_of(index.contents(w, c), group);
    std::vector<lessons::Value> displays;
    for (const auto& entry : index.lessons(w, c, g))
        displays.push_back(display_of(entry));
    return index.find(w, c, g, value_of(displays, lesson));
}

}  // namespace gui
