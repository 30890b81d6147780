// The job queue as the window's list shows it: each row a checked job, its
// estimated length and its state, from queued through rendering to done,
// failed or sent. The list view reads it as a Qt table model; the window's
// parts change it only through the functions below, on the UI thread.
//
//   JobQueue queue;
//   queue.add(std::move(row));          // ValueError for a file already queued
//   queue.set_rendering(id, 42);        // "rendering 42 %"
//   queue.set_done(id, 312.4, 2500000); // "done 5:12, 2.4 MB"
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <vector>

#include "orvy_gui/jobs/job.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

// One row: what the user asked for (the panels' values), the pipeline's typed
// job checked from them, and what became of it.
struct QueuedJob {
    Job asked;
    voice::LessonJob lesson{voice::WINDOW_DEFAULTS};
    double estimate = 0;  // seconds
    // Filled by the queue.
    int id = 0;  // stays with the row while rows come and go
    JobState state = JobState::queued;
    int percent = 0;      // while rendering
    double seconds = 0;   // when done
    uintmax_t bytes = 0;  // when done
    std::string reason;   // when failed, unanswered or upload_failed
};

// "2.4 MB", "820 kB".
std::string size_text(uintmax_t bytes);
// What the State column shows: "queued", "rendering 42 %", "done 5:12, 2.4 MB",
// "failed: {reason}", "cancelled", "sent", "sent, reply missing",
// "upload failed: {reason}".
std::string state_text(const QueuedJob& job);

class JobQueue : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The columns: heading and width in pixels.
    struct Column {
        const char* heading;
        int width;
    };
    static const std::vector<Column> COLUMNS;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends the job and returns its id. ValueError "{file} is already in the
    // queue (row {n})" when a row already writes the same file.
    int add(QueuedJob job);
    // Removes the rows (any order, repeats ignored).
    void remove_rows(std::vector<int> rows);
    void clear();
    // Drops the rows that were sent.
    void remove_sent();

    int size() const { return static_cast<int>(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const QueuedJob& at(int row) const { return rows_.at(static_cast<size_t>(row)); }
    const std::vector<QueuedJob>& rows() const { return rows_; }
    // The row of the job with `id`; -1 when it is gone.
    int row_of(int id) const;
    bool any(JobState state) const;

    // Each a no-op for an id that is gone.
    void set_rendering(int id, int percent);
    void set_done(int id, double seconds, uintmax_t bytes);
    // `state` failed, unanswered or upload_failed, with its reason.
    void set_failed(int id, std::string reason, JobState state = JobState::failed);
    void set_state(int id, JobState state);

  signals:
    // The rows or their states changed.
    void changed();

  private:
    void row_changed(int row);
    std::vector<QueuedJob> rows_;
    int next_id_ = 1;
};

}  // namespace gui
