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

const std::vector<SettingKey> SETTING_KEYS = {
    {"wordlists", [](S& s) -> std::string& { return s.wordlists; }, Restore::always},
    {"outdir", [](S& s) -> std::string& { return s.output.outdir; }, Restore::unless_empty},
    {"voice", [](S& s) -> std::string& { return s.lesson.voice; }, Restore::unless_empty},
    {"letters", [](S& s) -> std::string& { return s.choice.letters; }, Restore::unless_empty},
    {"mins", [](S& s) -> std::string& { return s.lesson.mins; }, Restore::unless_empty},
    {"cw_gain", [](S& s) -> std::string& { return s.lesson.cw_gain; }, Restore::unless_empty},
    {"voice_gain", [](S& s) -> std::string& { return s.lesson.voice_gain; }, Restore::unless_empty},
    {"voice_rate", [](S& s) -> std::string& { return s.lesson.voice_rate; }, Restore::unless_empty},
    {"bitrate", [](S& s) -> std::string& { return s.lesson.bitrate; }, Restore::unless_empty},
    {"artwork", [](S& s) -> std::string& { return s.output.artwork; }, Restore::unless_empty},
    {"album_mode", [](S& s) -> std::string& { return s.output.album_mode; }, Restore::always},
    {"vlc_ip", [](S& s) -> std::string& { return s.vlc_ip; }, Restore::always},
    {"theme", [](S& s) -> std::string& { return s.theme; }, Restore::always},
    {"who", [](S& s) -> std::string& { return s.choice.who; }, Restore::always},
    {"cls", [](S& s) -> std::string& { return s.choice.cls; }, Restore::always},
    {"group", [](S& s) -> std::string& { return s.choice.group; }, Restore::always},
    {"lesson", [](S& s) -> std::string& { return s.choice.lesson; }, Restore::always},
    {"preset", [](S& s) -> std::string& { return s.choice.preset; }, Restore::always},
    {"loudness", [](S& s) -> std::string& { return s.lesson.loudness; }, Restore::unless_empty},
    {"voice_balance", [](S& s) -> std::string& { return s.lesson.voice_balance; },
     Restore::unless_empty},
    {"keep_alive", [](S& s) -> std::string& { return s.lesson.keep_alive; }, Restore::unless_empty},
    {"render_workers", [](S& s) -> std::string& { return s.render_workers; }, Restore::read_only},
    {"shown", nullptr, Restore::always, [](S& s) -> ChoiceMemory& { return s.shown; }},
};

SavedSettings read_settings(const base::Json& cfg, SavedSettings values,
                            std::vector<std::string>* notes) {
    if (!cfg.is_object()) return values;
    for (const SettingKey& key : SETTING_KEYS) {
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
        } else if (key.restore != Restore::read_only) {
            cfg[std::string(key.key)] = key.value(values);
        }
    }
}

}  // namespace gui
