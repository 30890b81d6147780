/*
 * Fills a chain of dependent menus from the loaded lesson index and announces the lesson and
 * preset values that result. Each handler reads the menus above it, lists what the index offers
 * under them, prefers an entry whose lesson file is there and calls the next handler, so on_who()
 * leads to on_cls() and that to on_group(). The menu texts are the only record of the choice, and
 * each handler looks its values up again from them. Setting a text in code does not run its
 * handler, so code that changes a menu has to call the handler itself. Until load() has set data_,
 * the cascade handlers return at once.
 */
#include "orvy_gui/panels/lesson_picker.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "orvy_gui/jobs/file_name.h"
#include "orvy_gui/panels/cascade.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/settings.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

void set_list(Choice* menu, const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items)
        list << QString::fromStdString(item);
    menu->setValues(list);
}

std::string text_of(const Choice* menu) {
    return menu->text().toStdString();
}

// The lesson menu's texts of `entries`, and the reason each cannot be
// chosen (empty when it can).
struct LessonItems {
    // The two lists run in step: reasons[i] belongs to texts[i], and i is also the row in the
    // menu.
    std::vector<std::string> texts, reasons;
    // The first that can be chosen; empty when none can.
    std::string first_available() const {
        for (size_t i = 0; i < texts.size(); ++i)
            if (reasons[i].empty()) return texts[i];
        return {};
    }
};

// Starts from the plain display texts and adds the marker to each entry whose file is missing.
// Nothing is left out, so row numbers still match `entries`; this needs display_texts() to give
// one text per entry.
LessonItems lesson_items(const lessons::LessonIndex& index,
                         const std::vector<base::Json>& entries) {
    LessonItems items;
    items.texts = display_texts(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        items.reasons.push_back(missing_file(index, entries[i]));
        if (!items.reasons.back().empty()) items.texts[i] += MISSING_LESSON;
    }
    return items;
}

// Stops at the first lesson whose file is there, so files further down are not looked up. An empty
// list gives false.
bool any_available(const lessons::LessonIndex& index, const std::vector<base::Json>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const base::Json& entry) { return missing_file(index, entry).empty(); });
}

// The first of `values` under which `has_lesson` finds a lesson that can be
// chosen; the first of all when none has one.
std::string first_with_lesson(const std::vector<lessons::Value>& values,
                              const std::function<bool(const lessons::Value&)>& has_lesson) {
    // With values A, B and C and usable lessons only under B and C, the result is B. With none
    // under any of them it is A, so the menu still shows something, and an empty list gives an
    // empty text.
    for (const auto& value : values)
        if (has_lesson(value)) return lessons::value_text(value);
    return values.empty() ? std::string() : lessons::value_text(values.front());
}

// The error_code form does not throw on a file system error; a path that cannot be examined counts
// as not there.
bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

LessonPicker::LessonPicker(Context& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    box_ = panel("Lesson");
    set_look(box_, Look::lesson);
    auto* g = tight_grid(box_, 6);
    // combo() puts the caption in the given column and the box in the next one, so captions stand
    // in 0, 2 and 4, and the boxes in 1, 3 and 5 share the spare width.
    for (int col : {1, 3, 5})
        g->setColumnStretch(col, 1);
    const auto menu = [&](const char* caption, Help help, int row, int col,
                          std::function<void()> on_choice, const char* name) {
        Choice* box = combo(g, caption, help, row, col, std::move(on_choice), true);
        box->setObjectName(name);
        // This is apart from on_choice: changed() also reports texts written by code, while
        // on_choice runs only for the user's own pick.
        connect(box, &Choice::written, this, &LessonPicker::changed);
        return box;
    };
    who_ = menu(
        "For", Help::who, 0, 0, [this] { on_who(); }, "cb_who");
    cls_ = menu(
        "Class", Help::cls, 0, 2, [this] { on_cls(); }, "cb_cls");
    group_ = menu(
        "Content", Help::content, 0, 4, [this] { on_group(); }, "cb_group");
    lesson_ = menu(
        "Lesson", Help::lesson, 1, 0, [this] { on_lesson(); }, "cb_lesson");
    preset_ = menu(
        "Preset", Help::preset, 1, 2, [this] { fill_preset(false); }, "cb_preset");
    // Only these two menus are given unavailable rows in this class, so only they need an answer
    // to a refused pick.
    for (Choice* refusing : {lesson_, preset_}) {
        const char* what = refusing == lesson_ ? "lesson " : "preset ";
        // The pointers are captured by value, since the loop's variables are gone by the time a
        // pick is refused.
        connect(refusing, &Choice::refused, this, [this, refusing, what](int index) {
            ctx_.say(what + refusing->itemText(index).toStdString() +
                     " cannot be chosen: " + refusing->reason(index).toStdString());
        });
    }
    // No other menu depends on Letters, so it gets no handler; changed() still reports it.
    letters_ = menu("Letters", Help::letters, 1, 4, {}, "cb_letters");
    letters_->setValues({"plain", "spelled", "phonetic"});
    LessonChoice defaults;
    defaults.letters = voice::WINDOW_DEFAULTS.letters;
    set_values(defaults);
}

LessonChoice LessonPicker::values() const {
    // The values are matched by position, so their order has to follow the members of
    // LessonChoice.
    return {who_->text().toStdString(),    cls_->text().toStdString(),
            group_->text().toStdString(),  lesson_->text().toStdString(),
            preset_->text().toStdString(), letters_->text().toStdString()};
}

void LessonPicker::set_values(const LessonChoice& choice) {
    const std::pair<Choice*, const std::string*> menus[] = {
        {who_, &choice.who},       {cls_, &choice.cls},       {group_, &choice.group},
        {lesson_, &choice.lesson}, {preset_, &choice.preset}, {letters_, &choice.letters}};
    for (const auto& [menu, text] : menus)
        if (menu->text().toStdString() != *text) menu->setText(QString::fromStdString(*text));
}

bool LessonPicker::load(const std::string& path) {
    if (path.empty() || !path_exists(base::path_from_utf8(path))) {
        ctx_.say("not found: " + path);
        return false;
    }
    try {
        // The new data is built completely before data_ is assigned, so an exception leaves the
        // old data and the menus as they were. After a successful load, a worker that still holds
        // the old pointer keeps the old data alive until it lets go.
        data_ = std::make_shared<const voice::LessonData>(
            lessons::data_layout(base::path_from_utf8(path)));
    } catch (const std::exception& e) {
        ctx_.desktop().show_error(ctx_.window, "Lesson data", e.what());
        return false;
    }
    const auto types = value_texts(data_->index->types());
    set_list(who_, types);
    if (!types.empty()) who_->setText(QString::fromStdString(types.front()));
    // Setting the text above did not run the handler, so the cascade is started here; it fills the
    // menus below.
    on_who();
    return true;
}

void LessonPicker::restore_choice(const LessonChoice& stored) {
    if (!data_) return;
    const struct Level {
        Choice* menu;
        const std::string& value;
        void (LessonPicker::*then)();
    } levels[] = {{who_, stored.who, &LessonPicker::on_who},
                  {cls_, stored.cls, &LessonPicker::on_cls},
                  {group_, stored.group, &LessonPicker::on_group},
                  {lesson_, stored.lesson, &LessonPicker::on_lesson}};
    // The order from top to bottom matters, because each handler refills the menus below it and
    // the next value must be looked up in the new list. If only the class differs, on_who() is
    // skipped, on_cls() runs, and the stored content is then sought among that class's contents.
    // The first value no longer offered ends the walk, preset included, and the menus below keep
    // what the cascade chose.
    for (const Level& level : levels) {
        const QString value = QString::fromStdString(level.value);
        if (!level.menu->values().contains(value)) return;
        if (level.menu->text() == value) continue;
        level.menu->setText(value);
        (this->*level.then)();
    }
    const QString preset = QString::fromStdString(stored.preset);
    // indexOf() gives -1 for a preset that is not listed. A preset listed but greyed out is passed
    // over too, and one already shown needs no second fill.
    const int index = static_cast<int>(preset_->values().indexOf(preset));
    if (index < 0 || !preset_->isAvailable(index) || preset_->text() == preset) return;
    preset_->setText(preset);
    fill_preset(true);
}

void LessonPicker::report_loaded() {
    // Call this only after load() has returned true, since the lines below read from data_.
    ctx_.say(std::string(setup::APP_NAME) + " v" + std::string(setup::APP_VERSION));
    ctx_.say("loaded " + std::to_string(data_->index->entries.size()) + " lessons");
    if (!data_->wordifier) ctx_.say("warning: wordify.json not found, voice will be rough");
}

// ---- The cascade

void LessonPicker::on_who() {
    if (!data_) return;
    const lessons::LessonIndex* index = data_->index.get();
    // The menu holds only text, so value_of() finds the index's own value for it; the lookups
    // below take that value.
    const auto who = value_of(index->types(), text_of(who_));
    const auto classes = index->classes(who);
    set_list(cls_, value_texts(classes));
    // The first class that has a lesson whose file is there.
    cls_->setText(QString::fromStdString(first_with_lesson(classes, [&](const lessons::Value& cls) {
        for (const auto& group : index->contents(who, cls))
            if (any_available(*index, index->lessons(who, cls, group))) return true;
        return false;
    })));
    on_cls();
}

void LessonPicker::on_cls() {
    if (!data_) return;
    const lessons::LessonIndex* index = data_->index.get();
    const auto who = value_of(index->types(), text_of(who_));
    const auto cls = value_of(index->classes(who), text_of(cls_));
    const auto contents = index->contents(who, cls);
    set_list(group_, value_texts(contents));
    group_->setText(
        QString::fromStdString(first_with_lesson(contents, [&](const lessons::Value& group) {
            return any_available(*index, index->lessons(who, cls, group));
        })));
    // Presets depend on the class alone, so they are listed here and not again for each content.
    // The list must come before the fill, which reads the preset menu and would otherwise send a
    // preset of the previous class.
    list_presets();
    fill_preset(true);
    on_group();
}

void LessonPicker::on_group() {
    if (!data_) return;
    const lessons::LessonIndex* index = data_->index.get();
    const auto who = value_of(index->types(), text_of(who_));
    const auto cls = value_of(index->classes(who), text_of(cls_));
    const auto group = value_of(index->contents(who, cls), text_of(group_));
    // A lesson whose file is missing is listed greyed out and never chosen here.
    const LessonItems items = lesson_items(*index, index->lessons(who, cls, group));
    set_list(lesson_, items.texts);
    // The marks go by row number, so they are set after the new list is in place.
    for (size_t i = 0; i < items.reasons.size(); ++i)
        if (!items.reasons[i].empty())
            lesson_->setUnavailable(static_cast<int>(i), QString::fromStdString(items.reasons[i]));
    // When no lesson here has its file, this empties the lesson text. lesson_changed() is still
    // sent below, so listeners learn that there is no lesson now.
    lesson_->setText(QString::fromStdString(items.first_available()));
    fill_preset(true);
    emit lesson_changed();
}

void LessonPicker::on_lesson() {
    if (!data_) return;
    // Picking a lesson applies its preset with force, replacing edited settings; picking in the
    // preset menu itself does not.
    fill_preset(true);
    emit lesson_changed();
}

// ---- Presets

void LessonPicker::list_presets() {
    QStringList names;
    std::vector<std::string> reasons;
    if (data_->presets) {
        try {
            for (const auto& [name, file] : data_->presets->options(text_of(cls_))) {
                // The reason is pushed before the name because the name's marker depends on it. An
                // empty reason means the preset can be chosen.
                reasons.push_back(data_->presets->unavailable(file).value_or(""));
                names << QString::fromStdString(name +
                                                (reasons.back().empty() ? "" : MISSING_PRESET));
            }
        } catch (const std::exception& e) {
            // A broken set file costs this class its presets, not the cascade.
            ctx_.say("presets of " + text_of(cls_) + ": " + e.what());
            // The error may come after some rows were added, even between a reason and its name.
            // Clearing both lists brings them back in step and leaves only the entry added below.
            names.clear();
            reasons.clear();
        }
    }
    // This entry is added last and with an empty reason, so the list is never empty and the search
    // below always ends on something that can be chosen. With presets A (file missing) and B, the
    // rows are A greyed out, B and this one; if the old text is not among them, B is chosen.
    names << NO_PRESET;
    reasons.emplace_back();
    Choice* menu = preset_;
    menu->setValues(names);
    for (size_t i = 0; i < reasons.size(); ++i)
        if (!reasons[i].empty())
            menu->setUnavailable(static_cast<int>(i), QString::fromStdString(reasons[i]));
    const int current = names.indexOf(menu->text());
    if (current < 0 || !menu->isAvailable(current)) {
        for (int i = 0; i < names.size(); ++i) {
            if (menu->isAvailable(i)) {
                menu->setText(names[i]);
                break;
            }
        }
    }
}

std::string LessonPicker::preset() const {
    return values().preset_name();
}

// ---- Preset filling

void LessonPicker::fill_preset(bool force) {
    // The fill starts without values and is sent in every case, so the receiver also hears of no
    // preset, no data or a preset that failed to load. In that last case the name is still set.
    PresetFill fill{preset(), std::nullopt, force};
    if (data_ && data_->presets && !fill.name.empty()) {
        try {
            const voice::Preset preset = data_->presets->load(text_of(cls_), fill.name).second;
            // Fresh objects take the preset's values, so nothing the user edited gets mixed in.
            // fill.values is assigned last, and an exception before that leaves it empty.
            lessons::Settings settings;
            voice::Playback playback;
            voice::apply_preset(preset, settings, playback);
            fill.values = PresetValues{settings.wpm, settings.fwpm, settings.dit_frequency,
                                       playback.thinking_time, playback.after_thinking_time};
        } catch (const std::exception&) {
            // A preset that does not load fills nothing.
        }
    }
    emit preset_filled(fill);
}

std::string LessonPicker::file_name() const {
    return lesson_file_name(text_of(cls_), text_of(lesson_), preset());
}

}  // namespace gui
