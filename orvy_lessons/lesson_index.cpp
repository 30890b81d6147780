// Reading wordlists.json and answering the four-level cascade.
#include "orvy_lessons/lesson_index.h"

#include <algorithm>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_lessons/data_paths.h"

namespace lessons {

namespace fs = std::filesystem;

namespace {

// A key that holds null gives a present value, JSON null, which differs from the absent value of a
// missing key.
Value value_of(const base::Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    return *it;
}

// The position here is the level number used by rows_, numbers_ and level_values_. The list in
// criteria() must keep the same order.
constexpr const char* kLevelKeys[] = {"userTarget", "class", "letterGroup", "display"};

// A criterion's number: any value when it is absent, none when no entry has it.
constexpr int kAny = -1, kNone = -2;

base::Json read_index(const fs::path& path) {
    std::string text = base::read_file(path, base::MAX_TEXT_FILE_BYTES);
    // The mark is removed before parsing, and the UTF-8 check also comes before it, so that bad
    // bytes are reported with the file's path.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (!base::is_valid_utf8(text))
        throw base::ValueError(base::display(path) + " is not valid UTF-8");
    return base::parse_json(text, base::display(path));
}

std::vector<base::Json> ordered_entries(const fs::path& path) {
    base::Json index = read_index(path);
    const std::string where = base::display(path);
    // find() is called only on an object. For anything else end() merely fills the variable, and
    // the condition below tests is_object() first.
    const auto options = index.is_object() ? index.find("fileOptions") : index.end();
    if (!index.is_object() || options == index.end())
        throw base::LookupError("no " + base::quote("fileOptions") + " in " + where);
    if (!options->is_array())
        throw base::ValueError(base::quote("fileOptions") + " in " + where + " is not a list");

    // Sorts light pairs of key and pointer instead of whole JSON objects. The pointers stay valid
    // because the list is not resized while they are in use.
    std::vector<std::pair<double, base::Json*>> keyed;
    for (size_t i = 0; i < options->size(); ++i) {
        base::Json& entry = (*options)[i];
        if (!entry.is_object())
            throw base::ValueError("lesson entry " + std::to_string(i + 1) + " in " + where +
                                   " is not an object");
        const auto sort = entry.find("sort");
        if (sort != entry.end() && !sort->is_number())
            throw base::ValueError("lesson entry " + std::to_string(i + 1) + " in " + where + ": " +
                                   base::quote("sort") + " is not a number");
        // Missing keys sort as 0, so entries with sort 2, none and -1 come out as -1, none, 2.
        keyed.emplace_back(sort == entry.end() ? 0.0 : sort->get<double>(), &entry);
    }
    // Compares the keys alone, so that equal keys keep the file's order; comparing whole pairs
    // would order them by address.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<base::Json> entries;
    entries.reserve(keyed.size());
    // Moving empties the objects inside the local index, which is not used again.
    for (const auto& [sort, entry] : keyed)
        entries.push_back(std::move(*entry));
    return entries;
}

}  // namespace

// entries is declared first and so is filled before the body numbers it. Row i describes
// entries[i], and entries being const keeps the two in step.
LessonIndex::LessonIndex(const fs::path& wordlists_path, const fs::path& wordfiles)
    : entries(ordered_entries(wordlists_path)),
      wordfiles_dir(data_layout(wordlists_path, wordfiles).wordfiles) {
    rows_.reserve(entries.size());
    for (const auto& entry : entries) {
        auto& row = rows_.emplace_back();
        for (size_t level = 0; level < kLevels; ++level) {
            Value value = value_of(entry, kLevelKeys[level]);
            // The next free number is the count of distinct values so far: the values A, B, A get
            // 0, 1, 0, and level_values_ holds A, B.
            const int next = static_cast<int>(level_values_[level].size());
            // try_emplace() copies the key here, so the value may still be moved into
            // level_values_ afterwards.
            const auto [at, is_new] = numbers_[level].try_emplace(value, next);
            if (is_new) level_values_[level].push_back(std::move(value));
            row[level] = at->second;
        }
    }
}

// Translates the wanted values into the numbers that the rows hold, so that matching an entry
// compares integers instead of JSON.
LessonIndex::Criteria LessonIndex::criteria(const Value& user_target, const Value& cls,
                                            const Value& letter_group, const Value& display) const {
    const Value* given[kLevels] = {&user_target, &cls, &letter_group, &display};
    Criteria out;
    for (size_t level = 0; level < kLevels; ++level) {
        // An absent criterion means any value, so it also lets through entries that lack the key.
        if (!*given[level]) {
            out[level] = kAny;
            continue;
        }
        const auto at = numbers_[level].find(*given[level]);
        // Row numbers start at 0, so kNone equals none of them and an unknown value matches no
        // entry.
        out[level] = at == numbers_[level].end() ? kNone : at->second;
    }
    return out;
}

namespace {

// With criteria {0, 2, kAny, kAny} the row {0, 2, 5, 7} matches and {0, 1, 5, 7} does not.
bool row_matches(const std::array<int, 4>& row, const std::array<int, 4>& criteria) {
    for (size_t level = 0; level < row.size(); ++level)
        if (criteria[level] != kAny && criteria[level] != row[level]) return false;
    return true;
}

}  // namespace

// Walks the rows in index order and marks each number once seen, which gives the values in order
// of first occurrence among the matching entries.
std::vector<Value> LessonIndex::distinct(size_t level, const Criteria& criteria) const {
    std::vector<bool> seen(level_values_[level].size());
    std::vector<Value> values;
    for (const auto& row : rows_) {
        if (!row_matches(row, criteria) || seen[row[level]]) continue;
        seen[row[level]] = true;
        values.push_back(level_values_[level][row[level]]);
    }
    return values;
}

std::vector<Value> LessonIndex::types() const {
    // Nothing restricts the first level, so the list made in the constructor is already the
    // answer.
    return level_values_[0];
}

std::vector<Value> LessonIndex::classes(const Value& user_target) const {
    return distinct(1, criteria(user_target, std::nullopt, std::nullopt, std::nullopt));
}

std::vector<Value> LessonIndex::contents(const Value& user_target, const Value& cls) const {
    return distinct(2, criteria(user_target, cls, std::nullopt, std::nullopt));
}

std::vector<base::Json> LessonIndex::lessons(const Value& user_target, const Value& cls,
                                             const Value& letter_group) const {
    const Criteria wanted = criteria(user_target, cls, letter_group, std::nullopt);
    std::vector<base::Json> found;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (row_matches(rows_[i], wanted)) found.push_back(entries[i]);
    return found;
}

// The reference points into entries and is valid only as long as the index lives. If several
// entries match, the one earliest in sort order is returned.
const base::Json& LessonIndex::find(const Value& user_target, const Value& cls,
                                    const Value& letter_group, const Value& display) const {
    const Criteria wanted = criteria(user_target, cls, letter_group, display);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (row_matches(rows_[i], wanted)) return entries[i];
    throw base::LookupError("no lesson " +
                            base::clip(value_text(user_target) + "/" + value_text(cls) + "/" +
                                       value_text(letter_group) + "/" + value_text(display)));
}

// The text "1" and the number 1 look the same here although they do not match each other as
// criteria; a JSON null shows as "null".
std::string value_text(const Value& value) {
    if (!value) return "(none)";
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
}

}  // namespace lessons
