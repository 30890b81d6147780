/*
 * Builds the row with the wordlists.json path and runs the lesson-data install as a background
 * job. A path entered or browsed for ends in chosen(), while the download button goes through
 * start_install(), which hands install_worker() to the task runner and the job it gets back to the
 * bar. The worker speaks only through its JobLink and returns a bool, which the end handler turns
 * into installed(). busy_changed() goes out at both ends of an install, as the cue to call
 * refresh_buttons().
 */
#include "orvy_gui/panels/lesson_data_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "base/errors.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/downloads.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_setup/lesson_data.h"

namespace gui {

LessonDataPanel::LessonDataPanel(Context& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    row_ = new QFrame;
    row_->setObjectName("lesson_data");
    auto* g = tight_grid(row_);
    g->setColumnStretch(1, 1);
    g->addLayout(with_margins(new QLabel("wordlists.json"), QMargins(4, 3, 4, 3),
                              Qt::AlignLeft | Qt::AlignVCenter),
                 0, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto* entry = new QLineEdit;
    entry->setObjectName("wordlists");
    path_ = entry;
    g->addLayout(with_margins(entry, QMargins(4, 0, 4, 0), Qt::AlignVCenter), 0, 1, 1, 1,
                 Qt::AlignVCenter);
    // Enter loads the typed path, as Browse does a chosen one.
    connect(entry, &QLineEdit::returnPressed, this,
            [this] { run_guarded("handler", [this] { emit chosen(); }); });
    g->addLayout(
        with_margins(button("Browse", [this] { browse(); }), QMargins(4, 0, 4, 0), Qt::AlignCenter),
        0, 2, 1, 1, Qt::AlignCenter);
    download_ = button("Download / update", [this] { start_install(); });
    download_->setObjectName("b_download");
    set_help(download_, Help::download);
    g->addLayout(with_margins(download_, QMargins(4, 0, 4, 0), Qt::AlignCenter), 0, 3, 1, 1,
                 Qt::AlignCenter);
    // The bar is not added to this row's grid; bar() hands it out to be placed elsewhere.
    bar_ = new TaskBar("install");
}

void LessonDataPanel::browse() {
    const auto path = ctx_.desktop().open_file(ctx_.window, "Select wordlists.json",
                                               {{"JSON", "*.json"}, {"All", "*"}}, this->path());
    // Without a chosen file the box keeps its text and chosen() is not sent.
    if (!path) return;
    set_path(*path);
    emit chosen();
}

std::string LessonDataPanel::path() const {
    return path_->text().toStdString();
}

void LessonDataPanel::set_path(const std::string& path) {
    path_->setText(qs(path));
}

void LessonDataPanel::refresh_buttons() {
    download_->setEnabled(!ctx_.tasks().running(Task::install));
}

void LessonDataPanel::start_install() {
    // This method is public and the button is only greyed out once refresh_buttons() has run, so a
    // call can still come in during an install.
    if (ctx_.tasks().running(Task::install)) {
        ctx_.say("a lesson-data download is already running; wait for it to finish");
        return;
    }
    BackgroundJob* job = ctx_.tasks().start(
        Task::install, "Downloading the lesson data",
        [](const JobLink& link) -> std::any { return install_worker(link); },
        // After the install's running state is dropped, so that its questions
        // never meet a window that still thinks an install is running.
        [this](const BackgroundJob& ended) {
            // busy_changed() goes first, so its listeners have caught up with the end before
            // installed() sets off further work.
            emit busy_changed();
            if (ended.result_as<bool>(false)) emit installed();
        });
    // Without a job there is nothing to show and no change of state to announce.
    if (!job) return;
    bar_->show_job(job);
    emit busy_changed();
}

bool LessonDataPanel::install_worker(const JobLink& link) {
    try {
        setup::install_data({}, download_lines(link), setup::MAX_ARCHIVE_BYTES, link.stop(),
                            download_bytes(link));
    } catch (const base::Cancelled&) {
        // This handler stands ahead of the one for std::exception, so a cancel gets its own line
        // and not the advice about the connection.
        link.say("lesson-data download cancelled");
        return false;
    } catch (const std::exception& e) {
        link.say(std::string("download failed: ") + e.what());
        link.say("check your connection, or use Browse to point at a copy you already have.");
        return false;
    }
    return true;
}

}  // namespace gui
