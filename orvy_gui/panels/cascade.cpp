/*
 * Translates between the index's JSON values and the texts the menus show. Going to text is a
 * plain conversion in order; going back is a search, since the text alone does not tell a number
 * from a string. shown_lesson() repeats that search level by level, each result narrowing the next
 * lookup.
 */
#include "orvy_gui/panels/cascade.h"

#include <filesystem>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"

namespace gui {

namespace {

// An entry without "display" gives an empty value, so the lists built from it keep one item for
// each entry.
lessons::Value display_of(const base::Json& entry) {
    const auto it = entry.find("display");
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
        // Compares the texts, not the values: with the number 10 in the list, "10" gives back the
        // number; without it, the JSON text "10". When two values share a text, the first wins.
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

std::string missing_file(const lessons::LessonIndex& index, const base::Json& entry) {
    std::filesystem::path file;
    // The index may refuse the entry's file name by throwing; its message then becomes the reason
    // returned.
    try {
        file = index.file(entry);
    } catch (const base::Error& e) {
        return e.what();
    }
    std::error_code ec;
    // With `ec` the check does not throw: a path that cannot be examined counts as missing, as
    // does a folder.
    if (std::filesystem::is_regular_file(file, ec)) return {};
    return "its file " + base::display(file.filename()) + " is missing";
}

ShownLesson shown_lesson(const lessons::LessonIndex& index, const std::string& who,
                         const std::string& cls, const std::string& group,
                         const std::string& lesson) {
    // The order matters: each level is looked up with the values found above it, not with their
    // menu texts.
    ShownLesson shown;
    shown.who = value_of(index.types(), who);
    shown.cls = value_of(index.classes(shown.who), cls);
    shown.group = value_of(index.contents(shown.who, shown.cls), group);
    std::vector<lessons::Value> displays;
    for (const auto& entry : index.lessons(shown.who, shown.cls, shown.group))
        displays.push_back(display_of(entry));
    shown.lesson = value_of(displays, lesson);
    return shown;
}

}  // namespace gui
