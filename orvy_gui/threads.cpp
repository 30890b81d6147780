#include "orvy_gui/threads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdio>
#include <exception>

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

// Lives on the target's thread, as its child, and runs the tasks posted to it.
class UiPoster::Receiver : public QObject {
  public:
    using QObject::QObject;
    bool event(QEvent* e) override {
        acquire_handover();  // before the event is read at all
        if (e->type() != task_event_type()) return QObject::event(e);
        run_guarded("posted task", static_cast<TaskEvent*>(e)->task);
        return true;
    }
};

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

UiPoster::UiPoster(QObject* target) : receiver_(new Receiver(target)) {}

void UiPoster::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (!receiver_) return;
    auto* event = new TaskEvent(std::move(task));
    release_handover();
    QCoreApplication::postEvent(receiver_, event);
}

void UiPoster::detach() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;  // deleted with the target, its parent
}

void WorkerLink::say(std::string text) const {
    poster_->post([line = line_, text = std::move(text)] { line(text); });
}

void WorkerLink::post(std::function<void()> task) const {
    poster_->post(std::move(task));
}

// ---- Tasks

struct Tasks::Running {
    Task kind;
    std::jthread thread;
    std::atomic<bool> ended{false};
};

bool Tasks::start(Task kind, Body body, std::function<void()> ended) {
    bool& flag = running_[static_cast<size_t>(kind)];
    if (flag) return false;
    flag = true;
    // Threads that have ended are joined and let go before another starts.
    std::erase_if(threads_, [](const std::shared_ptr<Running>& r) { return r->ended.load(); });
    auto running = std::make_shared<Running>();
    running->kind = kind;
    // `this` is used on the UI thread only, by the posted end, which is
    // dropped once the window (and so this owner) is gone.
    running->thread =
        std::jthread([this, kind, running_ptr = std::weak_ptr<Running>(running), link = link_,
                      body = std::move(body), ended = std::move(ended)](std::stop_token stop) {
            run_guarded("worker", [&] {
                try {
                    body(stop, link);
                } catch (const base::Error& e) {
                    link.say(std::string("error: ") + e.kind() + ": " + e.what());
                } catch (const std::exception& e) {
                    link.say("error: " + base::failure_message(e));
                }
            });
            link.post([this, kind, ended] {
                running_[static_cast<size_t>(kind)] = false;
                if (ended) run_guarded("handler", ended);
            });
            if (auto r = running_ptr.lock()) r->ended = true;
        });
    threads_.push_back(std::move(running));
    return true;
}

void Tasks::cancel(Task kind) {
    for (auto& r : threads_)
        if (r->kind == kind) r->thread.request_stop();
}

bool Tasks::stop_all(std::chrono::milliseconds bound) {
    for (auto& r : threads_)
        r->thread.request_stop();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool all = true;
    for (auto& r : threads_) {
        while (!r->ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (r->ended) {
            r->thread.join();
        } else {
            // It holds only shared state and the link, whose posts are
            // dropped once the window is gone; it ends on its own.
            r->thread.detach();
            all = false;
        }
    }
    threads_.clear();
    return all;
}

Tasks::~Tasks() {
    stop_all(std::chrono::milliseconds(0));
}

}  // namespace gui
