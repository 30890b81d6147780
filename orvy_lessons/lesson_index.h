// The club's lesson index (wordlists.json) and its lesson files.
//
//   lessons::LessonIndex index("data/src/wordfilesconfigs/wordlists.json");
//   for (const auto& cls : index.classes("STUDENT")) ...          // the cascade
//   const base::Json& entry = index.find("STUDENT", "BC1", "REA", "Words REA");
//   std::vector<lessons::Word> cards = index.cards(entry, settings, true, rng);
//
// Entries stay the JSON objects of the file. Criteria match exactly: a
// "class" stored as the number 1 does not match the text "1". A criterion
// that is absent (std::nullopt) restricts nothing.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "base/random.h"
#include "orvy_lessons/cards.h"
#include "orvy_lessons/settings.h"

namespace lessons {

// A key's value in an entry; absent when the entry lacks the key.
using Value = std::optional<base::Json>;

// What a lesson file holds: a generator lesson (letters, group sizes and practice time), or a
// lesson text in card notation.
struct LoadedLesson {
    enum Kind { generator, text };
    Kind kind;
    base::Json data;             // the parsed generator lesson (kind generator)
    std::string body;            // the text with CR LF as LF (kind text)
    std::filesystem::path path;  // the lesson file, for messages
};

class LessonIndex {
  public:
    // Ordered by "sort", stably, 0 when missing. Read-only: the cascade's
    // answers are prepared from it once.
    const std::vector<base::Json> entries;
    std::filesystem::path wordfiles_dir;  // where the lesson files are

    // Reads and orders the index. Without `wordfiles_dir` the lesson files
    // are in "wordfiles" beside the folder that holds wordlists.json.
    // IOError when the index cannot be read; ValueError when it is not UTF-8
    // (a byte-order mark is skipped), not JSON, or not shaped as an index
    // (a "fileOptions" that is not a list, an entry that is not an object, a
    // "sort" that is not a number); LookupError when it has no "fileOptions".
    explicit LessonIndex(const std::filesystem::path& wordlists_path,
                         const std::filesystem::path& wordfiles_dir = {});

    // Distinct values of each cascade level, in order of first occurrence.
    std::vector<Value> types() const;
    std::vector<Value> classes(const Value& user_target) const;
    std::vector<Value> contents(const Value& user_target, const Value& cls) const;
    // The matching entries, in index order.
    std::vector<base::Json> lessons(const Value& user_target, const Value& cls,
                                    const Value& letter_group) const;
    // The first matching entry. LookupError "no lesson A/B/C/D" when none matches.
    const base::Json& find(const Value& user_target, const Value& cls, const Value& letter_group,
                           const Value& display) const;

    // A lesson file's text: strict UTF-8 without its byte-order mark, else
    // strict Windows-1252, else UTF-8 with U+FFFD for ill-formed bytes.
    // IOError when the file cannot be read; ValueError when it holds more
    // than base::MAX_TEXT_FILE_BYTES.
    static std::string _read(const std::filesystem::path& path);

    // The path of the entry's lesson file, read or not. LookupError when the
    // entry has no "fileName"; ValueError when it is not a text or leads
    // outside the lesson folder.
    std::filesystem::path file(const base::Json& entry) const;

    // The entry's lesson file: a generator lesson when "fileName" ends in ".json" (any
    // case), else a text. LookupError when the entry has no "fileName";
    // ValueError when it is not a text or leads outside the lesson folder, or
    // the generator lesson is not JSON; IOError and ValueError as _read().
    LoadedLesson load(const base::Json& entry) const;

    // The lesson's cards: a generator lesson generated into practice text and cut at
    // spaces, a text cut as its "newlineChunking" says; shuffled by units
    // when asked, drawing after the generation from the same generator.
    // Fails as load() and generate(), and with ValueError "lesson file {path}:
    // card {n} holds {count} characters, more than {max}" for a card of a text
    // longer than morse::limits::MAX_CARD_CHARACTERS.
    std::vector<Word> cards(const base::Json& entry, const Settings& settings, bool shuffle = false,
                            base::Rng& rng = base::default_rng()) const;

  private:
    // The cascade is answered on numbers: per level (user target, class,
    // letter group, display) the distinct values in order of first occurrence
    // and their numbers, and per entry the number of its value at each level.
    // Values are ordered as JSON, which makes 1 and 1.0 one value, as
    // equality does; an absent value is a value of its own.
    static constexpr size_t kLevels = 4;
    std::array<std::vector<Value>, kLevels> level_values_;
    std::array<std::map<Value, int>, kLevels> numbers_;
    std::vector<std::array<int, kLevels>> rows_;

    using Criteria = std::array<int, kLevels>;
    Criteria criteria(const Value& user_target, const Value& cls, const Value& letter_group,
                      const Value& display) const;
    std::vector<Value> distinct(size_t level, const Criteria& criteria) const;
};

// A cascade value as text: a text as it is, absent as "(none)", any other
// JSON value in its JSON form.
std::string value_text(const Value& value);

}  // namespace lessons
