// The club's presets and the playback settings they control.
//
//   voice::PresetLibrary library("data/src/presets");
//   auto names = library.options("BC1");                 // (display, file name) pairs
//   auto [file, preset] = library.load("BC1", "Recognition");
//   lessons::Settings settings;
//   voice::Playback playback;
//   voice::apply_preset(preset, settings, playback);     // then the caller's own values
//
// The club edits these files by hand: numbers come as texts, flags as "Yes"
// or 1, keys repeat. Every preset value is converted; only a number outside
// the limits fails.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_file.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/settings.h"

namespace voice {

// One preset: each "key" of its "morseSettings" to its "value" (a later
// repeat of a key wins).
using Preset = std::map<std::string, base::Json>;

// A preset value as a number: a JSON number as it is, true and false as 1
// and 0, a text in decimal notation (sign, fraction and exponent allowed,
// surrounding whitespace ignored). Anything else, a missing value (nullopt)
// included, gives `fallback`; so does a text that names no finite number
// ("inf", "nan", "1e999").
double _num(const lessons::Value& v, double fallback = 0.0);

// A preset value as a flag: a JSON boolean as it is; otherwise true only
// when its text form, trimmed and lower-cased, is "true", "1" or "yes" (so
// the whole number 1 is true, 1.0 and null are false).
bool _bool(const lessons::Value& v);

// How a card is laid out in time.
struct Playback {
    bool voice_enabled = true;         // the card's spoken text is synthesized
    bool voice_spelling = true;        // cards are spelled character by character
    bool speak_first = false;          // the voice comes before the Morse
    double thinking_time = 0.0;        // seconds between the two halves of a card
    double after_thinking_time = 0.0;  // seconds after a card's content
    int repeats = 0;                   // extra plays of the card's Morse
    double repeat_spacing = 0.0;       // word spaces between two plays of the Morse
    double card_space = 0.0;           // seconds after each card

    // How often the Morse plays: 1 for no repeats, else repeats + 1 (0 or
    // less for a negative count).
    long long plays() const;
    // "speakFirst=False plays=1 spacing=0ws think=0s after=0s spelling".
    std::string describe() const;
};

// The presets folder: config.json, the set files in "sets" and the preset
// files in "configs". config.json is read once; set and preset files at
// every call.
class PresetLibrary {
  public:
    std::filesystem::path dir;
    base::Json config;

    // Reads config.json (UTF-8, a byte-order mark skipped). IOError when it
    // cannot be read; ValueError when it is not JSON.
    explicit PresetLibrary(const std::filesystem::path& presets_dir);

    // The class's set file: the "defaultSetFile", else the first letter
    // group's "setFile", of the first entry for the class (names compared
    // upper-cased) that has one. LookupError when config.json has no
    // "classes", an entry no "className" or that first letter group no
    // "setFile"; ValueError when one of these is not of its type.
    std::optional<std::string> _set_file(std::string_view cls) const;

    // The class's presets as (display name, file name) pairs in file order;
    // empty when the class has no set file or the set file does not exist.
    // Fails as _set_file(); ValueError when the set file is not JSON or
    // lies outside "sets"; LookupError when it has no "options" or an option
    // no "display" or "filename".
    std::vector<std::pair<std::string, std::string>> options(std::string_view cls) const;

    // Why the preset of file name `file` (as options() gives it) cannot be
    // loaded: "its file {file} is missing" when "configs" holds no such file;
    // std::nullopt when it is there. ValueError when it lies outside "configs".
    std::optional<std::string> unavailable(std::string_view file) const;

    // The preset `display` of the class: matched by display name (upper-
    // cased), else by file name with or without ".json". Returns the matched
    // file name and the preset. LookupError "no preset 'Fast' for K7.
    // available: Familiarity, Recognition" when nothing matches, and when
    // the preset file has no "morseSettings" or an element no "key" or
    // "value"; IOError when the preset file cannot be read; ValueError when
    // it is not JSON or lies outside "configs". Fails as options().
    std::pair<std::string, Preset> load(std::string_view cls, std::string_view display) const;

    // The files that load() reads for the class's preset of file name
    // `file`: config.json, the class's set file and the preset file. Fails
    // as _set_file(); ValueError when a name leads outside its folder.
    std::vector<std::filesystem::path> files(std::string_view cls, std::string_view file) const;
};

// Overlays the preset on the settings and the playback, key by key in a
// fixed order; keys the preset does not hold change nothing. A value that
// names no number takes its fallback; a number outside its range in
// morse_render/limits.h (speeds, pauses, group sizes, repeats) is refused with
// ValueError "{source}, key 'wpm': 1e-300 is out of range (1 to 100 wpm)",
// `source` naming the preset file.
void apply_preset(const Preset& preset, lessons::Settings& settings, Playback& playback,
                  const std::string& source = "preset");

}  // namespace voice
