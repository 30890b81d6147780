/*
 * Keeps names from lesson data inside their folder and works out where the data's parts sit around
 * the index.
 */
#include "orvy_lessons/data_paths.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"

namespace lessons {

namespace fs = std::filesystem;

fs::path file_in(const fs::path& folder, std::string_view name, std::string_view what) {
    // Normalizing first folds inner "..": "a/../b.txt" becomes "b.txt" and passes, "a/../../b.txt"
    // becomes "../b.txt", so testing the first component is enough.
    const fs::path relative = base::path_from_utf8(name).lexically_normal();
    if (relative.has_root_name() || relative.has_root_directory() ||
        (!relative.empty() && *relative.begin() == ".."))
        throw base::ValueError(std::string(what) + " " + base::quote(name) + " is not a file in " +
                               base::display(folder));
    return folder / relative;
}

DataLayout data_layout(const fs::path& wordlists, const fs::path& wordfiles,
                       const fs::path& wordify, const fs::path& presets) {
    // A bare "wordlists.json" has no parent folder until it is made absolute. The ".." disappears
    // in part(), which normalizes the joined path.
    const fs::path src = fs::absolute(wordlists).parent_path() / "..";
    const auto part = [&src](const fs::path& given, const fs::path& in_layout) {
        return !given.empty() ? given : (src / in_layout).lexically_normal();
    };
    return {wordlists, part(wordfiles, "wordfiles"),
            part(wordify, fs::path("configs") / "wordify.json"), part(presets, "presets")};
}

}  // namespace lessons
