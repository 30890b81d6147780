/*
 * Works out the program's folders from environment variables, the location of the executable and
 * the state of the disk, anew on each call. The public functions gather those inputs and pass them
 * to the detail versions, which take the roots as arguments. Lesson data and voices both hang off
 * app_dir(), which tries the override, then a folder beside the program, then the per-user folder.
 * Looking up a path can therefore create folders on the way. Required folders that cannot be made
 * raise IOError, while optional places such as the music folder come back empty.
 */
#include "orvy_setup/folders.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/executable.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_setup/settings.h"

namespace setup {

namespace {

// The second test catches a path that exists but is no folder. The system's message is added only
// when there is one.
fs::path make_folder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec))
        throw base::IOError("cannot create the folder " + base::display(path) +
                            (ec ? ": " + ec.message() : ""));
    return path;
}

fs::path home_dir() {
    const char* variable = "HOME";
    auto home = env_value(variable);
    if (!home)
        throw base::IOError(std::string("cannot find the home folder: ") + variable +
                            " is not set");
    return base::path_from_utf8(*home);
}

// The length is tested first because the offset is unsigned: for a name shorter than the extension
// the subtraction would wrap and compare() would throw.
bool is_image_name(const std::string& name) {
    const std::string lower = base::lower(name);
    for (std::string_view ext : {".jpg", ".jpeg", ".png"})
        if (lower.size() >= ext.size() &&
            lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    return false;
}

// The folder `key` names in the user-dirs.dirs file at `file`: the lines
// KEY="$HOME/Music" or KEY="/abs/path", shell quoting undone; std::nullopt
// when the file or the key is missing or its value is neither form.
std::optional<fs::path> user_dir_setting(const fs::path& file, std::string_view key,
                                         const fs::path& home) {
    // A missing file is no error here: the first getline fails, and the result stays std::nullopt.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::optional<fs::path> found;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const std::string text = line.substr(first, last - first + 1);
        // The shortest accepted text is KEY="", three characters longer than the key. One
        // character less would let a single quote serve as both the opening and the closing one.
        if (text.size() <= key.size() + 2 || text.compare(0, key.size(), key) != 0 ||
            text[key.size()] != '=' || text[key.size() + 1] != '"' || text.back() != '"')
            continue;
        std::string value;
        for (size_t i = key.size() + 2; i + 1 < text.size(); ++i) {
            // A backslash is dropped and the character after it taken literally, so \$ gives $.
            // The bound keeps a backslash just before the closing quote from pulling that quote
            // into the value.
            if (text[i] == '\\' && i + 2 < text.size()) ++i;
            value += text[i];
        }
        constexpr std::string_view prefix = "$HOME";
        // The name must end right after $HOME, so "$HOMEWORK/x" is not taken for the home folder.
        if (value.compare(0, prefix.size(), prefix) == 0 &&
            (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            const std::string rest = value.substr(prefix.size());
            found = rest.find_first_not_of('/') == std::string::npos
                        ? home
                        : home / base::path_from_utf8(rest.substr(1));
        } else if (!value.empty() && value.front() == '/') {
            // The loop goes on after a match, so the last usable line wins, as it would in a
            // shell.
            found = base::path_from_utf8(value);
        }
    }
    return found;
}

// Compares the spelling of the paths, not the files behind them, and keeps the order in which they
// were first added.
void add_once(std::vector<fs::path>& list, const fs::path& path) {
    const auto text = path.native();
    if (std::none_of(list.begin(), list.end(),
                     [&](const fs::path& p) { return p.native() == text; }))
        list.push_back(path);
}

}  // namespace

namespace detail {

std::vector<fs::path> resource_roots() {
    std::vector<fs::path> roots;
    // Installed, and in the build tree, the resources lie in a folder of their
    // own beside the program's folder; a portable copy carries them beside itself.
    const fs::path program_dir = _install_root();
    // Normalised by text alone, without asking the disk, so that add_once can recognise the same
    // folder when it comes up again as a later root.
    add_once(roots, (program_dir / ORVY_RESOURCES_FROM_PROGRAM).lexically_normal());
    add_once(roots, program_dir);
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec) add_once(roots, cwd);
    return roots;
}

// The order of the roots decides which copy wins. A root that cannot be examined counts as not
// having the file.
std::optional<fs::path> find_resource(const std::vector<fs::path>& roots, const fs::path& name) {
    for (const auto& root : roots) {
        fs::path candidate = root / name;
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::vector<fs::path> artwork_choices(const std::vector<fs::path>& roots,
                                      const fs::path& install_root) {
    std::vector<fs::path> choices;
    for (auto name : ARTWORK)
        if (auto found = find_resource(roots, fs::path(name))) add_once(choices, *found);

    std::error_code ec;
    if (!fs::is_directory(install_root, ec)) return choices;
    std::vector<std::string> names;
    // The error-code forms end the listing on a failure instead of throwing, and the names read so
    // far are still used.
    for (fs::directory_iterator it(install_root, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(base::display(it->path().filename()));
    std::sort(names.begin(), names.end());  // byte order of UTF-8 is code point order
    // Cover images already found in the program's folder are not listed twice, as add_once skips
    // them.
    for (const auto& name : names)
        if (is_image_name(name)) add_once(choices, install_root / base::path_from_utf8(name));
    return choices;
}

fs::path app_dir(const fs::path& install_root) {
    if (auto custom = env_value("TORVEK_DATA_DIR"))
        return make_folder(base::path_from_utf8(*custom));
    const fs::path candidate = install_root / "TORVEKdata";
    // The system test must come first, because writable() creates the folder it tests. For a
    // program in "/opt/ditmark/" nothing is created there, even when the user has the right to.
    if (!_is_system_path(install_root) && writable(candidate)) return candidate;
    return user_dir();
}

}  // namespace detail

std::optional<fs::path> resource(const fs::path& name) {
    return detail::find_resource(detail::resource_roots(), name);
}

std::optional<fs::path> default_artwork() {
    const auto roots = detail::resource_roots();
    for (auto name : ARTWORK)
        if (auto found = detail::find_resource(roots, fs::path(name))) return found;
    return std::nullopt;
}

std::vector<fs::path> artwork_choices() {
    return detail::artwork_choices(detail::resource_roots(), _install_root());
}

fs::path _install_root() {
    return base::executable_path().parent_path();
}

bool _is_system_path(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    std::string text = base::display(absolute);
    std::replace(text.begin(), text.end(), '\\', '/');
    text = base::lower(text);
    const std::string_view app = ".app";
    // Matches a macOS bundle folder itself, as in "/x/Ditmark.app"; the search for ".app/" below
    // covers paths inside one.
    if (text.size() >= app.size() && text.compare(text.size() - app.size(), app.size(), app) == 0)
        return true;
    if (text.find(".app/") != std::string::npos) return true;
    return std::any_of(_SYSTEM_ROOTS.begin(), _SYSTEM_ROOTS.end(), [&](std::string_view marker) {
        return text.find(marker) != std::string::npos;
    });
}

bool writable(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) return false;
    const fs::path probe = path / ".write-test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << 'x';
        out.close();
        // The single byte may sit in the buffer until close(), so a full disk is noticed only
        // here.
        if (!out) {
            fs::remove(probe, ec);
            return false;
        }
    }
    // A folder where files can be written but not deleted counts as not writable.
    return fs::remove(probe, ec) && !ec;
}

fs::path user_dir() {
    auto xdg = env_value("XDG_DATA_HOME");
    // home_dir() runs only when XDG_DATA_HOME gives nothing, so a missing HOME is an error only in
    // that case.
    const fs::path base_dir = xdg ? base::path_from_utf8(*xdg) : home_dir() / ".local" / "share";
    return make_folder(base_dir / "TORVEKLessons");
}

bool installed(const fs::path& program_dir) {
    return _is_system_path(program_dir);
}

fs::path config_dir() {
    if (const auto xdg = env_value("XDG_CONFIG_HOME"))
        return base::path_from_utf8(*xdg) / "ditmark";
    if (const auto home = env_value("HOME"))
        return base::path_from_utf8(*home) / ".config" / "ditmark";
    return {};
}

fs::path music_dir() {
    const auto home = env_value("HOME");
    if (!home) return {};
    const fs::path home_path = base::path_from_utf8(*home);
    const fs::path dirs =
        (env_value("XDG_CONFIG_HOME") ? base::path_from_utf8(*env_value("XDG_CONFIG_HOME"))
                                      : home_path / ".config") /
        "user-dirs.dirs";
    if (auto set = user_dir_setting(dirs, "XDG_MUSIC_DIR", home_path)) return *set;
    return home_path / "Music";
}

fs::path output_dir(const fs::path& program_dir) {
    if (!installed(program_dir)) return program_dir / "output";
    const fs::path music = music_dir();
    // An empty music folder is passed on as it is: joined with APP_NAME it would become the
    // relative path "Ditmark" in the current folder.
    return music.empty() ? music : music / APP_NAME;
}

fs::path app_dir() {
    // With the override set, detail::app_dir returns before it looks at its argument, so the
    // executable's location is not needed.
    if (env_value("TORVEK_DATA_DIR")) return detail::app_dir({});
    return detail::app_dir(_install_root());
}

fs::path data_dir() {
    return app_dir() / "quillbank";
}

fs::path voices_dir() {
    return make_folder(app_dir() / "voices");
}

fs::path wordlists_path(const fs::path& root) {
    const fs::path base_dir = root.empty() ? data_dir() : root;
    return base_dir / "src" / "wordfilesconfigs" / "wordlists.json";
}

// The error code covers only the existence test. An empty root goes through data_dir(), which may
// create the app folder or throw IOError.
bool have_data(const fs::path& root) {
    std::error_code ec;
    return fs::exists(wordlists_path(root), ec);
}

}  // namespace setup
