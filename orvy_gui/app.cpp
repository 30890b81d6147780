// App construction, its fields, the activity log, the UI-thread services and
// the settings file.
#include "orvy_gui/app.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/fields.h"
#include "orvy_gui/job_queue.h"
#include "orvy_gui/settings_file.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

constexpr int STARTUP_DELAY_MS = 200;

// Render all's jobs at once: the option, else the settings file's, else one per core.
int workers_from(int option, const base::Json& cfg) {
    if (option > 0) return option;
    if (const auto stored = config_text(cfg, "render_workers")) {
        try {
            const int n = std::stoi(*stored);
            if (n >= 1 && n <= 64) return n;
        } catch (const std::exception&) {
            // Not a number: the default.
        }
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

App::App(QWidget* root_, Options options)
    : QFrame(root_),
      HERE(options.here.empty() ? setup::_install_root() : options.here),
      CONFIG(HERE / CONFIG_NAME),
      root(root_),
      cfg(_load_config(CONFIG)),
      render_workers(workers_from(options.render_workers, cfg)),
      desktop(options.desktop ? std::move(options.desktop) : std::make_shared<Desktop>()),
      poster_(std::make_shared<UiPoster>(this)),
      scan_prefix_(std::move(options.scan_prefix)),
      phone_port_(options.phone_port),
      send_gap_(options.send_gap),
      upload_stall_(options.upload_stall) {
    setObjectName("app");
    tasks = std::make_unique<Tasks>(link());
    // An error that escapes a handler or a worker becomes a line of the log.
    set_error_sink([link = link()](const std::string& line) { link.say(line); });
    // The panel fills the top-level window's single grid cell, which takes all extra space.
    auto* outer = qobject_cast<QGridLayout*>(root->layout());
    if (!outer) {
        outer = new QGridLayout(root);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
    }
    outer->addWidget(this, 0, 0);
    outer->setRowStretch(0, 1);
    outer->setColumnStretch(0, 1);

    _build();
    // After _build, so that the values _build sets do not count as the user's edits.
    _watch_edits();
    // Send to VLC waits for an address.
    var("vlc_ip").on_write([this] { _refresh_steps(); });
    _refresh_buttons();
    // Again, now that the coffee link and the log pane exist.
    _apply_theme(config_text(cfg, "theme").value_or("light"));
    after(STARTUP_DELAY_MS, [this] { _startup(); });
}

App::~App() {
    set_error_sink({});
    poster_->detach();
    // What has not ended by now is let go; its posts are dropped.
    tasks.reset();
}

bool App::stop_work(std::chrono::milliseconds bound) {
    return tasks->stop_all(bound);
}

// ---- Fields

void App::bind(const std::string& name, std::unique_ptr<Field> field) {
    fields_[name] = std::move(field);
}

Field& App::var(std::string_view name) const {
    const auto it = fields_.find(name);
    if (it == fields_.end()) throw base::LookupError("no field " + base::quote(name));
    return *it->second;
}

std::string App::field(std::string_view name) const {
    return var(name).get();
}

void App::set_field(std::string_view name, const std::string& text) {
    var(name).set(text);
}

std::vector<std::string> App::field_names() const {
    std::vector<std::string> names;
    for (const auto& [name, f] : fields_)
        names.push_back(name);
    return names;
}

// ---- Activity log and the UI thread

void App::say(std::string text) {
    if (QThread::currentThread() != thread()) {
        link().say(std::move(text));
        return;
    }
    if (!log) return;
    // A cursor of its own, so that a selection the user is making stays put.
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(text) + QLatin1Char('\n'));
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void App::post(std::function<void()> task) {
    poster_->post(std::move(task));
}

void App::after(int ms, std::function<void()> task) {
    QTimer::singleShot(ms, this, [task = std::move(task)] { run_guarded("timer task", task); });
}

WorkerLink App::link() {
    return WorkerLink(poster_, [this](const std::string& line) { say(line); });
}

std::function<void()> App::handler(void (App::*method)()) {
    return [this, method] { (this->*method)(); };
}

// ---- Settings file

base::Json App::_load_config(const fs::path& config) {
    return load_config(config);
}

void App::_save_config() {
    const std::pair<const char*, std::string> values[] = {
        {"wordlists", field("wordlists")},
        {"outdir", field("outdir")},
        {"voice", voice_path().value_or("")},
        {"letters", field("letters")},
        {"mins", field("mins")},
        {"cw_gain", field("cw_gain")},
        {"voice_gain", field("voice_gain")},
        {"voice_rate", field("voice_rate")},
        {"bitrate", field("bitrate")},
        {"artwork", field("artwork")},
        {"album_mode", field("album_mode")},
        {"vlc_ip", field("vlc_ip")},
        {"theme", field("theme")},
    };
    if (!cfg.is_object()) cfg = base::Json::object();
    for (const auto& [key, value] : values)
        cfg[key] = value;
    save_config(CONFIG, cfg);  // a settings file that cannot be written is skipped quietly
}

std::optional<std::string> App::voice_path() const {
    return voice_path(field("voice"));
}

std::optional<std::string> App::voice_path(const std::string& label) const {
    if (label.empty()) return std::nullopt;
    for (const auto& [known, path] : _voice_paths) {
        if (known == label) return path;
    }
    // A model path restored from the settings file counts before the first scan.
    std::error_code ec;
    if (fs::exists(base::path_from_utf8(label), ec)) return label;
    return std::nullopt;
}

}  // namespace gui
