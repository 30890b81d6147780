/*
 * Drives what happens when the window opens: it reports missing packages, finds the lesson data or
 * offers to download it, then offers a voice and looks for updates. start() leads either to
 * data_found() and check_updates(), or to install_wanted(), with after_install() continuing once
 * the data is there. The workers run as background jobs and hand their results over through
 * link.post(). The two update checks leave theirs in data_offer_ and app_offer_, which
 * show_offers() empties when the last check has ended.
 */
#include "orvy_gui/panels/startup_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/downloads.h"
#include "orvy_gui/panels/lesson_data_panel.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/new_version.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_setup/app_version.h"
#include "orvy_setup/components.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/settings.h"
#include "orvy_setup/voices.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

// An empty path is refused before the disk is asked, and a lookup that fails counts as no file.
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
    // Works on the text alone, so neither file has to exist, and a link and its target count as
    // different files.
    return a.lexically_normal().generic_string() == b.lexically_normal().generic_string();
}

constexpr const char* FIRST_RUN =
    "The TORVEK lesson data isn't installed yet.\n\n"
    "Download it now from the Torvek CW Club's public repository? It's about 1 MB.\n\n"
    "You can also point at your own copy with Browse.";

}  // namespace

StartupPanel::StartupPanel(Context& ctx, const LessonDataPanel& data, QObject* parent)
    : QObject(parent), ctx_(ctx), data_(data) {
    header_ = new QFrame;
    auto* g = tight_grid(header_);
    // Column 1, between title and version, takes the spare width and is left empty for
    // place_beside_title().
    g->setColumnStretch(1, 1);
    auto* name = new QLabel(qs(setup::APP_NAME));
    name->setObjectName("lbl_app");
    set_look(name, Look::title);
    g->addWidget(name, 0, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    version_ = new QLabel("v" + qs(setup::APP_VERSION));
    version_->setObjectName("lbl_ver");
    set_look(version_, Look::version);
    g->addLayout(with_margins(version_, QMargins(8, 0, 2, 0), Qt::AlignRight | Qt::AlignVCenter), 0,
                 2, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    set_help(version_, Help::version);
    voice_bar_ = new TaskBar("voice_download");
}

// Relies on the header still having the grid layout the constructor gave it, as the result of the
// cast is used unchecked.
void StartupPanel::place_beside_title(QWidget* row) {
    qobject_cast<QGridLayout*>(header_->layout())
        ->addLayout(with_margins(row, QMargins(16, 0, 8, 0), Qt::AlignVCenter), 0, 1, 1, 1,
                    Qt::AlignVCenter);
}

// The stored path is tried first, then the installed copy, and the question comes only when
// neither exists. Updates are checked only where data was found.
void StartupPanel::start() {
    const auto missing = setup::missing_packages();
    if (!missing.empty()) {
        // Missing packages are only reported; the start goes on without them.
        ctx_.say("required packages are missing; some features are off:");
        for (const auto& component : missing)
            ctx_.say(setup::missing_line(component));
        ctx_.say("  install them with: " + setup::install_command(missing));
    }
    const std::string stored = ctx_.stored().wordlists;
    if (exists(stored)) {
        emit data_found(stored);
        check_updates();
        return;
    }
    if (installed_data()) {
        emit data_found(base::display(setup::wordlists_path()));
        check_updates();
        return;
    }
    if (ctx_.desktop().ask_yes_no(ctx_.window, "First run", FIRST_RUN)) {
        // Only asks for the install. data_found() follows from after_install() when the file is in
        // place.
        emit install_wanted();
    } else {
        ctx_.say(
            "no lesson data. Use Browse to select wordlists.json, or press Download / update.");
    }
}

// Announces the data before saving, so that directly connected receivers have taken up the new
// path when the settings are written.
void StartupPanel::after_install() {
    emit data_found(base::display(setup::wordlists_path()));
    // The callback may be unset, so it is tested before the call.
    if (ctx_.save_settings) ctx_.save_settings();
    bool have_voice = false;
    try {
        std::error_code ec;
        have_voice = !setup::installed_voices({ctx_.here, fs::current_path(ec)}).empty();
    } catch (const std::exception&) {
        // No voices folder: no voice either.
    }
    // Reached with have_voice still false when the search threw, so a failed search leads to the
    // offer too.
    if (!have_voice) offer_voice();
}

// ---- Voice install

void StartupPanel::offer_voice() {
    const std::string text = "No speech voice found.\n\nDownload " +
                             std::string(setup::DEFAULT_VOICE) +
                             " now? It's about 100 MB and only needs doing once.\n\n"
                             "Without it, lessons render as Morse with no spoken answers.";
    // Declining ends the matter without a log line; the next after_install() that finds no voice
    // asks again.
    if (!ctx_.desktop().ask_yes_no(ctx_.window, "Voice", text)) return;
    BackgroundJob* job = ctx_.tasks().start(Task::voice, "Downloading the voice",
                                            [this](const JobLink& link) -> std::any {
                                                install_voice_worker(this, link);
                                                return {};
                                            });
    // start() can return null when no job was started, and then there is nothing for the bar to
    // follow.
    if (job) voice_bar_->show_job(job);
}

// The body of the voice job. Each failure ends in log lines and a return, so no exception leaves
// it and voice_installed() is posted only after a complete install.
void StartupPanel::install_voice_worker(StartupPanel* panel, const JobLink& link) {
    try {
        setup::install_voice(std::string(setup::DEFAULT_VOICE), download_lines(link), link.stop(),
                             download_bytes(link));
    } catch (const base::Cancelled&) {
        // Caught ahead of the general handler, so that a cancelled download isn't reported as
        // failed.
        link.say("voice download cancelled");
        return;
    } catch (const std::exception& e) {
        link.say(std::string("voice download failed: ") + e.what());
        link.say("  you can fetch it with the voice downloader: orvy_setup --voice " +
                 std::string(setup::DEFAULT_VOICE) + "  (then press Rescan)");
        return;
    }
    // Posted through the link instead of emitted here, because this code runs inside the
    // background job.
    link.post([panel] { emit panel->voice_installed(); });
}

// ---- Update checks

void StartupPanel::check_updates() {
    // Runs at the end of each check and acts only on the last one: with two running, the first end
    // brings the count to 1 and returns, the second brings it to 0 and shows the offers. Waiting
    // for both lets show_offers() put them in order.
    const auto ended = [this](const BackgroundJob&) {
        if (--checks_running_ > 0) return;
        show_offers();
        emit checks_ended();
    };
    // The comparison binds tighter than +=, so this adds 1 for a job that started and 0 for null.
    // The count rises only after start() returns, so the end handler must not be called from
    // within start().
    checks_running_ += ctx_.tasks().start(
                           Task::data_check, "Looking for new lesson data",
                           [this](const JobLink& link) -> std::any {
                               check_data_worker(this, link);
                               return {};
                           },
                           ended) != nullptr;
    checks_running_ += ctx_.tasks().start(
                           Task::version_check, "Looking for a new version",
                           [this](const JobLink& link) -> std::any {
                               check_app_version_worker(this, link);
                               return {};
                           },
                           ended) != nullptr;
}

void StartupPanel::show_offers() {
    // Taking the offers out as they are read means each is shown once, even if this runs again
    // after a later check.
    const bool data = std::exchange(data_offer_, false);
    if (const auto app = std::exchange(app_offer_, std::nullopt)) {
        offer_app_update(app->first, app->second);
        // The data question waits until the version window is destroyed, so the two don't stand on
        // screen together. Without a window it is asked right away below.
        if (data && new_version_) {
            // Passing this as the context drops the connection if the panel is destroyed before
            // the window.
            connect(new_version_, &QObject::destroyed, this,
                    [this] { run_guarded("handler", [this] { offer_data_update(); }); });
            return;
        }
    }
    if (data) offer_data_update();
}

void StartupPanel::check_data_worker(StartupPanel* panel, const JobLink& link) {
    try {
        const setup::DataUpdate update =
            setup::update_available({}, setup::DATA_CHECK_SECONDS, link.stop());
        if (update.available && update.version && !update.version->empty()) {
            // The question names no version; the install fetches whatever is served.
            link.post([panel] { panel->data_offer_ = true; });
        }
    } catch (...) {
        // A check only informs; offline or failing, it says nothing.
    }
}

void StartupPanel::check_app_version_worker(StartupPanel* panel, const JobLink& link) {
    try {
        const setup::AppUpdate update =
            setup::app_update_available(setup::VERSION_CHECK_SECONDS, link.stop());
        // Without a published version the label stays as the constructor set it.
        if (!update.version) return;
        const std::string published = *update.version;
        // The closures own copies of the strings, since they can run after this function and its
        // locals are gone. The label is marked whether or not the version is newer; the offer is
        // posted only when it is.
        link.post(
            [panel, published, newer = update.newer] { panel->mark_version(published, newer); });
        if (update.newer) {
            link.post([panel, published, notes = update.notes] {
                panel->app_offer_ = std::make_pair(published, notes);
            });
        }
    } catch (...) {
        // As above: never a sign.
    }
}

// The text is rebuilt from APP_VERSION each time, so repeated checks don't pile up suffixes.
// Running 1.2 with 1.3 published gives "v1.2  -  v1.3 available"; a published version that isn't
// newer gives "v1.2  (current)".
void StartupPanel::mark_version(const std::string& published, bool newer) {
    // Built with QString: GCC 12's -Wrestrict misreads the std::string form at -O3.
    const QString running = "v" + qs(setup::APP_VERSION);
    if (newer) {
        version_->setText(running + "  -  v" + QString::fromStdString(published) + " available");
        set_look(version_, Look::emphasis);
    } else {
        version_->setText(running + "  (current)");
    }
}

void StartupPanel::offer_app_update(const std::string& published, const std::string& notes) {
    // The window is remembered so that show_offers() can wait for its end. The light palette
    // stands in until one has been set.
    new_version_ = open_new_version_window(
        ctx_.root, published, notes, palette_ ? *palette_ : palette("light"),
        [this] { ctx_.desktop().open_url(setup::DOWNLOAD_URL()); });
}

void StartupPanel::offer_data_update() {
    // An install replaces the installed copy, not a file the user picked elsewhere, so such a user
    // gets a note instead of a question. The path is compared at the moment of asking, after any
    // version window has closed.
    if (!same_path(base::path_from_utf8(data_.path()), setup::wordlists_path())) {
        ctx_.say("note: TORVEK has updated the lesson data, but you're using your own copy.");
        return;
    }
    if (ctx_.desktop().ask_yes_no(ctx_.window, "Lesson data updated",
                                  "TORVEK has published changes to the lesson data.\n\n"
                                  "Download the update now?")) {
        emit install_wanted();
    }
}

}  // namespace gui
