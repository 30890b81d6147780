// The check that unpacked lesson data loads before it replaces the installed
// data. Setup may call only base and the voice downloader, and base knows no
// lesson formats, so the shape the tools' readers need (the lesson index and
// lesson files of orvy_lessons, the wordify rules and presets of orvy_voice)
// is judged here; the setup tests hold this check and those readers to the
// same verdicts.
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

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
        return base::parse_json(base::read_file(path, base::MAX_TEXT_FILE_BYTES), relative);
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

// The file that `name` names in `folder`, when it is a plain
// relative path that stays inside (the readers refuse others when asked for
// them, which is no reason to refuse the whole data).
std::optional<fs::path> named_file(const fs::path& folder, const base::Json& name) {
    if (!name.is_string()) return std::nullopt;
    const fs::path path =
        base::path_from_utf8(name.get_ref<const std::string&>()).lexically_normal();
    if (path.empty() || path.has_root_name() || path.has_root_directory() || *path.begin() == "..")
        return std::nullopt;
    return folder / path;
}

// Collects the files that the data names and lacks, each once.
class Missing {
  public:
    explicit Missing(const fs::path& root) : root_(root) {}
    // True when `path` is there (or is something other than a file, which
    // read_if_present() refuses); otherwise notes it.
    bool there(const fs::path& path, const std::string& named_in) {
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) return true;
        const std::string name = name_of(root_, path);
        if (seen_.insert(name).second)
            warnings_.push_back(name + " is named in " + named_in +
                                " but missing from the download");
        return false;
    }
    std::vector<std::string> take() { return std::move(warnings_); }

  private:
    fs::path root_;
    std::set<std::string> seen_;
    std::vector<std::string> warnings_;
};

// Every lesson file the index names loads as LessonIndex::load() reads it:
// within the size limit, and a generator lesson (".json" in any case) as JSON.
void check_lesson_files(const fs::path& root, const base::Json& index, const std::string& named_in,
                        Missing& missing) {
    const fs::path folder = root / "src" / "wordfiles";
    for (const auto& entry : index["fileOptions"]) {
        const auto name = entry.find("fileName");
        if (name == entry.end()) continue;
        const auto path = named_file(folder, *name);
        if (!path || !missing.there(*path, named_in)) continue;
        const std::string relative = name_of(root, *path);
        std::error_code ec;
        if (fs::symlink_status(*path, ec).type() != fs::file_type::regular)
            throw Invalid{relative + " is not a file"};
        try {
            const std::string text =
                base::decode_text(base::read_file(*path, base::MAX_TEXT_FILE_BYTES));
            if (base::lower(name->get_ref<const std::string&>()).ends_with(".json"))
                base::parse_json(text, relative);
        } catch (const base::Error& e) {
            throw Invalid{e.what()};
        }
    }
}

// The presets the classes name: each set file present holds an "options"
// list, and each preset file its options name holds a "morseSettings" list.
void check_preset_files(const fs::path& root, const base::Json& config, Missing& missing) {
    const fs::path folder = root / "src" / "presets";
    const std::string config_name = name_of(root, folder / "config.json");
    const auto classes = config.is_object() ? config.find("classes") : config.end();
    if (classes == config.end() || !classes->is_array()) return;
    std::vector<base::Json> set_names;
    for (const auto& entry : *classes) {
        if (!entry.is_object()) continue;
        if (const auto set = entry.find("defaultSetFile"); set != entry.end())
            set_names.push_back(*set);
        const auto groups = entry.find("letterGroups");
        if (groups == entry.end() || !groups->is_array()) continue;
        for (const auto& group : *groups)
            if (group.is_object() && group.contains("setFile"))
                set_names.push_back(group["setFile"]);
    }
    for (const auto& set_name : set_names) {
        const auto set_path = named_file(folder / "sets", set_name);
        if (!set_path || !missing.there(*set_path, config_name)) continue;
        const auto set = read_if_present(root, *set_path);
        const std::string set_relative = name_of(root, *set_path);
        for (const auto& option : list_in(*set, "options", set_relative)) {
            const auto file = option.is_object() ? option.find("filename") : option.end();
            if (!option.is_object() || file == option.end()) continue;
            const auto preset_path = named_file(folder / "configs", *file);
            if (!preset_path || !missing.there(*preset_path, set_relative)) continue;
            list_in(*read_if_present(root, *preset_path), "morseSettings",
                    name_of(root, *preset_path));
        }
    }
}

}  // namespace

std::vector<std::string> check_lesson_data(const fs::path& root) {
    const fs::path index = wordlists_path(root);
    const fs::path rules = root / "src" / "configs" / "wordify.json";
    const fs::path presets = root / "src" / "presets" / "config.json";
    Missing missing(root);
    try {
        const auto index_json = read_if_present(root, index);
        if (!index_json) throw base::RuntimeError("wordlists.json missing from the download");
        check_index(*index_json, name_of(root, index));
        check_lesson_files(root, *index_json, name_of(root, index), missing);
        if (const auto rules_json = read_if_present(root, rules))
            list_in(*rules_json, "wordifications", name_of(root, rules));
        if (const auto presets_json = read_if_present(root, presets))
            check_preset_files(root, *presets_json, missing);
    } catch (const Invalid& invalid) {
        throw base::RuntimeError("the download is not valid lesson data: " + invalid.reason);
    }
    return missing.take();
}

}  // namespace setup::install_steps
