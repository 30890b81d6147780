/*
 * Turns the lesson and settings shown in the window into jobs of a JobQueue and keeps that list in
 * a file from one run to the next. The constructor reads the file, but its jobs enter the queue
 * only in restore_kept(), which needs the lesson data; until then keep() writes nothing. After
 * that each changed signal of the queue leads to keep(), which saves when the text differs from
 * what was last saved. add_job() and the preview both go through asked_lesson() and share its
 * seed, so they get the same random draws.
 */
#include "orvy_gui/panels/queue_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/random.h"
#include "orvy_gui/jobs/file_name.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/output_folder.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/render_lesson.h"

namespace gui {

QueuePanel::QueuePanel(Context& ctx, const LessonPicker& picker, const SettingsPanel& settings,
                       QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      picker_(picker),
      settings_(settings),
      next_seed_(base::make_rng()()) {
    box_ = panel("Create Lesson Files");
    auto* g = tight_grid(box_, 8);
    g->setColumnStretch(0, 1);
    g->setRowStretch(1, 1);

    auto* bar = new QFrame;
    row_ = new QHBoxLayout(bar);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    add_ = button("Add", [this] { add_job(); });
    add_->setObjectName("b_add");
    set_look(add_, Look::step);
    set_help(add_, Help::add);
    row_->addWidget(add_);
    row_->addSpacing(4);
    remove_ = button("Remove", [this] { remove_selected(); });
    remove_->setObjectName("b_remove");
    row_->addWidget(remove_);
    row_->addSpacing(4);
    clear_ = button("Clear", [this] { clear(); });
    clear_->setObjectName("b_clear");
    row_->addWidget(clear_);
    g->addLayout(with_margins(bar, QMargins(0, 0, 0, 4), Qt::AlignVCenter), 0, 0, 1, 1,
                 Qt::AlignVCenter);

    auto* list = new QueueList(5);
    list->setObjectName("tree");
    queue_ = new JobQueue(this);
    queue_->setObjectName("queue");
    // Set before anyone asks for the list's selection model, since setModel() replaces that
    // object.
    list->setModel(queue_);
    for (int i = 0; i < static_cast<int>(JobQueue::COLUMNS.size()); ++i)
        list->setColumnWidth(i, JobQueue::COLUMNS[static_cast<size_t>(i)].width);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->header()->setStretchLastSection(false);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A column widens to the longest text it is given (a preset's display
    // name such as "Sending Drill (beta)"), never narrower than its own width.
    connect(queue_, &QAbstractItemModel::rowsInserted, list, [list] {
        const QAbstractItemView* view = list;  // QTreeView hides the hint
        for (int i = 0; i < static_cast<int>(JobQueue::COLUMNS.size()); ++i) {
            const int wanted = view->sizeHintForColumn(i);
            if (wanted > list->columnWidth(i)) list->setColumnWidth(i, wanted);
        }
    });
    list_ = list;
    g->addWidget(list, 1, 0);

    // Beside the settings file, so that a copy of the program beside its own
    // settings keeps its own list too.
    const std::filesystem::path settings_file = ctx_.settings_file.write;
    const std::filesystem::path folder =
        settings_file.empty() ? setup::config_dir() : settings_file.parent_path();
    // Without a folder kept_file_ stays empty, which turns keep() off for the whole run.
    if (!folder.empty()) {
        kept_file_ = folder / QUEUE_NAME;
        kept_ = read_queue(kept_file_, today_text());
    }
    connect(queue_, &JobQueue::changed, this, [this] { keep(); });
}

// Returns at once while there is no lesson data and after the first full pass, so calling it again
// adds no job twice.
void QueuePanel::restore_kept() {
    const auto& data = picker_.data();
    if (restored_ || !data) return;
    restored_ = true;
    const std::filesystem::path outdir = base::path_from_utf8(settings_.output().outdir);
    for (SavedJob& kept : kept_.jobs) {
        QueuedJob row;
        row.asked = std::move(kept.asked);
        try {
            // The kept texts are checked against the data loaded now. A job that no longer passes
            // is named in the log and left out, and the others go on.
            row.lesson = checked_job(row.asked, *data->index);
        } catch (const base::Error& e) {
            ctx_.say("job list: " + row.asked.file + " not restored: " + e.what());
            continue;
        }
        // Must follow checked_job(), whose result replaces the whole lesson. With its old seed a
        // generated lesson draws as it did before.
        row.lesson.seed = kept.seed;
        row.estimate = kept.estimate;
        // Copied because the row is moved into the queue, and both the message below and the file
        // check still need the name.
        const std::string file = row.asked.file;
        int id = 0;
        try {
            id = queue_->add(std::move(row));
        } catch (const base::Error& e) {
            ctx_.say("job list: " + file + " not restored: " + e.what());
            continue;
        }
        std::error_code ec;
        // With an error code the check does not throw; a folder that cannot be read counts as no
        // file.
        const bool made = std::filesystem::is_regular_file(outdir / base::path_from_utf8(file), ec);
        switch (kept.state) {
            case JobState::done:
            case JobState::unanswered:
            case JobState::upload_failed:
                if (!made) break;  // queued again
                // Hands over the length and size first; for an unanswered or failed upload
                // set_failed() then puts the kept state and reason in place of done.
                queue_->set_done(id, kept.seconds, kept.bytes);
                if (kept.state != JobState::done) queue_->set_failed(id, kept.reason, kept.state);
                break;
            case JobState::failed:
                queue_->set_failed(id, kept.reason);
                break;
            case JobState::cancelled:
                queue_->set_state(id, JobState::cancelled);
                break;
            // The remaining states, such as queued, need nothing beyond add().
            default:
                break;
        }
    }
    // Only the jobs are dropped: kept_problem() and keep() go on using the other fields.
    kept_.jobs.clear();
    emit jobs_changed();
    // Called directly so that the file matches the list even if no job came back.
    keep();
}

void QueuePanel::keep() {
    // Nothing is written before the kept list came back, nor over a file
    // that could not be read and stayed in place.
    if (!restored_ || kept_file_.empty() || kept_.keep_off) return;
    std::vector<SavedJob> jobs;
    for (const QueuedJob& row : queue_->rows()) {
        // A sent job is left out, so it does not return at the next start.
        if (row.state == JobState::sent) continue;
        jobs.push_back({row.asked, row.lesson.seed, row.estimate, row.state, row.seconds, row.bytes,
                        row.reason});
    }
    // A render's progress changes the rows many times a second; the file
    // changes only with what it keeps.
    std::string text = queue_json(jobs).dump();
    if (text == kept_text_) return;
    // The text is remembered only after a successful save, so a failed one is tried again at the
    // next change.
    if (save_queue(kept_file_, jobs)) kept_text_ = std::move(text);
}

void QueuePanel::place_actions(std::initializer_list<QPushButton*> actions) {
    for (QPushButton* action : actions) {
        row_->addSpacing(12);
        row_->addWidget(action);
    }
    // The stretch takes the rest of the row, so the buttons of a second call would land to the
    // right of the gap.
    row_->addStretch(1);
}

// Gathers the fields unchecked; asked_lesson() does the checking.
Job QueuePanel::asked_job() const {
    return Job{picker_.values(), settings_.values(), picker_.file_name()};
}

const QueuedJob* QueuePanel::selected_job() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Whole rows are selected, so there is one index per row. The pointer leads to the queue's own
    // row: use it before the queue changes.
    if (rows.size() != 1) return nullptr;
    return &queue_->at(rows.front().row());
}

voice::LessonJob QueuePanel::asked_lesson() const {
    const auto& data = picker_.data();
    if (!data || picker_.values().lesson.empty()) throw base::LookupError("pick a lesson first");
    voice::LessonJob lesson = checked_job(asked_job(), *data->index);
    // The same seed comes back at each call until a job has been added, so what is previewed is
    // what Add will queue.
    lesson.seed = next_seed_;
    return lesson;
}

// Each refusal is a log line and a return before the seed is renewed, so the preview keeps its
// draws and the user can correct the field and press Add again.
void QueuePanel::add_job() {
    const auto& data = picker_.data();
    if (!data || picker_.values().lesson.empty()) {
        ctx_.say("pick a lesson first");
        return;
    }
    if (const auto problem =
            output_folder_problem(settings_.output().outdir, ctx_.options.can_write)) {
        ctx_.say("not added: " + *problem);
        return;
    }
    QueuedJob row;
    row.asked = asked_job();
    try {
        row.lesson = asked_lesson();
        // The same lesson at another speed (tone, ...) gets a name of its own.
        std::vector<QueuedFile> queued;
        for (const QueuedJob& other : queue_->rows())
            queued.emplace_back(other.asked.file, &other.lesson);
        // The entries of `queued` point at lessons inside the queue, so they are used before add()
        // changes the rows. The lesson must be set by now, as it is compared with theirs.
        row.asked.file = distinct_file_name(row.asked.file, row.lesson, queued);
        // The lesson is planned now (preset, cards) so that a job that could
        // not render is refused here, not found out at render time.
        row.estimate = voice::LessonRenderer(data).estimate_seconds(row.lesson);
        queue_->add(std::move(row));
    } catch (const base::Error& e) {
        ctx_.say(std::string("not added: ") + e.what());
        return;
    }
    // Drawn only after a successful add, so that the next job gets draws of its own.
    next_seed_ = base::make_rng()();
    emit jobs_changed();
}

void QueuePanel::remove_selected() {
    // The row numbers are collected first and removed in one call, because removing rows one by
    // one would shift the numbers still to come.
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (!rows.empty()) queue_->remove_rows(std::move(rows));
    emit jobs_changed();
}

void QueuePanel::clear() {
    queue_->clear();
    emit jobs_changed();
}

// Add is left enabled: a render works from a copy of the jobs taken at its start, so a job added
// meanwhile waits for the next Render all.
void QueuePanel::refresh_buttons(bool rendering) {
    remove_->setEnabled(!rendering);
    clear_->setEnabled(!rendering);
}

}  // namespace gui
