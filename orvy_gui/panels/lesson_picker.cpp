#include "orvy_gui/panels/lesson_picker.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "orvy_gui/cascade.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/fields.h"
#include "orvy_gui/file_name.h"
#include "orvy_gui/grid.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/settings.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

namespace fs = std::filesystem;

const std::array<std::pair<const char*, const char*>, 5> LessonPicker::PRESET_FIELDS = {{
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

std::string first_or_empty(const std::vector<std::string>& items) {
    return items.empty() ? std::string() : items.front();
}

Choice* find_menu(QGroupBox* box, const char* name) {
    return box->findChild<Choice*>(name);
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

LessonPicker::LessonPicker(Context& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    box_ = panel("Lesson", "Lesson.TLabelframe");
    auto* g = make_grid(box_, 6);
    for (int col : {1, 3, 5})
        g->setColumnStretch(col, 1);
    const auto menu = [&](const char* caption, const char* field, int row, int col,
                          std::function<void()> on_choice, const char* name) {
        Choice* box = combo(ctx.fields, g, caption, field, row, col, std::move(on_choice), true);
        box->setObjectName(name);
        return box;
    };
    menu(
        "For", "who", 0, 0, [this] { on_who(); }, "cb_who");
    menu(
        "Class", "cls", 0, 2, [this] { on_cls(); }, "cb_cls");
    menu(
        "Content", "group", 0, 4, [this] { on_group(); }, "cb_group");
    menu(
        "Lesson", "lesson", 1, 0, [this] { on_lesson(); }, "cb_lesson");
    menu(
        "Preset", "preset", 1, 2, [this] { fill_preset(false); }, "cb_preset");
    menu("Letters", "letters", 1, 4, {}, "cb_letters")->setValues({"plain", "spelled", "phonetic"});
    ctx.set_field("who", "STUDENT");
    ctx.set_field("letters", std::string(voice::WINDOW_DEFAULTS.letters));
}

bool LessonPicker::load(const std::string& path) {
    if (path.empty() || !path_exists(base::path_from_utf8(path))) {
        ctx_.say("not found: " + path);
        return false;
    }
    try {
        data_ = std::make_shared<const voice::LessonData>(
            lessons::data_layout(base::path_from_utf8(path)));
    } catch (const std::exception& e) {
        ctx_.desktop().show_error(ctx_.window, "Lesson data", e.what());
        return false;
    }
    const auto types = value_texts(data_->index->types());
    set_list(find_menu(box_, "cb_who"), types);
    if (!types.empty()) ctx_.set_field("who", types.front());
    on_who();
    return true;
}

void LessonPicker::restore_choice() {
    if (!data_) return;
    const struct Level {
        const char* field;
        const char* menu;
        void (LessonPicker::*then)();
    } levels[] = {{"who", "cb_who", &LessonPicker::on_who},
                  {"cls", "cb_cls", &LessonPicker::on_cls},
                  {"group", "cb_group", &LessonPicker::on_group},
                  {"lesson", "cb_lesson", &LessonPicker::on_lesson}};
    for (const Level& level : levels) {
        const auto stored = ctx_.stored(level.field);
        if (!stored ||
            !find_menu(box_, level.menu)->values().contains(QString::fromStdString(*stored)))
            return;
        if (ctx_.field(level.field) == *stored) continue;
        ctx_.set_field(level.field, *stored);
        (this->*level.then)();
    }
    const auto preset = ctx_.stored("preset");
    Choice* presets = find_menu(box_, "cb_preset");
    const int index =
        preset ? static_cast<int>(presets->values().indexOf(QString::fromStdString(*preset))) : -1;
    if (index < 0 || !presets->isAvailable(index) || ctx_.field("preset") == *preset) return;
    ctx_.set_field("preset", *preset);
    touched_.clear();
    fill_preset(true);
}

void LessonPicker::report_loaded() {
    ctx_.say(std::string(setup::APP_NAME) + " v" + std::string(setup::APP_VERSION));
    ctx_.say("loaded " + std::to_string(data_->index->entries.size()) + " lessons");
    if (!data_->wordifier) ctx_.say("warning: wordify.json not found, voice will be rough");
}

// ---- The cascade

void LessonPicker::on_who() {
    if (!data_) return;
    const lessons::LessonIndex* index = data_->index.get();
    const auto who = value_of(index->types(), ctx_.field("who"));
    const auto classes = value_texts(index->classes(who));
    set_list(find_menu(box_, "cb_cls"), classes);
    ctx_.set_field("cls", first_or_empty(classes));
    on_cls();
}

void LessonPicker::on_cls() {
    if (!data_) return;
    const lessons::LessonIndex* index = data_->index.get();
    const auto who = value_of(index->types(), ctx_.field("who"));
    const auto cls = value_of(index->classes(who), ctx_.field("cls"));
    const auto contents = value_texts(index->contents(who, cls));
    set_list(find_menu(box_, "cb_group"), contents);
    ctx_.set_field("group", first_or_empty(contents));
    list_presets();
    touched_.clear();
    fill_preset(true);
    on_group();
}

void LessonPicker::on_group() {
    if (!data_) return;
    const lessons::LessonIndex* index = data_->index.get();
    const auto who = value_of(index->types(), ctx_.field("who"));
    const auto cls = value_of(index->classes(who), ctx_.field("cls"));
    const auto group = value_of(index->contents(who, cls), ctx_.field("group"));
    const auto lessons = display_texts(index->lessons(who, cls, group));
    set_list(find_menu(box_, "cb_lesson"), lessons);
    ctx_.set_field("lesson", first_or_empty(lessons));
    touched_.clear();
    fill_preset(true);
    emit lesson_changed();
}

void LessonPicker::on_lesson() {
    if (!data_) return;
    touched_.clear();
    fill_preset(true);
    emit lesson_changed();
}

// ---- Presets

void LessonPicker::list_presets() {
    QStringList names;
    std::vector<std::string> reasons;
    if (data_->presets) {
        try {
            for (const auto& [name, file] : data_->presets->options(ctx_.field("cls"))) {
                names << QString::fromStdString(name);
                reasons.push_back(data_->presets->unavailable(file).value_or(""));
            }
        } catch (const std::exception& e) {
            // A broken set file costs this class its presets, not the cascade.
            ctx_.say("presets of " + ctx_.field("cls") + ": " + e.what());
            names.clear();
            reasons.clear();
        }
    }
    names << NO_PRESET;
    reasons.emplace_back();
    Choice* menu = find_menu(box_, "cb_preset");
    menu->setValues(names);
    for (size_t i = 0; i < reasons.size(); ++i)
        if (!reasons[i].empty())
            menu->setUnavailable(static_cast<int>(i), QString::fromStdString(reasons[i]));
    const int current = names.indexOf(QString::fromStdString(ctx_.field("preset")));
    if (current < 0 || !menu->isAvailable(current)) {
        for (int i = 0; i < names.size(); ++i) {
            if (menu->isAvailable(i)) {
                ctx_.set_field("preset", names[i].toStdString());
                break;
            }
        }
    }
}

std::string LessonPicker::preset() const {
    const std::string name = ctx_.field("preset");
    return name == NO_PRESET ? std::string() : name;
}

// ---- Preset filling

void LessonPicker::fill_preset(bool force) {
    const std::string name = preset();
    if (!data_ || !data_->presets || name.empty()) return;
    voice::Preset preset;
    try {
        preset = data_->presets->load(ctx_.field("cls"), name).second;
    } catch (const std::exception&) {
        return;  // a preset that does not load fills nothing
    }
    lessons::Settings settings;
    voice::Playback playback;
    voice::apply_preset(preset, settings, playback);
    const std::array<double, 5> values = {settings.wpm, settings.fwpm, settings.dit_frequency,
                                          playback.thinking_time, playback.after_thinking_time};

    const std::set<std::string> skip = force ? std::set<std::string>() : touched_;
    std::string kept;
    for (size_t i = 0; i < PRESET_FIELDS.size(); ++i) {
        const std::string field_name = PRESET_FIELDS[i].first;
        if (skip.count(field_name)) {
            kept += (kept.empty() ? "" : ", ") + field_name;
            continue;
        }
        ctx_.set_field(field_name, base::fmt_g(values[i]));
        // That write was the fill's own, not the user's.
        touched_.erase(field_name);
    }
    if (!kept.empty()) ctx_.say("preset " + name + ": kept your " + kept);
}

void LessonPicker::watch_edits() {
    for (const auto& [name, caption] : PRESET_FIELDS) {
        ctx_.fields.var(name).on_write([this, name = std::string(name)] { touched_.insert(name); });
    }
}

std::string LessonPicker::file_name() const {
    return lesson_file_name(ctx_.field("cls"), ctx_.field("lesson"), preset());
}

}  // namespace gui
