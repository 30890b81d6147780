// The Lesson panel: the cascade of lesson menus (For, Class, Content, Lesson),
// the Preset that fills the speed and delay settings, and Letters. It loads
// the lesson data and keeps it, and tracks which filled values the user has
// edited since, so that choosing another preset keeps them.
#pragma once

#include <QObject>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>

class QGroupBox;

namespace voice {
class LessonData;
}

namespace gui {

class Context;

class LessonPicker : public QObject {
    Q_OBJECT
  public:
    // The Preset entry of a lesson rendered with the settings as typed.
    static constexpr const char* NO_PRESET = "(no preset)";

    // The five fields that a preset fills, in order, with their captions.
    static const std::array<std::pair<const char*, const char*>, 5> PRESET_FIELDS;

    // Binds the fields "who", "cls", "group", "lesson", "preset" and "letters".
    LessonPicker(Context& ctx, QObject* parent);

    QGroupBox* box() const { return box_; }

    // Loads the lesson data at `path` and fills the menus from it. The data in
    // force stays when any part of the new one fails: a log line for a
    // missing file, an error message for a broken one. True when loaded.
    bool load(const std::string& path);
    // Chooses the lesson and preset stored in the settings file, as far down
    // the menus as each stored value is still offered.
    void restore_choice();
    // The lines that follow a load: the version, the count of lessons and a
    // missing wordify.json.
    void report_loaded();
    // The loaded lesson data, null until it loads. Shared, read only, with a
    // render worker that took it into its snapshot.
    const std::shared_ptr<const voice::LessonData>& data() const { return data_; }

    // Counts the user's writes to the fields a preset fills from now on (once
    // those fields are bound).
    void watch_edits();
    // The filled fields the user has written since the last fill.
    const std::set<std::string>& edited() const { return touched_; }
    // Fills the settings from the chosen preset; unless `force`, the values
    // the user edited stay (with a log line naming them).
    void fill_preset(bool force);

    // The chosen preset's name; empty for "(no preset)".
    std::string preset() const;
    // The output file name of the chosen lesson and preset.
    std::string file_name() const;

  signals:
    // The chosen lesson changed (or went away).
    void lesson_changed();

  private:
    void on_who();
    void on_cls();
    void on_group();
    void on_lesson();
    // Lists the class's presets and "(no preset)"; a preset whose file is
    // missing is listed greyed out with the reason. The chosen preset stays
    // when it is still available, else the first available entry is chosen.
    void list_presets();

    Context& ctx_;
    QGroupBox* box_;
    std::shared_ptr<const voice::LessonData> data_;
    std::set<std::string> touched_;
};

}  // namespace gui
