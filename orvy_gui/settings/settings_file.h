// The desktop application's settings file, orvy_gui.json: one JSON object of
// text values, beside the program or in the user's configuration folder. A file that cannot be
// read is never written over: it is kept aside, renamed beside itself with the date, and the
// window is told why. Writing keeps the keys in their order, including
// keys this version does not use, and goes through a temporary file and a
// rename so that a crash while saving never loses the previous settings.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_file.h"

namespace gui {

inline constexpr std::string_view CONFIG_NAME = "orvy_gui.json";

// What reading the settings file found.
struct ConfigRead {
    base::Json cfg = base::Json::object();  // the file's object, keys in their order
    // Empty when the file was read or is missing; else what became of it,
    // for the log and a message box.
    std::string problem;
    // The file that could not be read is still at its place (it could not be
    // renamed, or it is not a file): nothing may be written there.
    bool keep_off = false;
};

// Reads the object stored at `path`. A missing file gives an empty object. A
// file that cannot be read, is not valid UTF-8 JSON, is nested too deeply or
// holds anything but an object at its top is renamed to
// "{name}.broken-{today}" beside itself ("-2", "-3", ... added when that
// name is taken) and gives an empty object and the problem. Never throws.
// `today` is the date as "2026-12-17".
ConfigRead read_config(const std::filesystem::path& path, std::string_view today);

// How read_kept_aside() speaks of a file and what the window does without it.
struct KeptAside {
    std::string what;     // "The settings file"
    std::string instead;  // "the window starts from its defaults"
    // Why an object read is not usable ("" when it is); none: any object is.
    std::function<std::string(const base::Json&)> check;
};

// read_config() for any JSON file the window keeps: a file that cannot be
// read, is not an object, or fails `words.check` is set aside the same way,
// with the problem told in `words`.
ConfigRead read_kept_aside(const std::filesystem::path& path, std::string_view today,
                           const KeptAside& words);

// Today's local date as "2026-12-17".
std::string today_text();

// Writes `cfg` whole, making the folder when it is missing: two-space
// indentation, every non-ASCII character as a \u escape. False, with the file on disk unchanged,
// when it cannot be written; never throws.
bool save_config(const std::filesystem::path& path, const base::Json& cfg);

// The settings file in the user's configuration folder:
// $XDG_CONFIG_HOME/ditmark/orvy_gui.json, else $HOME/.config/ditmark/orvy_gui.json;
// empty when neither variable is set.
std::filesystem::path user_config_path();

// Where the settings file is read and where it is written.
struct ConfigPlaces {
    std::filesystem::path read, write;
};

// The file `beside` the program is read when it is there and it can be
// kept there (`beside_writable`), or when the user's file `user` is not
// there yet; otherwise the user's file is read. The settings are written
// where they were read, except that a file beside the program that cannot
// be written there goes to the user's file.
ConfigPlaces config_places(const std::filesystem::path& beside, const std::filesystem::path& user,
                           bool beside_writable);

// A stored value as the text a field shows: a string as it stands, a number
// or a boolean in its JSON form; std::nullopt when the key is missing or null
// (and for lists and objects, which no field can show).
std::optional<std::string> config_text(const base::Json& cfg, std::string_view key);

}  // namespace gui
