#include "orvy_gui/jobs/threads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <exception>
#include <mutex>

#include "base/errors.h"
#include "base/tool.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace gui {

namespace {

// Qt hands a posted event to its thread with locks ThreadSanitizer cannot
// see (Qt is not built with it); these mark that hand-over for it.
[[maybe_unused]] char handover;
void release_handover() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&handover);
#endif
}
void acquire_handover() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&handover);
#endif
}

QEvent::Type task_event_type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

struct TaskEvent : QEvent {
    explicit TaskEvent(std::function<void()> task)
        : QEvent(task_event_type()), task(std::move(task)) {}
    std::function<void()> task;
};

}  // namespace

namespace {

std::mutex sink_mutex;
ErrorSink error_sink;

void report(const std::string& line) {
    ErrorSink sink;
    {
        std::lock_guard lock(sink_mutex);
        sink = error_sink;
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void set_error_sink(ErrorSink sink) {
    std::lock_guard lock(sink_mutex);
    error_sink = std::move(sink);
}

void run_guarded(const char* where, const std::function<void()>& task) noexcept {
    try {
        try {
            task();
        } catch (const base::Error& e) {
            report(std::string(where) + ": " + e.kind() + ": " + e.what());
        } catch (const std::exception& e) {
            report(std::string(where) + ": " + base::failure_message(e));
        } catch (...) {
            report(std::string(where) + ": unknown error");
        }
    } catch (...) {
        // Reporting itself failed (out of memory): nothing more can be done.
    }
}

void TaskTarget::post(std::function<void()> task) {
    auto* event = new TaskEvent(std::move(task));
    release_handover();
    QCoreApplication::postEvent(this, event);
}

bool TaskTarget::event(QEvent* e) {
    acquire_handover();  // before the event is read at all
    if (e->type() != task_event_type()) return QObject::event(e);
    run_guarded("posted task", static_cast<TaskEvent*>(e)->task);
    return true;
}

}  // namespace gui
