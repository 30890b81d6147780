// The main window panel. App owns all state of the running application: the
// settings map, the lesson data, the job queue and the activity log, and
// every widget of the window.
//
// Threads: everything here runs on the UI thread, except say() and post(),
// which any thread may call. Slow work runs on the worker threads of
// `tasks`; a worker reaches the window only through its WorkerLink.
//
// The members are grouped by area; each area's handlers live in a file of
// their own (app_layout.cpp, app_theme.cpp, app_lessons.cpp, ...).
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_file.h"
#include "orvy_gui/job.h"
#include "orvy_gui/styles.h"
#include "orvy_gui/threads.h"

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStyle;
class QTreeView;

namespace voice {
class LessonData;
}

namespace gui {

class Choice;
class Desktop;
class Field;
class JobQueue;
class TaskBar;
class Tip;
class UiPoster;

// How a window is set up; tests give their own folder, desktop and phone values.
// (A struct of its own: a nested one could not be the constructor's default argument.)
struct AppOptions {
    // The program's own folder: it holds the settings file, is the parent
    // of the default output folder and is searched for voice models. The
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
    // Jobs Render all renders at once; 0: the settings file's
    // "render_workers", else the number of cores.
    int render_workers = 0;
};

class App : public QFrame {
  public:
    using Options = AppOptions;

    // Builds the panel inside the top-level window `root`, fills its single
    // grid cell, and starts the start-up work 200 ms later.
    explicit App(QWidget* root, Options options = {});
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- Folders
    const std::filesystem::path HERE;
    const std::filesystem::path CONFIG;  // HERE / "orvy_gui.json"
    static constexpr const auto& THEMES = gui::THEMES;

    // ---- State, in the order in which construction creates it
    QWidget* const root;
    base::Json cfg;  // the settings file's object, keys in their order
    // The loaded lesson data, null until it loads. Shared, read only, with a
    // render worker that took it into its snapshot.
    std::shared_ptr<const voice::LessonData> data;
    // The jobs, their estimates and states; the list view shows it.
    JobQueue* queue = nullptr;
    QPlainTextEdit* log = nullptr;
    std::set<std::string> _touched;
    // Voice menu label -> voice model path, in the order of the last scan.
    std::vector<std::pair<std::string, std::string>> _voice_paths;
    // Every worker thread. One task of each kind runs at a time: a second
    // render or install would write the same files at the same time.
    std::unique_ptr<Tasks> tasks;
    // Jobs Render all renders at once.
    int render_workers = 1;
    QStyle* style_engine = nullptr;  // the widget style in use
    std::string theme_name;          // the palette last asked for
    std::shared_ptr<Desktop> desktop;

    // ---- Widgets that others reach by name (each also has it as object name)
    QLabel* lbl_app = nullptr;
    QLabel* lbl_ver = nullptr;
    QLabel* lbl_steps = nullptr;
    QWidget* right_col = nullptr;
    Choice* cb_who = nullptr;
    Choice* cb_cls = nullptr;
    Choice* cb_group = nullptr;
    Choice* cb_lesson = nullptr;
    Choice* cb_preset = nullptr;
    Choice* cb_letters = nullptr;
    Choice* cb_voice = nullptr;
    Choice* cb_art = nullptr;
    QPushButton* b_add = nullptr;
    QPushButton* b_render = nullptr;
    QPushButton* b_find = nullptr;
    QPushButton* b_send = nullptr;
    QPushButton* b_remove = nullptr;
    QPushButton* b_clear = nullptr;
    QPushButton* b_download = nullptr;
    QTreeView* tree = nullptr;
    // The progress of the work that can be cancelled, each with its Cancel.
    TaskBar* render_bar = nullptr;
    TaskBar* install_bar = nullptr;
    TaskBar* voice_bar = nullptr;
    TaskBar* upload_bar = nullptr;
    QLabel* coffee = nullptr;
    std::vector<QPixmap> _qr_images;  // the QR codes shown, kept for the window's life
    bool _qr_missing = false;         // some QR code could not be made
    QPointer<QWidget> new_version;    // the new-version window while it is open

    // ---- Fields: every input is a named text value
    // The text of the named field; LookupError when there is no such field.
    std::string field(std::string_view name) const;
    // Sets the named field, which updates its widget; LookupError as above.
    void set_field(std::string_view name, const std::string& text);
    Field& var(std::string_view name) const;
    std::vector<std::string> field_names() const;

    // ---- Activity log and the UI thread
    // Adds one line to the log; on another thread it is sent there, queued.
    void say(std::string text);
    // Runs `task` on the UI thread at the next turn of its event loop, after
    // every task posted before it; any thread. Dropped once the window is gone.
    void post(std::function<void()> task);
    // Runs `task` on the UI thread after `ms` milliseconds.
    void after(int ms, std::function<void()> task);
    // What a worker may use of the window.
    WorkerLink link();
    // Cancels every running task and waits for them, at most `bound`; true
    // when all ended. The window calls it when it closes.
    bool stop_work(std::chrono::milliseconds bound);

    // ---- Settings file
    // The settings object in `config`, or an empty object; never fails.
    static base::Json _load_config(const std::filesystem::path& config);
    // Copies the current fields into cfg and writes CONFIG; a failed write is ignored.
    void _save_config();
    // The model path for a Voice menu label (the voice field's text when no
    // label is given): the scanned path, else the label itself when something
    // exists there as a path; std::nullopt for an empty or unknown label.
    std::optional<std::string> voice_path() const;
    std::optional<std::string> voice_path(const std::string& label) const;

    // ---- Layout (app_layout.cpp)
    void _build();
    // A caption and a read-only drop-down bound to `field` at (row, col) and
    // (row, col + 1). `handler` runs when the user picks an item, never when
    // code sets the field.
    Choice* _combo(QGridLayout* parent, const std::string& label, const std::string& field, int row,
                   int col, std::function<void()> handler = {}, bool emphasise = false);
    void _browse_wordlists();
    void _browse_artwork();
    void _browse_outdir();
    void _manual_install();

    // ---- Themes (app_theme.cpp)
    void _styles();
    // Applies the palette `name` (the light one for an unknown name).
    void _apply_theme(const std::string& name);
    void _toggle_theme();

    // ---- Start-up and updates (app_startup.cpp)
    // Missing components, then the lesson data: the stored path, else the
    // installed data (both followed by the update checks), else the first-run question.
    void _startup();
    // Starts _install_data_worker unless an install is already running, which
    // is refused with a log line instead.
    void _start_install();
    // True when the data was installed.
    // The workers are static: they may outlive the window. `app` and `bar`
    // are used only in tasks posted to the UI thread, which are dropped once
    // the window is gone.
    static bool _install_data_worker(std::stop_token stop, const WorkerLink& ui, TaskBar* bar);
    void _after_install();
    void _offer_voice();
    static void _install_voice_worker(App* app, std::stop_token stop, const WorkerLink& ui,
                                      TaskBar* bar);
    void _check_update_async();
    static void _check_update_worker(App* app, const WorkerLink& ui);
    static void _check_app_version_worker(App* app, const WorkerLink& ui);
    void _mark_version(const std::string& published, bool newer);
    void _offer_app_update(const std::string& published, const std::string& notes);
    void _offer_update(const std::string& remote);

    // ---- Lesson selection (app_lessons.cpp)
    // The five fields that a preset fills, in order, with their captions.
    static const std::array<std::pair<const char*, const char*>, 5> _PRESET_FIELDS;
    void _load_data();
    void _on_who();
    void _on_cls();
    void _on_group();
    void _on_lesson();
    void _on_preset(bool force);
    void _watch_edits();
    void _clear_edits();
    void _scan_voices();

    // ---- Job queue and rendering (app_jobs.cpp)
    std::string _fname() const;
    // Checks the fields as a job and queues it; a value out of range or a
    // file already queued is refused with a log line naming the field or the row.
    void _add_job();
    void _remove_job();
    void _clear_jobs();
    // Saves the settings and starts a render of a snapshot of the queue,
    // unless a render is running, which is refused with a log line instead.
    void _render_all();
    void _render_finished(int written);
    // The highlighting, and which buttons may be pressed now.
    void _refresh_steps();
    // Which buttons may be pressed now, from the running work, the queue and the address.
    void _refresh_buttons();
    // Gives exactly the named buttons (object names) the Go.TButton style.
    void _lit(const std::vector<std::string>& names);

    // ---- Phone transfer (app_phone.cpp)
    // Workers take every value they need as arguments, read on the UI thread;
    // `app` only for the tasks they post back.
    void _find_phone();
    static void _find_worker(App* app, const std::optional<std::string>& known,
                             const WorkerLink& ui, const std::optional<std::string>& prefix,
                             int port);
    // Uploads the files of the jobs that are done; refused with a log line
    // without an address or such a job.
    void _send();
    void _send_finished(const std::vector<std::string>& sent, bool all_sent);
    // Why Send to VLC cannot be pressed now; empty when it can.
    std::string _send_blocked() const;

  private:
    // A handler for a widget's signal: runs `method`, and an error that
    // escapes it ends that handler only.
    std::function<void()> handler(void (App::*method)());
    // Adds a field bound to an input.
    void bind(const std::string& name, std::unique_ptr<Field> field);

    void _build_header(QGridLayout* main);
    void _build_lesson_data(QGridLayout* main);
    void _build_lesson(QGridLayout* main);
    void _build_settings(QGridLayout* main);
    void _build_paths(QGridLayout* settings);
    void _build_right_col(QGridLayout* settings);
    void _build_queue(QGridLayout* main);
    void _build_transfer(QGridLayout* main);
    QWidget* _build_qr_block();
    void _build_tasks(QGridLayout* main);
    void _build_log(QGridLayout* main);
    void _restore_fields();

    std::map<std::string, std::unique_ptr<Field>, std::less<>> fields_;
    std::shared_ptr<UiPoster> poster_;
    Tip* send_tip_ = nullptr;
    std::optional<std::string> scan_prefix_;
    int phone_port_;
    double send_gap_;
    double upload_stall_;
};

}  // namespace gui
