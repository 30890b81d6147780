/*
 * Renders all jobs of the queue on a background job and shows how far it is. render_all() copies
 * the settings, the lesson data and each row into a snapshot on the UI thread, and the worker
 * renders from that copy. Its reports come back as tasks posted to the UI thread, where they set
 * the rows' states and feed the estimate of the time left. When the job ends, a callback notes the
 * folder if files were written and emits the signals.
 */
#include "orvy_gui/panels/render_panel.h"

#include <QPushButton>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/output_folder.h"
#include "orvy_gui/jobs/render.h"
#include "orvy_gui/jobs/render_time_left.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/task_bar.h"

namespace gui {

namespace {

// Render all's jobs at once: the option, else the settings file's, else one per core.
int workers_from(int option, const std::string& stored) {
    if (option > 0) return option;
    if (!stored.empty()) {
        try {
            const int n = std::stoi(stored);
            // A stored "8" gives 8, while "0" or "100" is out of range and falls through to the
            // number of cores.
            if (n >= 1 && n <= 64) return n;
        } catch (const std::exception&) {
            // Not a number: the default.
        }
    }
    // hardware_concurrency() may return 0 when the number is not known; there is always at least
    // one worker.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

RenderPanel::RenderPanel(Context& ctx, JobQueue& queue, const LessonPicker& picker,
                         const SettingsPanel& settings, QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      queue_(queue),
      picker_(picker),
      settings_(settings),
      workers_(workers_from(ctx.options.render_workers, ctx.stored().render_workers)) {
    render_ = gui::button("Render all", [this] { render_all(); });
    render_->setObjectName("b_render");
    set_look(render_, Look::step);
    set_help(render_, Help::render_all);
    // Hidden until a render has written a file. The folder is read at the click, so it is the one
    // last written into.
    open_ =
        gui::button("Open output folder", [this] { ctx_.desktop().open_folder(written_into_); });
    open_->setObjectName("b_open_out");
    open_->hide();
    bar_ = new TaskBar("render");
}

void RenderPanel::refresh_buttons() {
    render_->setEnabled(!ctx_.tasks().running(Task::render));
}

// The checks come before any row is touched, so a refused call leaves the states as they were.
void RenderPanel::render_all() {
    if (queue_.empty()) {
        ctx_.say("queue is empty");
        return;
    }
    if (ctx_.tasks().running(Task::render)) {
        ctx_.say("a render is already running; wait for it to finish");
        return;
    }
    // Taken once, so that the check, the render and the button for the folder agree even if the
    // field is edited meanwhile.
    const OutputSettings output = settings_.output();
    // One line for a folder that cannot take the files, before any job fails on it.
    if (const auto problem = output_folder_problem(output.outdir, ctx_.options.can_write)) {
        ctx_.say("not rendered: " + *problem);
        return;
    }
    if (ctx_.save_settings) ctx_.save_settings();
    RenderSnapshot snapshot{output.outdir,  output.artwork, output.album_mode, {},
                            picker_.data(), workers_};
    // Every row goes in whatever its state, so done and failed jobs are rendered again.
    for (const QueuedJob& row : queue_.rows()) {
        snapshot.jobs.push_back({row.id, row.asked.file, row.lesson, row.estimate});
        queue_.set_state(row.id, JobState::queued);
    }
    // Counted here because the snapshot is moved into the worker's function below.
    const size_t count = snapshot.jobs.size();
    // The time left, measured on the UI thread as the reports arrive.
    auto left = std::make_shared<RenderTimeLeft>(snapshot.jobs, snapshot.workers);
    // Each report of a job's end also ends it for the time left.
    const auto ended = [left, bar = bar_](int id) { left->ended(id, bar->elapsed()); };
    // The worker reaches the queue and the bar only through tasks posted to
    // the UI thread; the job, and so the worker, ends before the window goes.
    BackgroundJob* job = ctx_.tasks().start(
        Task::render, QString("Rendering %1 lesson(s)").arg(count),
        [queue = &queue_, bar = bar_, snapshot = std::move(snapshot), left,
         ended](const JobLink& link) -> std::any {
            RenderEvents events;
            events.say = [&link](const std::string& line) { link.say(line); };
            // The callbacks may hold the link by reference, as they are used while render_jobs()
            // runs. The posted tasks run later and so copy what they need.
            events.progress = [queue, bar, left, &link](int id, double job, double overall) {
                link.post([queue, bar, left, id, job] {
                    // The fraction becomes a whole percentage, cut and not rounded: 0.537 shows as
                    // 53.
                    queue->set_rendering(id, static_cast<int>(job * 100));
                    // One reading of the clock serves both calls, so the estimate is asked for the
                    // same moment as the report.
                    const double now = bar->elapsed();
                    left->progress(id, job, now);
                    bar->set_left(left->seconds(now));
                });
                link.progress(overall);
            };
            events.done = [queue, ended, &link](int id, double seconds, uintmax_t bytes) {
                link.post([queue, ended, id, seconds, bytes] {
                    queue->set_done(id, seconds, bytes);
                    ended(id);
                });
            };
            events.failed = [queue, ended, &link](int id, const std::string& reason) {
                link.post([queue, ended, id, reason] {
                    queue->set_failed(id, reason);
                    ended(id);
                });
            };
            events.cancelled = [queue, ended, &link](int id) {
                link.post([queue, ended, id] {
                    queue->set_state(id, JobState::cancelled);
                    ended(id);
                });
            };
            try {
                return render_jobs(snapshot, events, link.stop());
            } catch (const std::exception& e) {
                // The output folder could not be made: nothing was rendered.
                link.say(e.what());
                // Stored as an int, the type the end callback asks for.
                return 0;
            }
        },
        [this, outdir = output.outdir](const BackgroundJob& ended) {
            const int written = ended.result_as<int>(0);
            // When nothing was written, the button and folder of an earlier render stay as they
            // are.
            if (written > 0) {
                written_into_ = outdir;
                open_->show();
            }
            emit busy_changed();
            emit finished(written);
        });
    // Null means that no job was started, so there is nothing for the bar to show.
    if (!job) return;
    bar_->show_job(job);
    // Emitted at the start as well as at the end, so that listeners can update their buttons both
    // times.
    emit busy_changed();
}

}  // namespace gui
