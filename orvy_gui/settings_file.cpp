#include "orvy_gui/settings_file.h"

#include "base/json_file.h"

namespace gui {

base::Json load_config(const std::filesystem::path& path) {
    try {
        auto value = base::read_json(path);
        if (value.is_object()) return value;
    } catch (...) {
        // Missing, unreadable or malformed: the application starts from its defaults.
    }
    return base::Json::object();
}

bool save_config(const std::filesystem::path& path, const base::Json& cfg) {
    try {
        base::write_json_atomic(path, cfg, 2);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<std::string> config_text(const base::Json& cfg, std::string_view key) {
    if (!cfg.is_object()) return std::nullopt;
    const auto it = cfg.find(key);
    if (it == cfg.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return std::nullopt;
}

}  // namespace gui
