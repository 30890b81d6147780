// The check that unpacked lesson data loads before it replaces the installed
// data. Setup may call only base and the voice downloader, and base knows no
// lesson formats, so the shape the tools' readers need (the lesson index of
// orvy_lessons, the wordify rules and presets of orvy_voice) is judged here;
// the setup tests hold this check and those readers to the same verdicts.
#include <optional>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/json_file.h"
#include "base/text.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/install_steps.h"

namespace setup::install_steps {

namespace {

struct Invalid {
    std::string reason;
};

// How a file of the data is named in messages: its place below the data folder.
std::string name_of(const fs::path& root, const fs::path& path) {
    return base::display(path.lexically_relative(root));
}

// The file at `path` parsed as JSON, named in messages by its place below
// `root`; std::nullopt when nothing is there.
std::optional<base::Json> read_if_present(const fs::path& root, const fs::path& path) {
    const std::string relative = name_of(root, path);
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (status.type() != fs::file_type::regular) throw Invalid{relative + " is not a file"};
    try {
        return base::parse_json(base::read_file(path), relative);
    } catch (const base::Error& e) {
        throw Invalid{e.what()};
    }
}

// The list under `key` of an object read from `relative`.
const base::Json& list_in(const base::Json& json, const char* key, const std::string& relative) {
    const auto it = json.is_object() ? json.find(key) : json.end();
    if (it == json.end() || !it->is_array())
        throw Invalid{"no " + base::quote(key) + " list in " + relative};
    return *it;
}

void check_index(const base::Json& index, const std::string& relative) {
    const base::Json& entries = list_in(index, "fileOptions", relative);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string entry = "lesson entry " + std::to_string(i + 1) + " in " + relative;
        if (!entries[i].is_object()) throw Invalid{entry + " is not an object"};
        const auto sort = entries[i].find("sort");
        if (sort != entries[i].end() && !sort->is_number())
            throw Invalid{entry + ": " + base::quote("sort") + " is not a number"};
    }
}

}  // namespace

void check_lesson_data(const fs::path& root) {
    const fs::path index = wordlists_path(root);
    const fs::path rules = root / "src" / "configs" / "wordify.json";
    const fs::path presets = root / "src" / "presets" / "config.json";
    try {
        const auto index_json = read_if_present(root, index);
        if (!index_json) throw base::RuntimeError("wordlists.json missing from the download");
        check_index(*index_json, name_of(root, index));
        if (const auto rules_json = read_if_present(root, rules))
            list_in(*rules_json, "wordifications", name_of(root, rules));
        read_if_present(root, presets);
    } catch (const Invalid& invalid) {
        throw base::RuntimeError("the download is not valid lesson data: " + invalid.reason);
    }
}

}  // namespace setup::install_steps
