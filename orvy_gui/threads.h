// How work reaches the UI thread, and the one owner of the window's worker
// threads.
//
// The window owns every widget; a worker thread never touches one. A worker
// reports through a WorkerLink: say() sends a line to the activity log and
// post() runs a small task on the UI thread, both as queued calls in the
// order they were made. The link outlives the window, so a worker still
// running when the window goes does no harm: its lines go nowhere and its
// posts are dropped.
//
//   tasks.start(Task::scan, [&app](std::stop_token stop, const gui::WorkerLink& ui) {
//       auto found = slow_question(stop);             // on the worker thread
//       ui.say("asked");
//       ui.post([&app, found] { app.show(found); });  // back on the UI thread
//   });
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace gui {

// Where run_guarded reports an error: the window sets its activity log
// (through a queued call, so any thread may report); standard error until then.
using ErrorSink = std::function<void(const std::string& line)>;
void set_error_sink(ErrorSink sink);

// Runs `task`; an error that escapes it ends the task only and is reported
// as "{where}: {Kind}: {message}" through the error sink.
void run_guarded(const char* where, const std::function<void()>& task) noexcept;

// Delivers tasks to the event loop of the thread that owns `target`, for as
// long as the target is attached.
class UiPoster {
  public:
    explicit UiPoster(QObject* target);
    // Queues `task` to run on the target's thread at the next turn of its event
    // loop, after every task posted before it. Dropped once detached.
    // Callable from any thread.
    void post(std::function<void()> task);
    // Called by the target before it goes away; later posts are dropped.
    void detach();

  private:
    class Receiver;
    std::mutex mutex_;
    Receiver* receiver_;
};

// What a worker thread may use of the window. Cheap to copy.
class WorkerLink {
  public:
    using Line = std::function<void(const std::string& line)>;
    // `line` runs on the UI thread for each said line.
    WorkerLink(std::shared_ptr<UiPoster> poster, Line line)
        : poster_(std::move(poster)), line_(std::move(line)) {}
    // Sends one line to the activity log; never blocks on the UI thread.
    void say(std::string text) const;
    // Runs `task` on the UI thread, unless the window is gone by then.
    void post(std::function<void()> task) const;

  private:
    std::shared_ptr<UiPoster> poster_;
    Line line_;
};

// The kinds of background work; one of each runs at a time.
enum class Task { render, install, voice, scan, upload, data_check, version_check };
inline constexpr size_t TASK_KINDS = 7;

// The owner of every worker thread of the window. Each task runs on a
// std::jthread with a stop token; closing the window asks them all to stop
// and waits, bounded, for them to end.
class Tasks {
  public:
    using Body = std::function<void(std::stop_token stop, const WorkerLink& ui)>;

    explicit Tasks(WorkerLink link) : link_(std::move(link)) {}
    // stop_all() with no wait: what has not ended by then is left to end on its own.
    ~Tasks();
    Tasks(const Tasks&) = delete;
    Tasks& operator=(const Tasks&) = delete;

    // Starts `body` as the task `kind`, then runs `ended` on the UI thread
    // after every line and post of the body. An error that escapes the body
    // becomes a log line. False, starting nothing, while a task of that kind
    // runs. UI thread only.
    bool start(Task kind, Body body, std::function<void()> ended = {});
    // True from start() until just before `ended` runs. UI thread only.
    bool running(Task kind) const { return running_[static_cast<size_t>(kind)]; }
    // Asks the task to stop (its body sees the stop token).
    void cancel(Task kind);
    // Asks every task to stop and waits up to `bound` for them to end. True
    // when all ended; the threads of those that did not are let go.
    bool stop_all(std::chrono::milliseconds bound);

  private:
    struct Running;
    WorkerLink link_;
    std::array<bool, TASK_KINDS> running_{};
    std::vector<std::shared_ptr<Running>> threads_;
};

}  // namespace gui
