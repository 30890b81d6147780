// What the window's panels share: the program's folder and the settings
// file, the activity log, the way to the UI thread, the owner of background
// work and the desktop. App makes one and hands it to every panel; a panel
// reaches another panel's values only through that panel's values().
#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_file.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/settings/saved_settings.h"
#include "orvy_gui/settings/settings_file.h"

class QWidget;

namespace gui {

class AudioOutput;
class Desktop;

// How a window is set up; tests give their own folder, desktop and phone values.
struct AppOptions {
    // The program's own folder: searched for voice models; outside system
    // locations it also holds the settings file and the default output
    // folder (installed, those are the user's: setup::installed). The
    // install folder when empty.
    std::filesystem::path here;
    // Message boxes, choosers and the web browser; the real ones when null.
    std::shared_ptr<Desktop> desktop;
    // Find phone scans this prefix's .1 to .254 ("127.0.0." in tests);
    // this computer's own /24 when absent.
    std::optional<std::string> scan_prefix;
    // The port of VLC's sharing server that Find phone tries.
    int phone_port = 80;
    // Seconds between two uploads of Send to VLC.
    double send_gap = 2.0;
    // Seconds an upload may go without any byte moving before it fails.
    double upload_stall = 20.0;
    // Whether a file can be made in a folder: decides whether the settings
    // file beside the program can be kept there (tried with a real file, as
    // modes alone do not tell) and whether Add and Render all take the
    // Output folder; setup::writable when empty.
    std::function<bool(const std::filesystem::path& folder)> can_write;
    // The sound output Play plays through, one made for each play (null
    // when there is none); gui::sound_output when empty.
    std::function<std::unique_ptr<AudioOutput>()> sound;
    // Jobs Render all renders at once; 0: the settings file's
    // "render_workers", else the number of cores.
    int render_workers = 0;
};

// Threads: everything runs on the UI thread, except say() and post(),
// which any thread may call while the window is there (a job's worker,
// which never outlives it).
class Context {
  public:
    // `window` is the panel that holds every other (the parent of dialogs and
    // the target of posted tasks); `root` the top-level window.
    Context(QWidget* window, QWidget* root, AppOptions options);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    QWidget* const window;
    QWidget* const root;
    const AppOptions options;  // with `here` and `desktop` filled in
    const std::filesystem::path here;
    // The settings file: read from here / "orvy_gui.json" or the user's
    // configuration folder, and written where it can be kept (config_places).
    const ConfigPlaces settings_file;
    // What reading the settings file found (its problem is told once the
    // window is up).
    const ConfigRead config_read;
    base::Json cfg;  // the settings file's object, keys in their order
    Desktop& desktop() const { return *options.desktop; }
    Tasks& tasks() const { return *tasks_; }

    // The values stored in cfg over `values` (read_settings).
    SavedSettings stored(SavedSettings values = {}) const;

    // Adds one line to the activity log; on another thread it is sent there, queued.
    void say(std::string text);
    // Where said lines go on the UI thread (the activity log sets it).
    std::function<void(const std::string& line)> log_sink;
    // Runs `task` on the UI thread at the next turn of its event loop, after
    // every task posted before it; any thread.
    void post(std::function<void()> task);
    // Runs `task` on the UI thread after `ms` milliseconds.
    void after(int ms, std::function<void()> task);

    // Copies the panels' values into cfg and writes the settings file (App
    // sets how); a failed write is ignored.
    std::function<void()> save_settings;

  private:
    TaskTarget* target_;  // a child of `window`
    std::unique_ptr<Tasks> tasks_;
};

}  // namespace gui
