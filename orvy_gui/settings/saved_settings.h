// The settings file's keys and the window's values they hold: one table
// (SETTING_KEYS) for reading and writing, which the job list's file reads
// too, so that a new setting is one row here and one member of its panel's
// values (values.h).
//
//   SavedSettings now = ...;                      // the panels' values
//   read_settings(cfg, now, &notes);              // the stored ones over them
//   write_settings(cfg, now);                     // back into the file's object
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json_file.h"
#include "orvy_gui/settings/values.h"

namespace gui {

// Everything the settings file keeps.
struct SavedSettings {
    std::string wordlists;  // the lesson data's wordlists.json
    LessonChoice choice;
    LessonSettings lesson;
    OutputSettings output;
    std::string vlc_ip;
    std::string theme = "light";
    std::string render_workers;  // Render all's jobs at once; read, never written
    ChoiceMemory shown;          // the values shown for each lesson and preset
};

// How a stored value comes back over the window's own.
enum class Restore {
    always,        // as stored, also when empty
    unless_empty,  // an empty stored value keeps the window's default
    read_only,     // read as stored, never written back
    job_only,      // a job's text only, never in the settings file
};

// One key of the settings file and the value it holds: a text, or (with
// `memory` set and `value` null) an object of objects of texts. A text of
// the Lesson panel's choice or of the lesson's settings is a job's text too
// (`job`): the job list keeps it under the same key.
struct SettingKey {
    std::string_view key;
    std::string& (*value)(SavedSettings&);
    Restore restore;
    ChoiceMemory& (*memory)(SavedSettings&) = nullptr;
    bool job = false;
};

// Every key, in the order a new file writes them; the job-only ones last.
extern const std::vector<SettingKey> SETTING_KEYS;

// The values stored in `cfg` (the settings file's object) over `values`. A
// stored text is taken as it is, a number or a boolean as its JSON text; a
// missing or null key keeps the value given. A key holding a list or an
// object keeps it too, and adds a line to `notes` naming the key. In the
// memory of shown values, an entry of the wrong kind is left out the same way.
SavedSettings read_settings(const base::Json& cfg, SavedSettings values,
                            std::vector<std::string>* notes = nullptr);

// Writes every key but the read-only ones into `cfg`, as texts; the other
// keys of `cfg` stay, in their order.
void write_settings(base::Json& cfg, SavedSettings values);

}  // namespace gui
