// The job queue, batch rendering and the next-step highlighting.
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "orvy_gui/app.h"
#include "orvy_gui/file_name.h"
#include "orvy_gui/job_queue.h"
#include "orvy_gui/render.h"
#include "orvy_gui/steps.h"
#include "orvy_gui/task_bar.h"
#include "orvy_gui/tip.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/render_lesson.h"

namespace gui {

std::string App::_fname() const {
    return lesson_file_name(field("cls"), field("lesson"), field("preset"));
}

// Queues the lesson now shown in the fields. A refusal is told in the log and leaves the queue as
// it was.
void App::_add_job() {
    if (!data || field("lesson").empty()) {
        say("pick a lesson first");
        return;
    }
    // The row keeps both forms of the request: asked holds the field values as entered, lesson the
    // checked result that rendering uses.
    QueuedJob row;
    row.asked = Job{
        .who = field("who"),
        .cls = field("cls"),
        .group = field("group"),
        .lesson = field("lesson"),
        .preset = field("preset"),
        .letters = field("letters"),
        .voice = voice_path().value_or(""),
        .mins = field("mins"),
        .wpm = field("wpm"),
        .fwpm = field("fwpm"),
        .freq = field("freq"),
        .delay_before = field("delay_before"),
        .delay_after = field("delay_after"),
        .cw_gain = field("cw_gain"),
        .voice_gain = field("voice_gain"),
        .voice_rate = field("voice_rate"),
        .bitrate = field("bitrate"),
        .file = _fname(),
    };
    try {
        row.lesson = checked_job(row.asked, *data->index);
        // The lesson is planned now (preset, cards) so that a job that could
        // not render is refused here, not found out at render time.
        row.estimate = voice::LessonRenderer(data).estimate_seconds(row.lesson);
        // Comes last in the try block, so a job that fails the check or the estimate never reaches
        // the queue.
        queue->add(std::move(row));
    } catch (const base::Error& e) {
        say(std::string("not added: ") + e.what());
        return;
    }
    _refresh_steps();
}

// The row numbers are collected before anything is removed, because removing rows changes the
// selection being read.
void App::_remove_job() {
    std::vector<int> rows;
    for (const QModelIndex& index : tree->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (!rows.empty()) queue->remove_rows(std::move(rows));
    _refresh_steps();
}

void App::_clear_jobs() {
    queue->clear();
    _refresh_steps();
}

// ---- Rendering

void App::_render_all() {
    if (queue->empty()) {
        say("queue is empty");
        return;
    }
    // One render at a time: the events of a running one still refer to rows of this queue by id.
    if (tasks->running(Task::render)) {
        say("a render is already running; wait for it to finish");
        return;
    }
    _save_config();
    // The worker gets its own copies of the job details and output fields, so later edits in the
    // window do not change a render under way. The id links each of its events back to a row.
    RenderSnapshot snapshot{field("outdir"), field("artwork"), field("album_mode"), {}, data,
                            render_workers};
    for (const QueuedJob& row : queue->rows()) {
        snapshot.jobs.push_back({row.id, row.asked.file, row.lesson, row.estimate});
        queue->set_state(row.id, JobState::queued);
    }
    // Read before snapshot is moved into the worker's lambda below; afterwards its job list could
    // be empty.
    const size_t count = snapshot.jobs.size();
    // Shared by the worker, which sets it, and the completion handler, which reads it; both
    // outlive this function. It stays 0 if render_jobs throws, so no phone hint follows.
    auto written = std::make_shared<int>(0);
    tasks->start(
        Task::render,
        [this, snapshot = std::move(snapshot), written](std::stop_token stop,
                                                        const WorkerLink& ui) {
            // These callbacks run inside render_jobs on the worker. They touch the queue and the
            // progress bar only through ui.post, and the posted lambdas capture their values by
            // copy because they may run after the callback has returned.
            RenderEvents events;
            events.say = [&ui](const std::string& line) { ui.say(line); };
            events.progress = [this, &ui](int id, double job, double overall) {
                ui.post([this, id, job, overall] {
                    // The job's fraction becomes a whole percentage, cut down: 0.256 shows as 25.
                    queue->set_rendering(id, static_cast<int>(job * 100));
                    render_bar->set_done(overall);
                });
            };
            events.done = [this, &ui](int id, double seconds, uintmax_t bytes) {
                ui.post([this, id, seconds, bytes] { queue->set_done(id, seconds, bytes); });
            };
            events.failed = [this, &ui](int id, const std::string& reason) {
                ui.post([this, id, reason] { queue->set_failed(id, reason); });
            };
            events.cancelled = [this, &ui](int id) {
                ui.post([this, id] { queue->set_state(id, JobState::cancelled); });
            };
            try {
                *written = render_jobs(snapshot, events, stop);
            } catch (const std::exception& e) {
                // The output folder could not be made: nothing was rendered.
                ui.say(e.what());
            }
        },
        [this, written] {
            render_bar->end();
            _render_finished(*written);
        });
    render_bar->begin(QString("Rendering %1 lesson(s)").arg(count));
    _refresh_steps();
}

// Refreshes the highlighting first, then points to the phone step if something was written and the
// address is blank or only spaces.
void App::_render_finished(int written) {
    _refresh_steps();
    if (written > 0 && base::trim(field("vlc_ip")).empty())
        say("next: press Find phone, with VLC open on the handset");
}

// ---- Next-step highlighting and what may be pressed

std::string App::_send_blocked() const {
    // The first reason that applies is the one shown, so an upload in progress hides a missing
    // address. An empty result means that sending is allowed.
    if (tasks->running(Task::upload)) return "Sending now; wait for it to finish.";
    if (!queue->any(JobState::done)) return "Nothing rendered yet: press Render all first.";
    if (base::trim(field("vlc_ip")).empty())
        return "No phone address yet: press Find phone, or type the address VLC shows.";
    return "";
}

// Callers run this after a change to the queue or a task; it also updates which buttons are
// enabled. Failed jobs do not count against rendered: two done and one failed still light the step
// after rendering, while a single cancelled job does not.
void App::_refresh_steps() {
    // Rendered: something to send, and nothing left that Render all would make.
    const bool rendered = queue->any(JobState::done) && !queue->any(JobState::queued) &&
                          !queue->any(JobState::cancelled) && !queue->any(JobState::rendering);
    _lit(next_steps(rendered, field("vlc_ip"), !queue->empty(), field("lesson")));
    _refresh_buttons();
}

// Enables each button according to the background task it would collide with. Buttons that do not
// exist are skipped.
void App::_refresh_buttons() {
    const bool rendering = tasks->running(Task::render);
    // The queue stays as it is while a render works from it.
    for (QPushButton* b : {b_remove, b_clear})
        if (b) b->setEnabled(!rendering);
    if (b_render) b_render->setEnabled(!rendering);
    if (b_find) b_find->setEnabled(!tasks->running(Task::scan));
    if (b_download) b_download->setEnabled(!tasks->running(Task::install));
    if (b_send) {
        const std::string blocked = _send_blocked();
        b_send->setEnabled(blocked.empty());
        if (send_tip_) {
            const std::string_view t = tip_text("Send to VLC").value_or("");
            // The length is passed along because a string_view need not end in a null character.
            const QString help = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
            // The reason follows the usual help after a blank line, so the tip of a disabled
            // button explains why it is disabled.
            send_tip_->text =
                blocked.empty() ? help : help + "\n\n" + QString::fromStdString(blocked);
        }
    }
}

// Matches buttons by object name, so the names from next_steps must equal those set on the
// buttons; a mismatch raises no error and just leaves the button idle. Buttons not named are set
// back to idle, which clears the earlier highlight.
void App::_lit(const std::vector<std::string>& names) {
    for (QPushButton* button : {b_add, b_render, b_find, b_send}) {
        if (!button) continue;
        const bool lit = std::find(names.begin(), names.end(),
                                   button->objectName().toStdString()) != names.end();
        set_style(button, lit ? "Go.TButton" : "Idle.TButton");
    }
}

}  // namespace gui
