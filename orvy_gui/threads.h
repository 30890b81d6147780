// The two ways in which work reaches the UI thread, and the start of a worker.
//
// The window owns every widget; a worker thread never touches one. A worker
// reports through a WorkerLink: say() queues a line for the activity log and
// post() runs a small task on the UI thread, in posting order. The link
// outlives the window, so a worker still running when the window closes does
// no harm: its lines go nowhere and its posts are dropped.
//
//   app.start_worker([&app](const gui::WorkerLink& ui) {
//       auto found = slow_question();                 // on the worker thread
//       ui.say("asked");
//       ui.post([&app, found] { app.show(found); });  // back on the UI thread
//   });
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QObject;

namespace gui {

class LogQueue;

// Runs `task`; an error that escapes it ends the task only and is written to
// standard error as "{Kind}: {message}", naming `where`.
void run_guarded(const char* where, const std::function<void()>& task) noexcept;

// Delivers tasks to the event loop of the thread that owns `target`, for as
// long as the target is attached.
class UiPoster {
  public:
    explicit UiPoster(QObject* target) : target_(target) {}
    // Queues `task` to run on the target's thread at the next turn of its event
    // loop, after every task posted before it. Dropped once detached.
    // Callable from any thread.
    void post(std::function<void()> task);
    // Called by the target before it goes away; later posts are dropped.
    void detach();

  private:
    std::mutex mutex_;
    QObject* target_;
};

// What a worker thread may use of the window. Cheap to copy.
class WorkerLink {
  public:
    WorkerLink(std::shared_ptr<LogQueue> log, std::shared_ptr<UiPoster> poster)
        : log_(std::move(log)), poster_(std::move(poster)) {}
    // Queues one line for the activity log; never blocks on the UI thread.
    void say(std::string text) const;
    // Runs `task` on the UI thread, unless the window is gone by then.
    void post(std::function<void()> task) const;

  private:
    std::shared_ptr<LogQueue> log_;
    std::shared_ptr<UiPoster> poster_;
};

// Starts `body` on a new thread that nobody waits for: it does not keep the
// program open. An error that escapes `body` ends that worker only and is
// written to standard error.
void start_thread(std::function<void()> body);

}  // namespace gui
