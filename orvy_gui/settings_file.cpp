/*
 * Loads and saves the settings as one JSON object and works out where they live. Failures never
 * leave load_config() or save_config() as exceptions: they become an empty object or false.
 * config_places() settles a pair of paths, which differ in one case only.
 */
#include "orvy_gui/settings_file.h"

#include <system_error>

#include "base/files.h"
#include "base/json_file.h"
#include "orvy_setup/folders.h"

namespace gui {

base::Json load_config(const std::filesystem::path& path) {
    try {
        auto value = base::read_json(path);
        // A file that parses to an array or a bare value is treated like a missing one, so callers
        // get an object to look keys up in.
        if (value.is_object()) return value;
    } catch (...) {
        // Missing, unreadable or malformed: the application starts from its defaults.
    }
    return base::Json::object();
}

bool save_config(const std::filesystem::path& path, const base::Json& cfg) {
    try {
        std::filesystem::create_directories(path.parent_path());
        base::write_json_atomic(path, cfg, 2);
        return true;
    } catch (...) {
        return false;
    }
}

std::filesystem::path user_config_path() {
    const auto folder = setup::config_dir();
    return folder.empty() ? folder : folder / CONFIG_NAME;
}

ConfigPlaces config_places(const std::filesystem::path& beside, const std::filesystem::path& user,
                           bool beside_writable) {
    // With an error code, exists() answers false on failure instead of throwing.
    std::error_code ec;
    const bool beside_there = std::filesystem::exists(beside, ec);
    const bool user_there = !user.empty() && std::filesystem::exists(user, ec);
    // A `beside` file that cannot be written still counts while there is no user file; the pair is
    // then {beside, user}. Once the user file exists, both paths are the user's.
    if (beside_there && (beside_writable || !user_there))
        return {beside, beside_writable || user.empty() ? beside : user};
    if (user.empty()) return {beside, beside};
    return {user, user};
}

std::optional<std::string> config_text(const base::Json& cfg, std::string_view key) {
    if (!cfg.is_object()) return std::nullopt;
    const auto it = cfg.find(key);
    if (it == cfg.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    // A number or boolean comes back as its JSON text, so true gives "true"; null, arrays and
    // objects give nothing.
    if (it->is_number() || it->is_boolean()) return it->dump();
    return std::nullopt;
}

}  // namespace gui
