// The main window's panel. App builds the window's parts and wires them
// together; each part owns its widgets and its state:
//
//   StartupPanel     the header, start-up, the voice offer, update checks
//   LessonDataPanel  wordlists.json, Browse, Download / update
//   LessonPicker     the lesson menus, the preset fill, the lesson data
//   SettingsPanel    the numbers, voice, output folder, cover art, theme
//   QueuePanel       the job queue with Add, Remove and Clear
//   PreviewPanel     Play, the position heard and the lesson's timeline
//   RenderPanel      Render all on N workers
//   PhonePanel       Find phone, Send to VLC, the QR codes
//   ActivityLog      the log at the bottom
//
// What they share (the settings file, the log, the owner of background work,
// the desktop) is the Context; each panel's own values come from values(). App itself keeps the
// palette, the settings file's saving, and which buttons are lit as the next step.
#pragma once

#include <QFrame>
#include <memory>
#include <string>
#include <string_view>

#include "orvy_gui/panels/context.h"

class QGridLayout;

namespace gui {

class ActivityLog;
class LessonDataPanel;
class LessonPicker;
class PhonePanel;
class PreviewPanel;
class QueuePanel;
class RenderPanel;
class SettingsPanel;
class StartupPanel;

class App : public QFrame {
  public:
    using Options = AppOptions;

    // Builds the panel inside the top-level window `root`, fills its single
    // grid cell, and starts the start-up work 200 ms later.
    explicit App(QWidget* root, Options options = {});
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Context& context() const { return *ctx_; }
    StartupPanel& startup() const { return *startup_; }
    LessonDataPanel& lesson_data() const { return *lesson_data_; }
    LessonPicker& picker() const { return *picker_; }
    SettingsPanel& settings() const { return *settings_; }
    QueuePanel& jobs() const { return *queue_; }
    RenderPanel& rendering() const { return *render_; }
    PhonePanel& phone() const { return *phone_; }
    PreviewPanel& preview() const { return *preview_; }
    ActivityLog& log() const { return *log_; }

    // The values the settings file keeps, as the panels hold them now.
    SavedSettings saved() const;
    // Adds one line to the activity log; any thread.
    void say(std::string text);

    // Loads the lesson data the lesson-data row names, then scans the voices.
    void load_data();
    // Copies the panels' values into the settings object and writes the
    // settings file; a failed write is ignored, and nothing is written over
    // a settings file that could not be read and stayed in place.
    void save_settings();
    // The palette last asked for.
    const std::string& theme() const { return theme_name_; }
    // Applies the palette `name` (the light one for an unknown name).
    void apply_theme(const std::string& name);
    // The highlighting of the next step, and which buttons may be pressed now.
    void refresh_steps();
    // Cancels every background job (Play's too) and waits for them to end;
    // each ends within half a second. The window calls it when it closes.
    void stop_work();

  private:
    void build(QGridLayout* main);
    void wire();
    void restore();
    void report_config_problem();
    void use_fusion();
    void refresh_buttons();
    // Keeps the values shown for the chosen lesson and preset in memory_.
    void remember();

    std::unique_ptr<Context> ctx_;
    std::string theme_name_;
    ActivityLog* log_ = nullptr;
    StartupPanel* startup_ = nullptr;
    LessonDataPanel* lesson_data_ = nullptr;
    LessonPicker* picker_ = nullptr;
    SettingsPanel* settings_ = nullptr;
    QueuePanel* queue_ = nullptr;
    RenderPanel* render_ = nullptr;
    PhonePanel* phone_ = nullptr;
    PreviewPanel* preview_ = nullptr;
    // The values shown for each lesson and preset where they differ from
    // the preset's, kept in the settings file; the preset's as last filled.
    ChoiceMemory memory_;
    ShownValues preset_shown_;
    bool filling_ = false;
};

}  // namespace gui
