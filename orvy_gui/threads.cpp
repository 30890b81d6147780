#include "orvy_gui/threads.h"

#include <QMetaObject>
#include <QObject>
#include <cstdio>
#include <exception>
#include <thread>

#include "base/errors.h"
#include "orvy_gui/log_queue.h"

namespace gui {

void run_guarded(const char* where, const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (const base::Error& e) {
        std::fprintf(stderr, "%s: %s: %s\n", where, e.kind(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", where);
    }
}

void UiPoster::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (!target_) return;
    QMetaObject::invokeMethod(
        target_, [task = std::move(task)] { run_guarded("posted task", task); },
        Qt::QueuedConnection);
}

void UiPoster::detach() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
}

void WorkerLink::say(std::string text) const {
    log_->push(std::move(text));
}

void WorkerLink::post(std::function<void()> task) const {
    poster_->post(std::move(task));
}

void start_thread(std::function<void()> body) {
    std::thread([body = std::move(body)] { run_guarded("worker", body); }).detach();
}

}  // namespace gui
