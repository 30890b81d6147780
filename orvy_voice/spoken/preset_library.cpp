// Finding a class's presets in the club's presets folder.
#include <algorithm>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_voice/spoken/presets.h"

namespace voice {

namespace fs = std::filesystem;

namespace {

// The value under `key` of a JSON object read from `where`; LookupError when
// it is missing, ValueError when `object` is not an object.
const base::Json& need(const base::Json& object, const char* key, const std::string& where) {
    // Tested first because find() on a list or a number just gives end(), which would be reported
    // as a missing key. The reference returned points into `object`, which must outlive it.
    if (!object.is_object()) throw base::ValueError(where + " is not a JSON object");
    const auto it = object.find(key);
    if (it == object.end()) throw base::LookupError(where + " has no " + base::quote(key));
    return *it;
}

const std::string& need_text(const base::Json& object, const char* key, const std::string& where) {
    const base::Json& v = need(object, key, where);
    if (!v.is_string()) throw base::ValueError(where + ": " + base::quote(key) + " is not a text");
    return v.get_ref<const std::string&>();
}

const base::Json& need_list(const base::Json& object, const char* key, const std::string& where) {
    const base::Json& v = need(object, key, where);
    if (!v.is_array()) throw base::ValueError(where + ": " + base::quote(key) + " is not a list");
    return v;
}

fs::path set_path(const fs::path& dir, const std::string& name) {
    return lessons::file_in(dir / "sets", name, "set file");
}

fs::path preset_path(const fs::path& dir, const std::string& name) {
    return lessons::file_in(dir / "configs", name, "preset file");
}

}  // namespace

// config.json is read once and kept for the library's life, while set and preset files are read
// anew at each call.
PresetLibrary::PresetLibrary(const fs::path& presets_dir)
    : dir(presets_dir), config(base::read_json(presets_dir / "config.json")) {}

// Finds the set file of a class, its name compared without regard to case. The first matching
// entry that names one decides: its default set file, else that of its first letter group.
std::optional<std::string> PresetLibrary::_set_file(std::string_view cls) const {
    const std::string where = base::display(dir / "config.json");
    const std::string wanted = base::upper(cls);
    for (const auto& entry : need_list(config, "classes", where)) {
        if (base::upper(need_text(entry, "className", where + " class")) != wanted) continue;
        // A value that truthy() rejects counts as absent and the letter groups are tried; any
        // other value that is not a text is an error.
        if (const auto set = entry.find("defaultSetFile");
            set != entry.end() && lessons::truthy(*set))
            return need_text(entry, "defaultSetFile", where + " class");
        if (const auto groups = entry.find("letterGroups");
            groups != entry.end() && lessons::truthy(*groups)) {
            // Relies on truthy() having turned away an empty list, since front() of one is
            // undefined.
            const base::Json& first = need_list(entry, "letterGroups", where + " class").front();
            return need_text(first, "setFile", where + " letter group");
        }
        // A later entry for the same class may still name a set file.
    }
    return std::nullopt;
}

// Pairs of display name and file name, in the order of the set file. A class without a set file
// and a set file that is not on disk both give an empty list; one that is there but malformed
// throws.
std::vector<std::pair<std::string, std::string>> PresetLibrary::options(
    std::string_view cls) const {
    const auto set_file = _set_file(cls);
    if (!set_file) return {};
    const fs::path path = set_path(dir, *set_file);
    if (!fs::exists(path)) return {};
    const std::string where = base::display(path);
    const base::Json set = base::read_json(path);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& option : need_list(set, "options", where))
        out.emplace_back(need_text(option, "display", where + " option"),
                         need_text(option, "filename", where + " option"));
    return out;
}

std::optional<std::string> PresetLibrary::unavailable(std::string_view file) const {
    const fs::path path = preset_path(dir, std::string(file));
    // With the error code, a path that cannot be examined is reported as missing instead of
    // throwing.
    std::error_code ec;
    if (fs::exists(path, ec)) return std::nullopt;
    return "its file " + std::string(file) + " is missing";
}

// Returns the file name as the set file spells it, along with the settings, so a caller who asked
// by display name learns which file was used.
std::pair<std::string, Preset> PresetLibrary::load(std::string_view cls,
                                                   std::string_view display) const {
    const auto choices = options(cls);
    const std::string wanted = base::upper(display);
    // Display names are tried across all choices before any file name, so a display name wins over
    // another option's equal file name. Among equal names the first listed is taken.
    auto match = std::find_if(choices.begin(), choices.end(),
                              [&](const auto& c) { return base::upper(c.first) == wanted; });
    if (match == choices.end())
        match = std::find_if(choices.begin(), choices.end(), [&](const auto& c) {
            // The extension may be left off: "fast" finds "Fast.json", as both sides are compared
            // in capitals.
            const std::string file = base::upper(c.second);
            return file == wanted || file == wanted + ".JSON";
        });
    if (match == choices.end()) {
        std::string names;
        for (const auto& [name, file] : choices) {
            if (!names.empty()) names += ", ";
            names += name;
        }
        throw base::LookupError("no preset " + base::quote(display) + " for " + base::clip(cls) +
                                ". available: " + (names.empty() ? "(none)" : base::clip(names)));
    }

    const fs::path path = preset_path(dir, match->second);
    const std::string where = base::display(path);
    const base::Json file = base::read_json(path);
    Preset preset;
    // When a key is listed twice the later value replaces the earlier. A setting without a key or
    // a value throws, so no partly read preset is returned.
    for (const auto& setting : need_list(file, "morseSettings", where))
        preset[need_text(setting, "key", where + " setting")] =
            need(setting, "value", where + " setting");
    return {match->second, std::move(preset)};
}

// Lists the paths without testing that they exist. `file` is a file name such as load() returns,
// not a display name; the set file is listed only when the class names one.
std::vector<fs::path> PresetLibrary::files(std::string_view cls, std::string_view file) const {
    std::vector<fs::path> out = {dir / "config.json"};
    if (const auto set_file = _set_file(cls)) out.push_back(set_path(dir, *set_file));
    out.push_back(preset_path(dir, std::string(file)));
    return out;
}

}  // namespace voice
