// Lesson files: decoding whatever encoding the club saved them in, and
// turning an entry into its cards.
#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/practice.h"

namespace lessons {

namespace fs = std::filesystem;

namespace {

// The lesson file of an entry: the index comes with downloaded data and
// names the file to read, which must be inside the lesson folder.
fs::path lesson_path(const fs::path& folder, const base::Json& entry) {
    const auto it = entry.find("fileName");
    // Both checks come before the name is used, so a broken entry fails with a message about the
    // entry and not about a path.
    if (it == entry.end())
        throw base::LookupError("lesson entry has no " + base::quote("fileName"));
    if (!it->is_string())
        throw base::ValueError("lesson entry: " + base::quote("fileName") + " is not a text");
    return file_in(folder, it->get_ref<const std::string&>(), "lesson file name");
}

}  // namespace

std::string LessonIndex::_read(const fs::path& path) {
    return base::decode_text(base::read_file(path, base::MAX_TEXT_FILE_BYTES));
}

fs::path LessonIndex::file(const base::Json& entry) const {
    return lesson_path(wordfiles_dir, entry);
}

LoadedLesson LessonIndex::load(const base::Json& entry) const {
    // Calling file() first checks that "fileName" is present, is a text and stays inside the
    // folder, before anything is read.
    const fs::path path = file(entry);
    std::string text = _read(path);
    // The unchecked access is valid only because file() has already thrown for a missing or
    // non-text name. The lower-cased copy serves the ending test alone; the path keeps its case.
    const std::string name = base::lower(entry["fileName"].get_ref<const std::string&>());
    if (name.ends_with(".json"))
        return {LoadedLesson::generator, base::parse_json(text, base::display(path)), {}, path};
    std::string body;
    body.reserve(text.size());
    // Drops a CR only when an LF follows directly: "a\r\nb" becomes "a\nb", while a lone CR stays
    // and "\r\r\n" keeps its first CR.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) body += text[i];
    return {LoadedLesson::text, {}, std::move(body), path};
}

std::vector<Word> LessonIndex::cards(const base::Json& entry, const Settings& settings,
                                     bool shuffle, base::Rng& rng) const {
    const LoadedLesson lesson = load(entry);
    std::vector<Word> cards;
    if (lesson.kind == LoadedLesson::generator) {
        // The generation draws from rng before the shuffle below does, so changing their order
        // would change the cards that a seed gives.
        cards = get_words(generate(lesson.data, settings, false, rng,
                                   "lesson file " + base::display(lesson.path)));
    } else {
        const auto chunking = entry.find("newlineChunking");
        cards = get_words(lesson.body, chunking != entry.end() && truthy(*chunking));
    }
    // Counts decoded characters, not UTF-8 bytes. The check runs before the shuffle, so the card
    // number in the message is the position in the unshuffled lesson.
    for (size_t i = 0; i < cards.size(); ++i)
        if (const size_t n = base::to_u32(cards[i].source()).size();
            n > morse::limits::MAX_CARD_CHARACTERS)
            throw base::ValueError("lesson file " + base::display(lesson.path) + ": card " +
                                   std::to_string(i + 1) + " holds " + std::to_string(n) +
                                   " characters, more than " +
                                   std::to_string(morse::limits::MAX_CARD_CHARACTERS));
    // Shuffling works on the units built from the cards, and flatten() turns them back into a
    // plain list of cards.
    if (shuffle) cards = flatten(shuffle_units(build_units(cards), rng));
    return cards;
}

}  // namespace lessons
