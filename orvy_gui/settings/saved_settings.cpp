/*
 * Moves the window's values to and from the settings file's JSON by walking one table. Each row
 * names a key, gives a function that reaches its member in SavedSettings, and tells how a stored
 * value is restored. read_settings() and write_settings() both loop over that table, so neither
 * names a setting itself. The row with a memory accessor has no text accessor, so both loops must
 * test `memory` before they call `value`.
 */
#include "orvy_gui/settings/saved_settings.h"

#include "base/text.h"
#include "orvy_gui/settings/settings_file.h"

namespace gui {

namespace {

using S = SavedSettings;

// The memory of shown values stored at `it`: each choice an object of texts.
ChoiceMemory memory_from(std::string_view key, const base::Json& stored,
                         std::vector<std::string>* notes) {
    // Damage is contained at the level where it is found: a value that is no object gives an empty
    // memory, a bad choice is skipped alone, and the other choices still load. Both cases add a
    // note when the caller passed a list for them.
    ChoiceMemory out;
    const auto note = [&](const std::string& what) {
        if (notes) notes->push_back("settings: " + base::quote(key) + " " + what);
    };
    if (!stored.is_object()) {
        note("is not an object; the presets' values are used");
        return out;
    }
    for (const auto& [choice, values] : stored.items()) {
        if (!values.is_object()) {
            note("holds " + base::quote(choice) + " that is not an object; it is left out");
            continue;
        }
        ShownValues shown;
        for (const auto& [name, value] : values.items()) {
            // Only strings are taken here. A number such as 20 is passed over without a note,
            // unlike the top-level keys, where config_text() turns it into "20".
            if (value.is_string()) shown[name] = value.get<std::string>();
        }
        out[choice] = std::move(shown);
    }
    return out;
}

}  // namespace

// A row of the table: a text of the window's own, or one of the Lesson
// panel's choice or the lesson's settings, which a job carries too.
#define WINDOW(key, member, restore)                                         \
    SettingKey {                                                             \
        key, [](S& s) -> std::string& { return s.member; }, Restore::restore \
    }
// The nullptr fills the `memory` field so that the last value, true, lands on `job`. A new field
// in SettingKey placed before `job` would need a matching argument here.
#define JOB(key, member, restore)                                                           \
    SettingKey {                                                                            \
        key, [](S& s) -> std::string& { return s.member; }, Restore::restore, nullptr, true \
    }

// Row order matters, because keys new to a file are added in this order. The lambdas capture
// nothing, which is what lets them convert to the plain function pointers SettingKey holds. The
// table is filled during start-up, so initialisers of globals in other source files must not rely
// on it.
const std::vector<SettingKey> SETTING_KEYS = {
    WINDOW("wordlists", wordlists, always),
    WINDOW("outdir", output.outdir, unless_empty),
    JOB("voice", lesson.voice, unless_empty),
    JOB("letters", choice.letters, unless_empty),
    JOB("mins", lesson.mins, unless_empty),
    JOB("cw_gain", lesson.cw_gain, unless_empty),
    JOB("voice_gain", lesson.voice_gain, unless_empty),
    JOB("voice_rate", lesson.voice_rate, unless_empty),
    JOB("bitrate", lesson.bitrate, unless_empty),
    WINDOW("artwork", output.artwork, unless_empty),
    WINDOW("album_mode", output.album_mode, always),
    WINDOW("vlc_ip", vlc_ip, always),
    WINDOW("theme", theme, always),
    JOB("who", choice.who, always),
    JOB("cls", choice.cls, always),
    JOB("group", choice.group, always),
    JOB("lesson", choice.lesson, always),
    JOB("preset", choice.preset, always),
    JOB("loudness", lesson.loudness, unless_empty),
    JOB("voice_balance", lesson.voice_balance, unless_empty),
    JOB("keep_alive", lesson.keep_alive, unless_empty),
    JOB("snr", lesson.band.snr, unless_empty),
    JOB("crackles", lesson.band.crackles, unless_empty),
    JOB("qsb_depth", lesson.band.qsb_depth, unless_empty),
    JOB("qsb_period", lesson.band.qsb_period, unless_empty),
    JOB("qrm", lesson.band.qrm, unless_empty),
    JOB("pitch_range", lesson.band.pitch_range, unless_empty),
    WINDOW("render_workers", render_workers, read_only),
    {"shown", nullptr, Restore::always, [](S& s) -> ChoiceMemory& { return s.shown; }},
    // What a preset fills: kept for each choice under "shown", and in a job.
    JOB("wpm", lesson.wpm, job_only),
    JOB("fwpm", lesson.fwpm, job_only),
    JOB("freq", lesson.freq, job_only),
    JOB("delay_before", lesson.delay_before, job_only),
    JOB("delay_after", lesson.delay_after, job_only),
};

#undef WINDOW
#undef JOB

// `values` is taken by copy: the accessors need a modifiable object, and the caller's own stays as
// it was. Whatever the file does not supply keeps the value passed in, and a `cfg` that is no
// object changes nothing at all.
SavedSettings read_settings(const base::Json& cfg, SavedSettings values,
                            std::vector<std::string>* notes) {
    if (!cfg.is_object()) return values;
    for (const SettingKey& key : SETTING_KEYS) {
        if (key.restore == Restore::job_only) continue;
        const auto it = cfg.find(key.key);
        if (it == cfg.end() || it->is_null()) continue;
        if (key.memory) {
            // Replaces the whole memory instead of merging, so choices passed in through `values`
            // are gone even when the stored value turns out unusable.
            key.memory(values) = memory_from(key.key, *it, notes);
            continue;
        }
        const auto text = config_text(cfg, key.key);
        if (!text) {
            // Missing and null keys were skipped above and config_text() converts strings, numbers
            // and booleans, so what arrives here is a list or an object.
            if (notes)
                notes->push_back("settings: " + base::quote(key.key) + " holds " +
                                 (it->is_array() ? "a list" : "an object") +
                                 ", not a text; the default is used");
            continue;
        }
        // A stored "" for "outdir" leaves the given folder in place, while a stored "" for
        // "vlc_ip" clears the address, because that row restores always.
        if (key.restore == Restore::unless_empty && text->empty()) continue;
        key.value(values) = *text;
    }
    return values;
}

// Taken by copy because the accessors return modifiable references. Keys of read-only and job-only
// rows are not touched, so a "render_workers" set by hand in the file survives each save.
void write_settings(base::Json& cfg, SavedSettings values) {
    if (!cfg.is_object()) cfg = base::Json::object();
    for (const SettingKey& key : SETTING_KEYS) {
        if (key.memory) {
            // Written only once there is something to keep, so that a file
            // of an earlier version reads back as it was.
            const ChoiceMemory& memory = key.memory(values);
            // An empty memory is still written when the key exists, so that old entries in the
            // file are cleared.
            if (memory.empty() && !cfg.contains(key.key)) continue;
            // Built afresh, so choices no longer in the memory vanish from the file. A choice
            // without any values never reaches the inner loop and leaves no entry.
            base::Json object = base::Json::object();
            for (const auto& [choice, shown] : memory)
                for (const auto& [name, text] : shown)
                    object[choice][name] = text;
            cfg[std::string(key.key)] = std::move(object);
        } else if (key.restore != Restore::read_only && key.restore != Restore::job_only) {
            cfg[std::string(key.key)] = key.value(values);
        }
    }
}

}  // namespace gui
