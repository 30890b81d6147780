// The owner of the window's background jobs: one job of each kind at a
// time, each a BackgroundJob. Closing the window cancels them all and waits.
//
//   BackgroundJob* job = tasks.start(Task::scan, "Finding the phone",
//                                    [](const JobLink& link) -> std::any { ... });
//   if (job) connect(job, &BackgroundJob::finished, panel, [job] { ... });
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>

#include "orvy_gui/jobs/background_job.h"

namespace gui {

// The kinds of background work; one of each runs at a time.
enum class Task { render, install, voice, scan, upload, data_check, version_check };
inline constexpr size_t TASK_KINDS = 7;

class Tasks {
  public:
    // Each job's lines go to `say` (the activity log), on the UI thread.
    explicit Tasks(std::function<void(const std::string& line)> say) : say_(std::move(say)) {}
    // Cancels every job and waits for it.
    ~Tasks();
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;

    // Starts `body` as the job of kind `kind`; `ended` runs on the UI thread
    // once it has finished, after every line and post of the body, when
    // running(kind) is false again. Null, starting nothing, while a job of
    // that kind runs. UI thread only.
    BackgroundJob* start(Task kind, QString title, BackgroundJob::Body body,
                         std::function<void(const BackgroundJob& job)> ended = {});
    // True from start() until just before `ended` runs. UI thread only.
    bool running(Task kind) const;
    // The job of that kind, running or the last one that ran; null when none has.
    BackgroundJob* job(Task kind) const { return jobs_[index(kind)]; }
    // Asks the job of that kind to stop (its body sees its stop token).
    void cancel(Task kind);
    // Cancels every job and waits until all have ended.
    void stop_all();

  private:
    static size_t index(Task kind) { return static_cast<size_t>(kind); }
    std::function<void(const std::string& line)> say_;
    QObject holder_;  // the parent of every job
    std::array<BackgroundJob*, TASK_KINDS> jobs_{};
};

}  // namespace gui
