// Reading wordlists.json and answering the four-level cascade.
#include "orvy_lessons/lesson_index.h"

#include <algorithm>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"

namespace lessons {

namespace fs = std::filesystem;

namespace {

Value value_of(const base::Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    return *it;
}

bool matches(const base::Json& entry, const char* key, const Value& criterion) {
    if (!criterion) return true;
    const auto it = entry.find(key);
    return it != entry.end() && *it == *criterion;
}

base::Json read_index(const fs::path& path) {
    std::string text = base::read_file(path);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (!base::is_valid_utf8(text))
        throw base::ValueError(base::display(path) + " is not valid UTF-8");
    return base::parse_json(text, base::display(path));
}

}  // namespace

LessonIndex::LessonIndex(const fs::path& wordlists_path, const fs::path& wordfiles) {
    const base::Json index = read_index(wordlists_path);
    const std::string where = base::display(wordlists_path);
    const auto options = index.is_object() ? index.find("fileOptions") : index.end();
    if (!index.is_object() || options == index.end())
        throw base::LookupError("no " + base::quote("fileOptions") + " in " + where);
    if (!options->is_array())
        throw base::ValueError(base::quote("fileOptions") + " in " + where + " is not a list");

    std::vector<std::pair<double, const base::Json*>> keyed;
    for (size_t i = 0; i < options->size(); ++i) {
        const base::Json& entry = (*options)[i];
        if (!entry.is_object())
            throw base::ValueError("lesson entry " + std::to_string(i + 1) + " in " + where +
                                   " is not an object");
        const auto sort = entry.find("sort");
        if (sort != entry.end() && !sort->is_number())
            throw base::ValueError("lesson entry " + std::to_string(i + 1) + " in " + where + ": " +
                                   base::quote("sort") + " is not a number");
        keyed.emplace_back(sort == entry.end() ? 0.0 : sort->get<double>(), &entry);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.reserve(keyed.size());
    for (const auto& [sort, entry] : keyed)
        entries.push_back(*entry);

    wordfiles_dir =
        !wordfiles.empty()
            ? wordfiles
            : (fs::absolute(wordlists_path).parent_path() / ".." / "wordfiles").lexically_normal();
}

std::vector<Value> LessonIndex::distinct(const char* key, const Value& user_target,
                                         const Value& cls) const {
    std::vector<Value> values;
    for (const auto& entry : entries) {
        if (!matches(entry, "userTarget", user_target) || !matches(entry, "class", cls)) continue;
        Value v = value_of(entry, key);
        if (std::find(values.begin(), values.end(), v) == values.end())
            values.push_back(std::move(v));
    }
    return values;
}

std::vector<Value> LessonIndex::types() const {
    return distinct("userTarget", std::nullopt, std::nullopt);
}

std::vector<Value> LessonIndex::classes(const Value& user_target) const {
    return distinct("class", user_target, std::nullopt);
}

std::vector<Value> LessonIndex::contents(const Value& user_target, const Value& cls) const {
    return distinct("letterGroup", user_target, cls);
}

std::vector<base::Json> LessonIndex::lessons(const Value& user_target, const Value& cls,
                                             const Value& letter_group) const {
    std::vector<base::Json> found;
    for (const auto& entry : entries)
        if (matches(entry, "userTarget", user_target) && matches(entry, "class", cls) &&
            matches(entry, "letterGroup", letter_group))
            found.push_back(entry);
    return found;
}

const base::Json& LessonIndex::find(const Value& user_target, const Value& cls,
                                    const Value& letter_group, const Value& display) const {
    for (const auto& entry : entries)
        if (matches(entry, "userTarget", user_target) && matches(entry, "class", cls) &&
            matches(entry, "letterGroup", letter_group) && matches(entry, "display", display))
            return entry;
    throw base::LookupError("no lesson " + value_text(user_target) + "/" + value_text(cls) + "/" +
                            value_text(letter_group) + "/" + value_text(display));
}

std::string value_text(const Value& value) {
    if (!value) return "(none)";
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
}

}  // namespace lessons
