/*
 * Prints the installation report from top to bottom, asking each question just before its line is
 * written, so a slow network check does not hold back what is already known. An unknown version or
 * file count becomes text such as "could not check" or "?" and the report goes on. The installed
 * version comes from the manifest, while update_available() does its own comparison; the versions
 * are shortened here for display only.
 */
#include "orvy_setup/status.h"

#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "orvy_setup/app_version.h"
#include "orvy_setup/components.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/voices.h"

namespace setup {

namespace {

// The first `n` characters (not bytes) of a text.
std::string first_chars(const std::string& text, std::size_t n) {
    // Cutting by code points keeps a multi-byte character whole; a text shorter than `n` comes
    // back entire, as substr() clamps the length.
    const std::u32string chars = base::to_u32(text);
    return base::to_utf8(std::u32string_view(chars).substr(0, n));
}

std::string absolute_text(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return base::display(ec ? path : absolute);
}

void line(std::ostream& out, const std::string& text) {
    out << text << '\n' << std::flush;
}

std::string files_text(const Manifest& info) {
    const auto files = info.find("files");
    if (files == info.end() || files->is_null()) return "?";
    // dump() would put quotes around a string, so strings are taken as they are; a number such as
    // 412 becomes "412".
    return files->is_string() ? files->get<std::string>() : files->dump();
}

}  // namespace

void print_status(std::ostream& out) {
    line(out, std::string(APP_NAME) + " " + std::string(APP_VERSION));

    const AppUpdate app = app_update_available();
    if (app.version)
        line(out,
             "  published  " + *app.version + (app.newer ? "  UPDATE AVAILABLE" : "  up to date"));
    else
        line(out, "  published  could not check");

    const fs::path app_folder = app_dir();
    line(out, "app folder   " + base::display(app_folder));
    const std::string absolute_app = absolute_text(app_folder);
    const std::string absolute_user = absolute_text(user_dir());
    const bool per_user = absolute_app.compare(0, absolute_user.size(), absolute_user) == 0;
    line(out, std::string(13, ' ') + (per_user ? "(per-user)" : "(beside the app)"));

    const fs::path data = data_dir();
    line(out, "lesson data  " + base::display(data));
    line(out, std::string("  installed  ") + (have_data() ? "True" : "False"));

    const Manifest info = read_manifest();
    // read_manifest() gives an empty object for a missing or unreadable manifest, and the version
    // line is then left out.
    if (!info.empty()) {
        const auto version = info.find("version");
        std::string shown;
        if (version != info.end() && !version->is_null())
            shown = version->is_string() ? version->get<std::string>() : version->dump();
        // Covers an absent, null or empty version alike.
        if (shown.empty()) shown = "?";
        line(out, "  version    " + first_chars(shown, 12) + "  (" + files_text(info) + " files)");
    }

    const DataUpdate remote = update_available();
    // Without a version no answer was obtained, so neither verdict is printed; `available` alone
    // is false then too and would read as up to date.
    if (remote.version)
        line(out, "  remote     " + first_chars(*remote.version, 12) +
                      (remote.available ? "  UPDATE AVAILABLE" : "  up to date"));
    else
        line(out, "  remote     could not check (offline?)");

    const auto cover = default_artwork();
    line(out, "cover art    " + (cover ? base::display(*cover) : std::string("none bundled")));

    const auto voices = installed_voices();
    line(out, "voices       " + std::to_string(voices.size()));
    for (const auto& model : voices)
        line(out, "  " + base::display(model));

    const auto missing = missing_packages();
    if (!missing.empty()) {
        line(out, "missing packages:");
        for (const auto& component : missing)
            line(out, missing_line(component));
        // One command covers the whole list, so it follows the loop.
        line(out, "  " + install_command(missing));
    }
}

}  // namespace setup
