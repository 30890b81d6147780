// A main window for tests: its own program folder (so its own settings
// file), and a desktop that answers questions and choosers from a script
// instead of a person.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvy_gui/app.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/panels/lesson_data_panel.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/phone_panel.h"
#include "orvy_gui/panels/queue_panel.h"
#include "orvy_gui/panels/render_panel.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/panels/startup_panel.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_gui/window.h"

namespace gui_test {

namespace fs = std::filesystem;

// The window's widget (or other part) of kind T with the object name
// `name`; the test program stops when there is none.
template <class T>
T* widget(const gui::App& app, const char* name) {
    T* found = app.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no %s in the window", name);
    return found;
}

// The job queue the list shows.
inline gui::JobQueue* queue_of(const gui::App& app) {
    return widget<gui::JobQueue>(app, "queue");
}

// Changes a part of a panel's values as code would: the panel's values,
// edited by `fn`, shown again.
template <class Fn>
void edit_lesson(gui::App& app, Fn fn) {
    gui::LessonSettings values = app.settings().values();
    fn(values);
    app.settings().set_values(values);
}
template <class Fn>
void edit_output(gui::App& app, Fn fn) {
    gui::OutputSettings values = app.settings().output();
    fn(values);
    app.settings().set_output(values);
}
template <class Fn>
void edit_choice(gui::App& app, Fn fn) {
    gui::LessonChoice values = app.picker().values();
    fn(values);
    app.picker().set_values(values);
}

class ScriptedDesktop : public gui::Desktop {
  public:
    std::deque<bool> answers;                        // for ask_yes_no, in order; No when empty
    std::deque<std::optional<std::string>> files;    // for open_file; cancel when empty
    std::deque<std::optional<std::string>> folders;  // for choose_folder; cancel when empty
    std::vector<std::string> questions, errors, infos, file_titles, folder_titles, urls;
    std::vector<std::string> starts;         // where each chooser opened
    std::vector<std::string> shown_folders;  // open_folder

    bool ask_yes_no(QWidget*, const std::string& title, const std::string& text) override;
    void show_error(QWidget*, const std::string& title, const std::string& text) override;
    void show_info(QWidget*, const std::string& title, const std::string& text) override;
    std::optional<std::string> open_file(QWidget*, const std::string& title,
                                         const std::vector<gui::FileFilter>&,
                                         const std::string& start) override;
    std::optional<std::string> choose_folder(QWidget*, const std::string& title,
                                             const std::string& start) override;
    void open_folder(const std::string& path) override;
    void open_url(const std::string& url) override;
};

// A temporary program folder, with an optional settings file written first;
// the user's home and configuration folders lie inside it too.
class Harness {
  public:
    Harness();
    ~Harness();
    fs::path here() const;
    // The settings file beside the program.
    fs::path config() const { return here() / "orvy_gui.json"; }
    // The settings file in the user's configuration folder ($XDG_CONFIG_HOME
    // points into the test's folder).
    fs::path user_config() const { return here() / "xdg" / "ditmark" / "orvy_gui.json"; }
    // Writes the settings file's text beside the program before the window is opened.
    void write_config(const std::string& text) const;
    // The settings file the open window writes (beside the program when no window is open).
    fs::path saved() const;
    // Its text.
    std::string read_config() const;
    // Opens the window (not shown unless asked).
    gui::App& open(bool show = false);
    gui::App& app() const { return *window->app(); }

    std::shared_ptr<ScriptedDesktop> desktop = std::make_shared<ScriptedDesktop>();
    // The phone values the window opens with: loopback only, no pauses.
    gui::App::Options phone = [] {
        gui::App::Options o;
        o.scan_prefix = "127.0.0.";
        o.send_gap = 0;
        return o;
    }();
    std::unique_ptr<gui::Window> window;

  private:
    QTemporaryDir dir_;
};

}  // namespace gui_test
