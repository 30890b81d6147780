// Lesson files: decoding whatever encoding the club saved them in, and
// turning an entry into its cards.
#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/practice.h"

namespace lessons {

namespace fs = std::filesystem;

namespace {

// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<std::string> decode_cp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        const char32_t c = b >= 0xA0 ? b : kCp1252High[b - 0x80];
        if (c == 0) return std::nullopt;
        out += base::to_utf8(c);
    }
    return out;
}

// The lesson file of an entry: the index comes with downloaded data and
// names the file to read, which must be inside the lesson folder.
fs::path lesson_path(const fs::path& folder, const base::Json& entry) {
    const auto it = entry.find("fileName");
    if (it == entry.end())
        throw base::LookupError("lesson entry has no " + base::quote("fileName"));
    if (!it->is_string())
        throw base::ValueError("lesson entry: " + base::quote("fileName") + " is not a text");
    return file_in(folder, it->get_ref<const std::string&>(), "lesson file name");
}

}  // namespace

std::string LessonIndex::_read(const fs::path& path) {
    std::string bytes = base::read_file(path);
    if (base::is_valid_utf8(bytes)) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
        return bytes;
    }
    if (auto text = decode_cp1252(bytes)) return *std::move(text);
    return base::to_utf8(base::to_u32(bytes));
}

fs::path LessonIndex::file(const base::Json& entry) const {
    return lesson_path(wordfiles_dir, entry);
}

LoadedLesson LessonIndex::load(const base::Json& entry) const {
    const fs::path path = file(entry);
    std::string text = _read(path);
    const std::string name = base::lower(entry["fileName"].get_ref<const std::string&>());
    if (name.ends_with(".json"))
        return {LoadedLesson::generator, base::parse_json(text, base::display(path)), {}, path};
    std::string body;
    body.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) body += text[i];
    return {LoadedLesson::text, {}, std::move(body), path};
}

std::vector<Word> LessonIndex::cards(const base::Json& entry, const Settings& settings,
                                     bool shuffle, base::Rng& rng) const {
    const LoadedLesson lesson = load(entry);
    std::vector<Word> cards;
    if (lesson.kind == LoadedLesson::generator) {
        cards = get_words(generate(lesson.data, settings, false, rng,
                                   "lesson file " + base::display(lesson.path)));
    } else {
        const auto chunking = entry.find("newlineChunking");
        cards = get_words(lesson.body, chunking != entry.end() && truthy(*chunking));
    }
    if (shuffle) cards = flatten(shuffle_units(build_units(cards), rng));
    return cards;
}

}  // namespace lessons
