// How work reaches the UI thread, and where an error that escapes a task goes.
//
// The window owns every widget; a worker thread never touches one. A worker
// belongs to a job (jobs/background_job.h), which posts what the worker
// sends to the UI thread through a TaskTarget: queued calls, run in the
// order they were posted. No worker outlives its job, and no job outlives
// the window, so every target a worker posts to is still there.
#pragma once

#include <functional>
#include <string>

#include <QObject>

class QEvent;

namespace gui {

// Where run_guarded reports an error: the window sets its activity log
// (through a queued call, so any thread may report); standard error until then.
using ErrorSink = std::function<void(const std::string& line)>;
void set_error_sink(ErrorSink sink);

// Runs `task`; an error that escapes it ends the task only and is reported
// as "{where}: {Kind}: {message}" through the error sink.
void run_guarded(const char* where, const std::function<void()>& task) noexcept;

// A QObject that runs tasks posted to it from any thread on its own thread,
// at the next turn of that thread's event loop, in the order they were
// posted. An error that escapes a task becomes a line through the error sink.
// Whoever posts must know the target is alive; tasks still queued when it is
// destroyed are dropped.
class TaskTarget : public QObject {
  public:
    using QObject::QObject;
    // Any thread.
    void post(std::function<void()> task);

  protected:
    bool event(QEvent* e) override;
};

}  // namespace gui
