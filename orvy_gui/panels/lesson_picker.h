// The Lesson panel: the cascade of lesson menus (For, Class, Content, Lesson),
// the Preset that fills the speed and delay settings, and Letters. It loads
// the lesson data and keeps it. A lesson or preset whose file is missing is
// listed greyed out, marked "(file missing)" or "(missing)", with the reason
// as its hover help and in a log line when the user goes for it; the menus
// choose the first lesson whose file is there. A chosen preset's values go out with
// preset_filled(); the settings panel applies them.
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "orvy_gui/settings/values.h"

class QGroupBox;

namespace voice {
class LessonData;
}

namespace gui {

class Choice;
class Context;

// A preset's values for the settings panel. Forced, they replace what the
// user edited, and they come (without values) also when the lesson changed
// to one without a preset.
struct PresetFill {
    std::string name;                    // the preset; empty for none
    std::optional<PresetValues> values;  // none when there is no preset or it does not load
    bool force = false;
};

class LessonPicker : public QObject {
    Q_OBJECT
  public:
    LessonPicker(Context& ctx, QObject* parent);

    QGroupBox* box() const { return box_; }

    // The menus' texts.
    LessonChoice values() const;
    // Shows `choice` in the menus without running their handlers: the lists
    // stay as they are (see restore_choice).
    void set_values(const LessonChoice& choice);

    // Loads the lesson data at `path` and fills the menus from it. The data in
    // force stays when any part of the new one fails: a log line for a
    // missing file, an error message for a broken one. True when loaded.
    bool load(const std::string& path);
    // Chooses the lesson and preset of `stored` (the settings file's), as far
    // down the menus as each stored value is still offered.
    void restore_choice(const LessonChoice& stored);
    // The lines that follow a load: the version, the count of lessons and a
    // missing wordify.json.
    void report_loaded();
    // The loaded lesson data, null until it loads. Shared, read only, with a
    // render worker that took it into its snapshot.
    const std::shared_ptr<const voice::LessonData>& data() const { return data_; }

    // Sends the chosen preset's values (preset_filled); unless `force`, the
    // settings panel keeps the values the user edited.
    void fill_preset(bool force);

    // The chosen preset's name; empty for "(no preset)".
    std::string preset() const;
    // The output file name of the chosen lesson and preset.
    std::string file_name() const;

  signals:
    // The chosen lesson changed (or went away).
    void lesson_changed();
    // A menu's text changed, by the user or by code.
    void changed();
    // A preset was chosen, or the lesson changed: its values.
    void preset_filled(const gui::PresetFill& fill);

  private:
    void on_who();
    void on_cls();
    void on_group();
    void on_lesson();
    // Lists the class's presets and "(no preset)"; a preset whose file is
    // missing is listed greyed out as "{name} (missing)" with the reason. The chosen preset stays
    // when it is still available, else the first available entry is chosen.
    void list_presets();

    Context& ctx_;
    QGroupBox* box_;
    Choice* who_;
    Choice* cls_;
    Choice* group_;
    Choice* lesson_;
    Choice* preset_;
    Choice* letters_;
    std::shared_ptr<const voice::LessonData> data_;
};

}  // namespace gui
