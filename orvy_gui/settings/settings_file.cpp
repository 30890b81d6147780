/*
 * Finds, reads and saves the window's JSON settings. config_places() picks the paths, and
 * read_config() hands its wording to read_kept_aside(), which parses the file or moves an unusable
 * one out of the way. A result with `keep_off` set means the bad file is still in place;
 * save_config() knows nothing of that flag, so the caller must honour it before saving.
 */
#include "orvy_gui/settings/settings_file.h"

#include <ctime>
#include <system_error>

#include "base/files.h"
#include "base/json_file.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace {

// A free name beside `path` for its broken copy; empty when none is found.
std::filesystem::path broken_name(const std::filesystem::path& path, std::string_view today) {
    // The first try has no number and later ones run from "-2" to "-100". With the plain name and
    // "-2" taken, the copy ends in "-3".
    const std::string base_name = base::display(path.filename()) + ".broken-" + std::string(today);
    for (int n = 1; n <= 100; ++n) {
        const std::filesystem::path candidate =
            path.parent_path() /
            base::path_from_utf8(n == 1 ? base_name : base_name + "-" + std::to_string(n));
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)))
            return candidate;
    }
    return {};
}

}  // namespace

ConfigRead read_kept_aside(const std::filesystem::path& path, std::string_view today,
                           const KeptAside& words) {
    namespace fs = std::filesystem;
    ConfigRead out;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing file is the normal first start: an empty object, no problem and `keep_off` false,
    // so saving may create it.
    if (!fs::exists(status)) return out;
    const std::string shown = words.what + " " + base::display(path);
    if (!fs::is_regular_file(status)) {
        out.problem = shown + " is not a file; " + words.instead + " and saves nothing.";
        out.keep_off = true;
        return out;
    }
    // Every way of being unusable ends as text in `reason` and falls through to the renaming
    // below; only a usable object returns from inside the try. An exception thrown by
    // `words.check` is caught too and treated like a parse error.
    std::string reason;
    try {
        auto value = base::read_json(path);
        if (value.is_object()) {
            if (!words.check) {
                out.cfg = std::move(value);
                return out;
            }
            reason = words.check(value);
            if (reason.empty()) {
                out.cfg = std::move(value);
                return out;
            }
        } else {
            reason = "it holds " + std::string(value.type_name()) + ", not an object";
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    const fs::path aside = broken_name(path, today);
    if (!aside.empty()) fs::rename(path, aside, ec);
    // `ec` belongs to the rename here, and it is looked at only when a free name was found.
    if (aside.empty() || ec) {
        out.problem = shown + " cannot be read (" + reason +
                      ") and could not be set aside; it is left as it is, and " + words.instead +
                      " and saves nothing.";
        out.keep_off = true;
        return out;
    }
    out.problem = shown + " cannot be read (" + reason + "). It was kept as " +
                  base::display(aside.filename()) + "; " + words.instead + ".";
    return out;
}

// The empty third member means no check, so any JSON object is accepted.
ConfigRead read_config(const std::filesystem::path& path, std::string_view today) {
    return read_kept_aside(path, today,
                           {"The settings file", "the window starts from its defaults", {}});
}

std::string today_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The date takes ten characters and a closing null, which fits. The fixed year-month-day form
    // also holds no slash, so it can stand in a file name.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool save_config(const std::filesystem::path& path, const base::Json& cfg) {
    // Any exception, from making the folder or from writing, becomes false, so the caller has to
    // look at the result to notice a failed save.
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
    std::error_code ec;
    const bool beside_there = std::filesystem::exists(beside, ec);
    const bool user_there = !user.empty() && std::filesystem::exists(user, ec);
    // With a file beside the program that cannot be written and no user file yet, this reads the
    // one beside and writes to the user's path. Once that save exists, the next call gives the
    // user's file for both, so the saved changes are not hidden by the older file.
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
    // dump() gives the JSON spelling, so 20 becomes "20" and true becomes "true". Strings are
    // handled before this because dump() would put quotes around them.
    if (it->is_number() || it->is_boolean()) return it->dump();
    return std::nullopt;
}

}  // namespace gui
