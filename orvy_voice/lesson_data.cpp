/*
 * Opens the parts of the lesson data from a layout's paths and holds them through shared pointers
 * to const. The presets are opened in the initializer list, before the constructor's body opens
 * the rules and then the index. Absent presets leave a null pointer, which preset_library() turns
 * into MissingData on use.
 */
#include "orvy_voice/lesson_data.h"

#include <system_error>

#include "base/files.h"

namespace voice {

namespace fs = std::filesystem;

namespace {

// The error_code overload reports failure without throwing, so a path that cannot be examined
// counts as absent.
bool is_there(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

LessonData::LessonData(const lessons::DataLayout& layout_, bool rules_required)
    : layout(layout_), presets(open_presets(layout_)) {
    if (is_there(layout.wordify)) {
        wordifier = std::make_shared<const Wordifier>(layout.wordify);
    } else if (rules_required) {
        throw MissingData("can't find wordify.json at " + base::display(layout.wordify));
    }
    index = std::make_shared<const lessons::LessonIndex>(layout.wordlists, layout.wordfiles);
}

std::shared_ptr<const PresetLibrary> LessonData::open_presets(const lessons::DataLayout& layout) {
    if (!is_there(layout.presets / "config.json")) return nullptr;
    return std::make_shared<const PresetLibrary>(layout.presets);
}

const PresetLibrary& LessonData::preset_library() const {
    if (!presets) throw MissingData("no presets at " + base::display(layout.presets));
    return *presets;
}

}  // namespace voice
