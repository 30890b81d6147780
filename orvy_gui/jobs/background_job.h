// One piece of background work: a body run on a thread of its own, with
// what the window shows of it (its title, the share done and a detail text,
// its log lines), how it ended (its result, or its error, or cancelled) and
// Cancel. The object lives on the UI thread; the body reaches it only through
// its JobLink, whose calls arrive on the UI thread as queued calls in the
// order they were made, so the body never touches a widget.
//
//   auto* job = new BackgroundJob("Downloading", [](const JobLink& link) -> std::any {
//       link.progress(0.5, "half");          // on the worker thread
//       if (link.stopped()) throw base::Cancelled("stopped");
//       link.post([] { /* on the UI thread */ });
//       return 42;
//   }, parent);
//   connect(job, &BackgroundJob::finished, [job] { use(job->result_as<int>()); });
//   job->cancel();   // the body sees its stop token; finished() follows
//
// Destroying the object cancels the body and waits for it: no worker thread
// outlives its job, so nothing posted by a worker can reach a window that
// is gone.
#pragma once

#include <QObject>
#include <QString>
#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "orvy_gui/jobs/threads.h"

namespace gui {

// The name of every job's thread (at most 15 bytes, as Linux keeps them).
inline constexpr char JOB_THREAD_NAME[] = "orvy job";

class BackgroundJob;

// What a job's body may use of its job; any thread. Cheap to copy, valid
// while the body runs.
class JobLink {
  public:
    // The job's stop token: requested by Cancel, and when the window closes.
    std::stop_token stop() const { return stop_; }
    bool stopped() const { return stop_.stop_requested(); }
    // One line for the activity log.
    void say(std::string line) const;
    // The share done, 0 to 1 (below 0: of unknown length), and a detail text.
    void progress(double share, std::string detail = {}) const;
    // Runs `task` on the UI thread, after every line, progress and task sent
    // before it; an error that escapes it becomes a log line.
    void post(std::function<void()> task) const;

  private:
    friend class BackgroundJob;
    JobLink(BackgroundJob* job, std::stop_token stop) : job_(job), stop_(std::move(stop)) {}
    BackgroundJob* job_;
    std::stop_token stop_;
};

class BackgroundJob : public TaskTarget {
    Q_OBJECT
  public:
    // How the body ended: with a value (done), an error (failed), or
    // base::Cancelled after a stop (cancelled); running until then.
    enum class State { running, done, failed, cancelled };
    // What the body returns is the job's result (empty for none).
    using Body = std::function<std::any(const JobLink& link)>;

    // Starts `body` at once on a thread of its own. `stop` is the job's stop
    // source, for when something made before the job must share its token.
    BackgroundJob(QString title, Body body, QObject* parent = nullptr, std::stop_source stop = {});
    // Cancels the body and waits for it.
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    const QString& title() const { return title_; }
    // The last progress the body sent.
    double share() const { return share_; }
    const QString& detail() const { return detail_; }
    // Running until finished() is emitted; then how it ended.
    State state() const { return state_; }
    bool running() const { return state_ == State::running; }
    // The body's value once done.
    const std::any& result() const { return result_; }
    template <class T>
    T result_as(T otherwise = {}) const {
        const T* value = std::any_cast<T>(&result_);
        return value ? *value : otherwise;
    }
    // "{Kind}: {message}" of the error that ended the body, once failed.
    const QString& error() const { return error_; }

    // Asks the body to stop; finished() follows once it has.
    void cancel();
    bool cancel_requested() const { return stop_.stop_requested(); }

    // Blocks until the body has ended and its thread is gone (finished() is
    // still emitted from the event loop afterwards). UI thread.
    void wait();
    // The body's end, to wait for from any thread (as another job may).
    std::shared_future<void> ended() const { return ended_; }
    // The time from the first cancel() to the body's end, as the worker
    // measured it; no value when the job was not cancelled or still runs.
    std::optional<std::chrono::milliseconds> stop_time() const { return stop_time_; }

  signals:
    void progressed(double share, const QString& detail);
    void said(const QString& line);
    // The body has ended and its result or error is in; emitted once, on the
    // UI thread, after every line, progress and task the body sent.
    void finished();

  private:
    friend class JobLink;
    using Clock = std::chrono::steady_clock;
    void run(const Body& body, std::stop_token stop);
    void end(State state, std::any result, QString error);

    QString title_;
    double share_ = -1;
    QString detail_;
    State state_ = State::running;
    std::any result_;
    QString error_;
    std::stop_source stop_;
    std::atomic<Clock::rep> cancelled_at_{0};  // since the clock's epoch; 0: not cancelled
    std::optional<std::chrono::milliseconds> stop_time_;
    std::promise<void> end_promise_;
    std::shared_future<void> ended_;
    std::jthread thread_;  // last: started once everything above is ready
};

}  // namespace gui
