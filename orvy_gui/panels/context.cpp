/*
 * Sets up what the panels share and carries work to the UI thread. Construction fills in the
 * options, decides where the settings file lives, reads it, and only then creates the task target
 * and the job owner. Lines said by the jobs come back through say(), which uses post() when it is
 * called off the UI thread.
 */
#include "orvy_gui/panels/context.h"

#include <QThread>
#include <QTimer>
#include <QWidget>
#include <system_error>

#include "orvy_gui/audio/player.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace {

// Replaces only what the caller left empty, so a given folder, desktop or sound output is kept.
AppOptions filled(AppOptions options) {
    if (options.here.empty()) options.here = setup::_install_root();
    if (!options.desktop) options.desktop = std::make_shared<Desktop>();
    if (!options.can_write) options.can_write = setup::writable;
    if (!options.sound) options.sound = sound_output;
    return options;
}

ConfigPlaces places_for(const AppOptions& options) {
    // Installed software keeps the user's settings in the user's folders only.
    if (setup::installed(options.here)) return {user_config_path(), user_config_path()};
    const std::filesystem::path beside = options.here / CONFIG_NAME;
    std::error_code ec;
    // Tried only when there is a file to keep: the probe makes a file.
    const bool writable = std::filesystem::exists(beside, ec) && options.can_write(options.here);
    return config_places(beside, user_config_path(), writable);
}

}  // namespace

// Members are initialised in the order the class declares them, and each step uses earlier ones:
// `options` gives `settings_file`, that gives `config_read`, and that gives `cfg`. Moving a
// declaration in the header would break this chain.
Context::Context(QWidget* window_, QWidget* root_, AppOptions options_)
    : window(window_),
      root(root_),
      options(filled(std::move(options_))),
      here(options.here),
      settings_file(places_for(options)),
      config_read(read_config(settings_file.read, today_text())),
      cfg(config_read.cfg),
      target_(new TaskTarget(window_)),
      tasks_(std::make_unique<Tasks>([this](const std::string& line) { say(line); })) {}

Context::~Context() {
    // Every job is cancelled and waited for while the window is still whole.
    tasks_.reset();
}

SavedSettings Context::stored(SavedSettings values) const {
    return read_settings(cfg, std::move(values));
}

void Context::say(std::string text) {
    // A line from another thread is queued and passes through here again on the UI thread. Lines
    // said on the UI thread are added at once, so they can come before lines still queued.
    if (QThread::currentThread() != window->thread()) {
        post([this, text = std::move(text)] { say(text); });
        return;
    }
    // Until a sink is set, lines are dropped.
    if (log_sink) log_sink(text);
}

void Context::post(std::function<void()> task) {
    target_->post(std::move(task));
}

void Context::after(int ms, std::function<void()> task) {
    // The window is the timer's context object: if it is destroyed first, the task does not run.
    QTimer::singleShot(ms, window, [task = std::move(task)] { run_guarded("timer task", task); });
}

}  // namespace gui
