// Lesson selection: loading the lesson data, the cascade of lesson menus,
// filling the settings from the chosen preset, and the voice scan.
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "orvy_gui/app.h"
#include "orvy_gui/cascade.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/fields.h"
#include "orvy_gui/voice_scan.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/settings.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_data.h"

namespace gui {

namespace fs = std::filesystem;

// Pairs each field name with its caption. The order is tied to the values array in _on_preset,
// which is matched by index, so the two must be changed together. _watch_edits uses the same names
// to decide whose edits are tracked.
const std::array<std::pair<const char*, const char*>, 5> App::_PRESET_FIELDS = {{
    {"wpm", "wpm"},
    {"fwpm", "Farnsworth"},
    {"freq", "Tone Hz"},
    {"delay_before", "Delay before"},
    {"delay_after", "Delay after"},
}};

namespace {

void set_list(Choice* menu, const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items)
        list << QString::fromStdString(item);
    menu->setValues(list);
}

// Calling front() on an empty vector is undefined, so an empty list yields empty text, which also
// clears the field of a menu that has nothing to offer.
std::string first_or_empty(const std::vector<std::string>& items) {
    return items.empty() ? std::string() : items.front();
}

// The error_code overload does not throw for a path that cannot be examined, such as one in a
// folder without access; it counts as not existing.
bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

void App::_load_data() {
    const std::string path = field("wordlists");
    if (path.empty() || !path_exists(base::path_from_utf8(path))) {
        say("not found: " + path);
        return;
    }
    try {
        // The whole set or nothing: the lesson data in force stays when any
        // part of the new one fails.
        data = std::make_shared<const voice::LessonData>(
            lessons::data_layout(base::path_from_utf8(path)));
    } catch (const std::exception& e) {
        desktop->show_error(this, "Lesson data", e.what());
        return;
    }
    // The raw pointer is borrowed from data and is good only while that object is held, so each
    // handler fetches it anew instead of storing it.
    const lessons::LessonIndex* index = data->index.get();

    const auto types = value_texts(index->types());
    set_list(cb_who, types);
    // _on_who reads this field, so it has to be set before the call that starts the cascade and
    // fills the remaining menus.
    if (!types.empty()) set_field("who", types.front());
    _on_who();
    _scan_voices();
    say(std::string(setup::APP_NAME) + " v" + std::string(setup::APP_VERSION));
    say("loaded " + std::to_string(index->entries.size()) + " lessons");
    if (!data->wordifier) say("warning: wordify.json not found, voice will be rough");
    if (_qr_missing)
        say("note: the VLC install QR codes need libqrencode (install libqrencode-dev and "
            "rebuild)");
}

// ---- The cascade

void App::_on_who() {
    if (!data) return;
    const lessons::LessonIndex* index = data->index.get();
    // The fields hold display text, so value_of finds the matching index value again. Every level
    // below repeats this from the top, since its list depends on the choices above it.
    const auto who = value_of(index->types(), field("who"));
    const auto classes = value_texts(index->classes(who));
    set_list(cb_cls, classes);
    set_field("cls", first_or_empty(classes));
    _on_cls();
}

void App::_on_cls() {
    if (!data) return;
    const lessons::LessonIndex* index = data->index.get();
    const auto who = value_of(index->types(), field("who"));
    const auto cls = value_of(index->classes(who), field("cls"));
    const auto contents = value_texts(index->contents(who, cls));
    set_list(cb_group, contents);
    set_field("group", first_or_empty(contents));
    if (data->presets) {
        std::vector<std::string> names;
        try {
            for (const auto& option : data->presets->options(field("cls")))
                names.push_back(option.first);
        } catch (const std::exception& e) {
            // A broken set file costs this class its presets, not the cascade.
            say("presets of " + field("cls") + ": " + e.what());
        }
        set_list(cb_preset, names);
        // A preset name that the new class also offers stays selected; otherwise the first one is
        // taken. Moving from a class with presets A and B to one with B and C keeps B but replaces
        // A.
        if (!names.empty() && std::find(names.begin(), names.end(), field("preset")) == names.end())
            set_field("preset", names.front());
        _clear_edits();
        _on_preset(true);
    }
    _on_group();
}

// Ends the cascade: fills the lesson menu, then drops the user's edits and loads the preset's
// values again for the newly selected lesson.
void App::_on_group() {
    if (!data) return;
    const lessons::LessonIndex* index = data->index.get();
    const auto who = value_of(index->types(), field("who"));
    const auto cls = value_of(index->classes(who), field("cls"));
    const auto group = value_of(index->contents(who, cls), field("group"));
    const auto lessons = display_texts(index->lessons(who, cls, group));
    set_list(cb_lesson, lessons);
    set_field("lesson", first_or_empty(lessons));
    _clear_edits();
    _on_preset(true);
    _refresh_steps();
}

// Choosing another lesson discards edited settings and returns to the preset's values.
void App::_on_lesson() {
    if (!data) return;
    _clear_edits();
    _on_preset(true);
    _refresh_steps();
}

// ---- Preset filling

void App::_on_preset(bool force) {
    const std::string name = field("preset");
    if (!data || !data->presets || name.empty()) return;
    voice::Preset preset;
    try {
        preset = data->presets->load(field("cls"), name).second;
    } catch (const std::exception&) {
        return;  // a preset that does not load fills nothing
    }
    lessons::Settings settings;
    voice::Playback playback;
    voice::apply_preset(preset, settings, playback);
    const std::array<double, 5> values = {settings.wpm, settings.fwpm, settings.dit_frequency,
                                          playback.thinking_time, playback.after_thinking_time};

    // This is a copy because set_field below triggers the watcher from _watch_edits, which changes
    // _touched while the loop runs.
    const std::set<std::string> skip = force ? std::set<std::string>() : _touched;
    std::string kept;
    for (size_t i = 0; i < _PRESET_FIELDS.size(); ++i) {
        const std::string field_name = _PRESET_FIELDS[i].first;
        if (skip.count(field_name)) {
            // Builds a comma-separated list: with wpm and freq edited it ends as "wpm, freq".
            kept += (kept.empty() ? "" : ", ") + field_name;
            continue;
        }
        set_field(field_name, base::fmt_g(values[i]));
        // That write was the fill's own, not the user's.
        _touched.erase(field_name);
    }
    if (!kept.empty()) say("preset " + name + ": kept your " + kept);
}

// The watcher fires on writes made by the program as well as by typing, so code that fills these
// fields has to remove the marks afterwards. The fields must be bound before this runs.
void App::_watch_edits() {
    for (const auto& [name, caption] : _PRESET_FIELDS) {
        var(name).on_write([this, name = std::string(name)] { _touched.insert(name); });
    }
}

// Needed even before a forced fill: when no preset loads, _on_preset returns early and would leave
// the old marks in place.
void App::_clear_edits() {
    _touched.clear();
}

// ---- Voices

void App::_scan_voices() {
    std::vector<fs::path> folders;
    try {
        folders.push_back(setup::voices_dir());
    } catch (const std::exception&) {
        // No voices folder can be made: the other folders still count.
    }
    folders.push_back(HERE);
    // The working directory may no longer exist or be readable; with the error code it is then
    // skipped instead of ending the scan.
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec) folders.push_back(cwd);
    folders.push_back(base::path_from_utf8(field("outdir")));

    const auto models = find_voice_models(folders);
    _voice_paths = voice_menu(models);
    std::vector<std::string> labels;
    for (const auto& [label, path] : _voice_paths)
        labels.push_back(label);
    set_list(cb_voice, labels);

    // The field should end up holding a menu label. A current label stays, a path is swapped for
    // the label of the first entry that matches it, and anything else becomes the first label, or
    // empty text when no model was found.
    const std::string current = field("voice");
    const bool known = std::any_of(_voice_paths.begin(), _voice_paths.end(),
                                   [&](const auto& entry) { return entry.first == current; });
    if (!known) {
        // A model path restored from the settings file turns into its label.
        std::string chosen = first_or_empty(labels);
        for (const auto& [label, path] : _voice_paths) {
            if (path == current) {
                chosen = label;
                break;
            }
        }
        set_field("voice", chosen);
    }
    say(std::to_string(models.size()) + " voice model(s)");
}

}  // namespace gui
