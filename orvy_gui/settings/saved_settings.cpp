#include "orvy_gui/settings/saved_settings.h"

#include "base/text.h"
#include "orvy_gui/settings/settings_file.h"

namespace gui {

namespace {

using S = SavedSettings;

// The memory of shown values stored at `it`: each choice an object of texts.
ChoiceMemory memory_from(std::string_view key, const base::Json& stored,
                         std::vector<std::string>* notes) {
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
            if (value.is_string()) shown[name] = value.get<std::string>();
        }
        out[choice] = std::move(shown);
    }
    return out;
}

}  // namespace

// A row of the table: a text of the window's own, of the Lesson panel's
// choice or of the lesson's settings (the latter two are a job's texts too).
#define WINDOW(key, member, restore)                                         \
    SettingKey {                                                             \
        key, [](S& s) -> std::string& { return s.member; }, Restore::restore \
    }
#define CHOICE(key, member, restore)                                                               \
    SettingKey {                                                                                   \
        key, [](S& s) -> std::string& { return s.choice.member; }, Restore::restore, nullptr, true \
    }
#define LESSON(key, member, restore)                                                               \
    SettingKey {                                                                                   \
        key, [](S& s) -> std::string& { return s.lesson.member; }, Restore::restore, nullptr, true \
    }

const std::vector<SettingKey> SETTING_KEYS = {
    WINDOW("wordlists", wordlists, always),
    WINDOW("outdir", output.outdir, unless_empty),
    LESSON("voice", voice, unless_empty),
    CHOICE("letters", letters, unless_empty),
    LESSON("mins", mins, unless_empty),
    LESSON("cw_gain", cw_gain, unless_empty),
    LESSON("voice_gain", voice_gain, unless_empty),
    LESSON("voice_rate", voice_rate, unless_empty),
    LESSON("bitrate", bitrate, unless_empty),
    WINDOW("artwork", output.artwork, unless_empty),
    WINDOW("album_mode", output.album_mode, always),
    WINDOW("vlc_ip", vlc_ip, always),
    WINDOW("theme", theme, always),
    CHOICE("who", who, always),
    CHOICE("cls", cls, always),
    CHOICE("group", group, always),
    CHOICE("lesson", lesson, always),
    CHOICE("preset", preset, always),
    LESSON("loudness", loudness, unless_empty),
    LESSON("voice_balance", voice_balance, unless_empty),
    LESSON("keep_alive", keep_alive, unless_empty),
    LESSON("snr", band.snr, unless_empty),
    LESSON("crackles", band.crackles, unless_empty),
    LESSON("qsb_depth", band.qsb_depth, unless_empty),
    LESSON("qsb_period", band.qsb_period, unless_empty),
    LESSON("qrm", band.qrm, unless_empty),
    LESSON("pitch_range", band.pitch_range, unless_empty),
    WINDOW("render_workers", render_workers, read_only),
    {"shown", nullptr, Restore::always, [](S& s) -> ChoiceMemory& { return s.shown; }},
    // What a preset fills: kept for each choice under "shown", and in a job.
    LESSON("wpm", wpm, job_only),
    LESSON("fwpm", fwpm, job_only),
    LESSON("freq", freq, job_only),
    LESSON("delay_before", delay_before, job_only),
    LESSON("delay_after", delay_after, job_only),
};

#undef WINDOW
#undef CHOICE
#undef LESSON

SavedSettings read_settings(const base::Json& cfg, SavedSettings values,
                            std::vector<std::string>* notes) {
    if (!cfg.is_object()) return values;
    for (const SettingKey& key : SETTING_KEYS) {
        if (key.restore == Restore::job_only) continue;
        const auto it = cfg.find(key.key);
        if (it == cfg.end() || it->is_null()) continue;
        if (key.memory) {
            key.memory(values) = memory_from(key.key, *it, notes);
            continue;
        }
        const auto text = config_text(cfg, key.key);
        if (!text) {
            if (notes)
                notes->push_back("settings: " + base::quote(key.key) + " holds " +
                                 (it->is_array() ? "a list" : "an object") +
                                 ", not a text; the default is used");
            continue;
        }
        if (key.restore == Restore::unless_empty && text->empty()) continue;
        key.value(values) = *text;
    }
    return values;
}

void write_settings(base::Json& cfg, SavedSettings values) {
    if (!cfg.is_object()) cfg = base::Json::object();
    for (const SettingKey& key : SETTING_KEYS) {
        if (key.memory) {
            // Written only once there is something to keep, so that a file
            // of an earlier version reads back as it was.
            const ChoiceMemory& memory = key.memory(values);
            if (memory.empty() && !cfg.contains(key.key)) continue;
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
