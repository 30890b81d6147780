// Where Ditmark keeps what it downloads (lesson data, voice models) and where
// it finds the files that come with it (the cover images), plus the product's
// name and version. Every other module asks these functions for those paths.
//
//   fs::path data = setup::data_dir();              // <app folder>/quillbank
//   if (!setup::have_data()) ...offer the download...
//   auto cover = setup::default_artwork();          // std::nullopt when none is bundled
//
// The app folder is "TORVEKdata" beside the program when the program lies
// outside every system location and that folder can be written; otherwise it
// is the per-user folder. TORVEK_DATA_DIR overrides both. Nothing is cached:
// every call looks at the environment and the disk again.
//
// A program in a system location is installed software: what it makes for
// the user goes into the user's folders (output_dir: the music folder's
// "Ditmark"; config_dir: the settings), never into its own folder. A copy
// elsewhere (the build tree, a portable folder) keeps its files beside itself.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace setup {

namespace fs = std::filesystem;

inline constexpr std::string_view APP_NAME = "Ditmark";
// The version, from the project's one statement of it (CMakeLists.txt), so the
// update check, --version and the Debian package all say the same.
inline constexpr std::string_view APP_VERSION = ORVY_APP_VERSION;
// How this copy of the programs was built ("release build", "debug build with
// AddressSanitizer and UndefinedBehaviorSanitizer", ...), for --version.
std::string_view build_kind();
// The cover images that come with the program, in order of preference.
inline constexpr std::array<std::string_view, 2> ARTWORK = {"TORVEK-WEXLOR-dark.jpg",
                                                            "TORVEK-WEXLOR-tight.jpg"};
// Lower-case markers of system locations, matched as substrings.
inline constexpr std::array<std::string_view, 7> _SYSTEM_ROOTS = {
    "program files", "program files (x86)", "programdata", "/applications", "/usr/", "/opt/",
    "/library/"};

// The first of the resource roots (share/ditmark beside the program's folder, as
// installed and in the build tree; the program's folder; the current working
// folder) that holds `name` as a file or folder, joined with it; std::nullopt
// when none does.
std::optional<fs::path> resource(const fs::path& name);

// The first cover image of ARTWORK that resource() finds; std::nullopt when none.
std::optional<fs::path> default_artwork();

// The ARTWORK images that resource() finds, then every .jpg/.jpeg/.png in the
// program's folder (sorted by name, any letter case), each path listed once.
std::vector<fs::path> artwork_choices();

// The folder of the running program, absolute.
fs::path _install_root();

// True when `path`, made absolute, lies in a system location: it ends with
// ".app" or holds ".app/", or holds one of _SYSTEM_ROOTS (backslashes read as
// slashes, letter case ignored).
bool _is_system_path(const fs::path& path);

// Creates `path` with its parents, writes and deletes a probe file in it.
// True when all of that worked; never fails (a folder it created stays).
bool writable(const fs::path& path);

// The per-user folder, created when missing:
// $XDG_DATA_HOME/TORVEKLessons (~/.local/share when unset).
// IOError when it cannot be created or there is no home folder.
fs::path user_dir();

// True when the program in `program_dir` is installed software: that folder
// is a system location (_is_system_path).
bool installed(const fs::path& program_dir);

// The user's configuration folder for Ditmark: $XDG_CONFIG_HOME/ditmark,
// else $HOME/.config/ditmark; empty when neither variable is set. Not created here.
fs::path config_dir();

// The user's music folder: XDG_MUSIC_DIR as user-dirs.dirs in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config) sets it ("$HOME/..."
// or an absolute path), else ~/Music. Empty when there is no home folder.
fs::path music_dir();

// The folder rendered lessons go to unless the user chose one: for an
// installed program music_dir() / "Ditmark" (empty when there is no home
// folder), else program_dir / "output". Not created here.
fs::path output_dir(const fs::path& program_dir);

// The app folder (see the top of this file). TORVEK_DATA_DIR, when set and
// not empty, is created if needed and returned as it stands (relative stays
// relative). IOError when the folder it settles on cannot be created.
fs::path app_dir();

// app folder / "quillbank", where the lesson data is installed; not created here.
fs::path data_dir();

// app folder / "voices", created when missing; IOError when it cannot be.
fs::path voices_dir();

// root / "src" / "wordfilesconfigs" / "wordlists.json"; an empty root means data_dir().
fs::path wordlists_path(const fs::path& root = {});

// True when wordlists_path(root) exists.
bool have_data(const fs::path& root = {});

// The same decisions with the program's folder and the resource roots given,
// so that they can be checked without moving the program.
namespace detail {
std::vector<fs::path> resource_roots();
std::optional<fs::path> find_resource(const std::vector<fs::path>& roots, const fs::path& name);
std::vector<fs::path> artwork_choices(const std::vector<fs::path>& roots,
                                      const fs::path& install_root);
fs::path app_dir(const fs::path& install_root);
}  // namespace detail

}  // namespace setup
