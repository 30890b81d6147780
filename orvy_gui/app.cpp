// App construction, its fields, the activity log, the UI-thread services and
// the settings file.
#include "orvy_gui/app.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/fields.h"
#include "orvy_gui/log_queue.h"
#include "orvy_gui/settings_file.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

constexpr int LOG_POLL_MS = 120;
constexpr int STARTUP_DELAY_MS = 200;

}  // namespace

App::App(QWidget* root_, Options options)
    : QFrame(root_),
      HERE(options.here.empty() ? setup::_install_root() : options.here),
      CONFIG(HERE / CONFIG_NAME),
      root(root_),
      cfg(_load_config(CONFIG)),
      log_q(std::make_shared<LogQueue>()),
      desktop(options.desktop ? std::move(options.desktop) : std::make_shared<Desktop>()),
      poster_(std::make_shared<UiPoster>(this)),
      scan_prefix_(std::move(options.scan_prefix)),
      phone_port_(options.phone_port),
      send_gap_(options.send_gap) {
    setObjectName("app");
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
    // Again, now that the coffee link and the log pane exist.
    _apply_theme(config_text(cfg, "theme").value_or("light"));
    _poll_log();
    after(STARTUP_DELAY_MS, [this] { _startup(); });
}

App::~App() {
    poster_->detach();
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
    log_q->push(std::move(text));
}

void App::_poll_log() {
    const auto lines = log_q->take_all();
    if (!lines.empty() && log) {
        QString text;
        for (const auto& line : lines) {
            text += QString::fromStdString(line);
            text += QLatin1Char('\n');
        }
        // A cursor of its own, so that a selection the user is making stays put.
        QTextCursor end(log->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    }
    QTimer::singleShot(LOG_POLL_MS, this, [this] { _poll_log(); });
}

void App::post(std::function<void()> task) {
    poster_->post(std::move(task));
}

void App::after(int ms, std::function<void()> task) {
    QTimer::singleShot(ms, this, [task = std::move(task)] { run_guarded("timer task", task); });
}

WorkerLink App::link() const {
    return WorkerLink(log_q, poster_);
}

void App::start_worker(std::function<void(const WorkerLink&)> body) {
    start_thread([ui = link(), body = std::move(body)] { body(ui); });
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
