// Start-up and updates: finding the lesson data when the window opens, the
// first-run download, the voice offer and the two update checks.
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_gui/app.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/new_version.h"
#include "orvy_gui/settings_file.h"
#include "orvy_gui/task_bar.h"
#include "orvy_setup/app_version.h"
#include "orvy_setup/components.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/settings.h"
#include "orvy_setup/voices.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(base::path_from_utf8(path), ec);
}

// The installed lesson data, when there is any; an app folder that cannot be
// made counts as no data.
bool installed_data() {
    try {
        return setup::have_data();
    } catch (const std::exception&) {
        return false;
    }
}

// Two paths name the same file when they match after normalisation
// (separators unified, "." and ".." resolved); letter case counts.
bool same_path(const fs::path& a, const fs::path& b) {
    return a.lexically_normal().generic_string() == b.lexically_normal().generic_string();
}

// A download's progress lines for the log, but for its counts ("  512 of
// 1024 KB"): the bar shows those, from download_bytes().
setup::Progress download_lines(const WorkerLink& ui) {
    return [ui](const std::string& line) {
        static const std::regex count(R"(^\s*\d+ of \d+ \w+$)");
        if (!std::regex_match(line, count)) ui.say(line);
    };
}

// A download's bytes as the share done on `bar`, from the first piece; posted
// only when the share moves by a thousandth, so that a fast link does not
// flood the window with events. Without a stated length the bar stays busy.
setup::ByteProgress download_bytes(TaskBar* bar, const WorkerLink& ui) {
    return
        [bar, ui, shown = std::uintmax_t{1001}](std::uintmax_t got, std::uintmax_t total) mutable {
            if (total == 0) return;
            const std::uintmax_t permille = std::min<std::uintmax_t>(got * 1000 / total, 1000);
            if (permille == shown) return;
            shown = permille;
            ui.post([bar, permille] { bar->set_done(static_cast<double>(permille) / 1000); });
        };
}

constexpr const char* FIRST_RUN =
    "The TORVEK lesson data isn't installed yet.\n\n"
    "Download it now from the Torvek CW Club's public repository? It's about 1 MB.\n\n"
    "You can also point at your own copy with Browse.";

}  // namespace

void App::_startup() {
    const auto missing = setup::missing_packages();
    if (!missing.empty()) {
        say("required packages are missing; some features are off:");
        for (const auto& component : missing)
            say(setup::missing_line(component));
        say("  install them with: " + setup::install_command(missing));
    }
    const std::string stored = config_text(cfg, "wordlists").value_or("");
    if (exists(stored)) {
        set_field("wordlists", stored);
        _load_data();
        _check_update_async();
        return;
    }
    if (installed_data()) {
        set_field("wordlists", base::display(setup::wordlists_path()));
        _load_data();
        _check_update_async();
        return;
    }
    if (desktop->ask_yes_no(this, "First run", FIRST_RUN)) {
        _start_install();
    } else {
        say("no lesson data. Use Browse to select wordlists.json, or restart to download it.");
    }
}

// ---- Lesson-data install

void App::_start_install() {
    if (tasks->running(Task::install)) {
        say("a lesson-data download is already running; wait for it to finish");
        return;
    }
    auto installed = std::make_shared<bool>(false);
    tasks->start(
        Task::install,
        [installed, bar = install_bar](std::stop_token stop, const WorkerLink& ui) {
            *installed = _install_data_worker(stop, ui, bar);
        },
        // After the install's running state is dropped, so that its questions
        // never meet a window that still thinks an install is running.
        [this, installed] {
            install_bar->end();
            _refresh_steps();
            if (*installed) _after_install();
        });
    install_bar->begin("Downloading the lesson data");
    install_bar->set_done(-1);
    _refresh_steps();
}

bool App::_install_data_worker(std::stop_token stop, const WorkerLink& ui, TaskBar* bar) {
    try {
        setup::install_data({}, download_lines(ui), setup::MAX_ARCHIVE_BYTES, stop,
                            download_bytes(bar, ui));
    } catch (const base::Cancelled&) {
        ui.say("lesson-data download cancelled");
        return false;
    } catch (const std::exception& e) {
        ui.say(std::string("download failed: ") + e.what());
        ui.say("check your connection, or use Browse to point at a copy you already have.");
        return false;
    }
    return true;
}

void App::_after_install() {
    set_field("wordlists", base::display(setup::wordlists_path()));
    _load_data();
    _save_config();
    bool have_voice = false;
    try {
        std::error_code ec;
        have_voice = !setup::installed_voices({HERE, fs::current_path(ec)}).empty();
    } catch (const std::exception&) {
        // No voices folder: no voice either.
    }
    if (!have_voice) _offer_voice();
}

// ---- Voice install

void App::_offer_voice() {
    const std::string text = "No speech voice found.\n\nDownload " +
                             std::string(setup::DEFAULT_VOICE) +
                             " now? It's about 100 MB and only needs doing once.\n\n"
                             "Without it, lessons render as Morse with no spoken answers.";
    if (desktop->ask_yes_no(this, "Voice", text)) {
        if (!tasks->start(
                Task::voice,
                [this, bar = voice_bar](std::stop_token stop, const WorkerLink& ui) {
                    _install_voice_worker(this, stop, ui, bar);
                },
                [this] { voice_bar->end(); }))
            return;
        voice_bar->begin("Downloading the voice");
        voice_bar->set_done(-1);
    }
}

void App::_install_voice_worker(App* app, std::stop_token stop, const WorkerLink& ui,
                                TaskBar* bar) {
    try {
        setup::install_voice(std::string(setup::DEFAULT_VOICE), download_lines(ui), stop,
                             download_bytes(bar, ui));
    } catch (const base::Cancelled&) {
        ui.say("voice download cancelled");
        return;
    } catch (const std::exception& e) {
        ui.say(std::string("voice download failed: ") + e.what());
        ui.say("  you can fetch it with the voice downloader: orvy_setup --voice " +
               std::string(setup::DEFAULT_VOICE) + "  (then press Rescan)");
        return;
    }
    ui.post([app] { app->_scan_voices(); });
}

// ---- Update checks

void App::_check_update_async() {
    tasks->start(Task::data_check,
                 [this](std::stop_token, const WorkerLink& ui) { _check_update_worker(this, ui); });
    tasks->start(Task::version_check, [this](std::stop_token, const WorkerLink& ui) {
        _check_app_version_worker(this, ui);
    });
}

void App::_check_update_worker(App* app, const WorkerLink& ui) {
    try {
        const setup::DataUpdate update = setup::update_available();
        if (update.available && update.version && !update.version->empty()) {
            ui.post([app, remote = *update.version] { app->_offer_update(remote); });
        }
    } catch (...) {
        // A check only informs; offline or failing, it says nothing.
    }
}

void App::_check_app_version_worker(App* app, const WorkerLink& ui) {
    try {
        const setup::AppUpdate update = setup::app_update_available();
        if (!update.version) return;
        const std::string published = *update.version;
        ui.post([app, published, newer = update.newer] { app->_mark_version(published, newer); });
        if (update.newer) {
            ui.post([app, published, notes = update.notes] {
                app->_offer_app_update(published, notes);
            });
        }
    } catch (...) {
        // As above: never a sign.
    }
}

void App::_mark_version(const std::string& published, bool newer) {
    // Built with QString: GCC 12's -Wrestrict misreads the std::string form at -O3.
    const QString running = "v" + qs(setup::APP_VERSION);
    if (newer) {
        lbl_ver->setText(running + "  -  v" + QString::fromStdString(published) + " available");
        set_style(lbl_ver, "LessonLbl.TLabel");
    } else {
        lbl_ver->setText(running + "  (current)");
    }
}

void App::_offer_app_update(const std::string& published, const std::string& notes) {
    new_version = open_new_version_window(root, published, notes, gui::palette(theme_name),
                                          [this] { desktop->open_url(setup::DOWNLOAD_URL()); });
}

void App::_offer_update(const std::string& remote) {
    (void)remote;  // the question names no version; the install fetches whatever is served
    if (!same_path(base::path_from_utf8(field("wordlists")), setup::wordlists_path())) {
        say("note: TORVEK has updated the lesson data, but you're using your own copy.");
        return;
    }
    if (desktop->ask_yes_no(this, "Lesson data updated",
                            "TORVEK has published changes to the lesson data.\n\n"
                            "Download the update now?")) {
        _start_install();
    }
}

}  // namespace gui
