/*
 * Runs a body on a worker thread and brings what it reports back to the UI thread. Each log line,
 * progress value and the final outcome travels as a posted closure, so the fields the window reads
 * are written there without a lock. Cancelling only raises the stop token; the body has to notice
 * it and return or throw.
 */
#include "orvy_gui/jobs/background_job.h"

#include <pthread.h>

#include <exception>

#include "base/errors.h"
#include "base/tool.h"

namespace gui {

void JobLink::say(std::string line) const {
    job_->post([job = job_, line = QString::fromStdString(line)] { emit job->said(line); });
}

void JobLink::progress(double share, std::string detail) const {
    // The fields are set before the signal, so a slot that calls share() or detail() sees the new
    // values.
    job_->post([job = job_, share, detail = QString::fromStdString(detail)] {
        job->share_ = share;
        job->detail_ = detail;
        emit job->progressed(share, detail);
    });
}

void JobLink::post(std::function<void()> task) const {
    job_->post(std::move(task));
}

BackgroundJob::BackgroundJob(QString title, Body body, QObject* parent, std::stop_source stop)
    : TaskTarget(parent),
      title_(std::move(title)),
      stop_(std::move(stop)),
      ended_(end_promise_.get_future().share()) {
    // The future is already taken from the promise when the thread starts, as run() may fulfil the
    // promise at once.
    thread_ =
        std::jthread([this, body = std::move(body), stop = stop_.get_token()] { run(body, stop); });
}

BackgroundJob::~BackgroundJob() {
    // The thread's own stop source is not the one the body watches, so joining without cancel()
    // could wait for the whole body.
    cancel();
    if (thread_.joinable()) thread_.join();
}

void BackgroundJob::cancel() {
    Clock::rep none = 0;
    // The exchange succeeds only while the value is 0, so a repeated cancel keeps the first time.
    // It is stored before the stop is requested, so that a worker reacting to the stop finds it.
    cancelled_at_.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    stop_.request_stop();
}

void BackgroundJob::wait() {
    ended_.wait();
    // The body has ended; the thread is only returning: joined, it is gone.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void BackgroundJob::run(const Body& body, std::stop_token stop) {
    // Named, so that a look at the process's threads tells the jobs' apart.
    pthread_setname_np(pthread_self(), JOB_THREAD_NAME);
    State state = State::done;
    std::any result;
    QString error;
    const JobLink link(this, stop);
    const auto fail = [&](const std::string& text) {
        state = State::failed;
        error = QString::fromStdString(text);
        link.say("error: " + text);
    };
    try {
        try {
            result = body(link);
        } catch (const base::Cancelled&) {
            // The exception alone decides this state: a body that returns normally after a cancel
            // still ends as done.
            state = State::cancelled;
        } catch (const base::Error& e) {
            fail(std::string(e.kind()) + ": " + e.what());
        } catch (const std::exception& e) {
            fail(base::failure_message(e));
        } catch (...) {
            fail("unknown error");
        }
    } catch (...) {
        // Reporting itself failed (out of memory): the job still ends.
        state = State::failed;
    }
    if (const Clock::rep at = cancelled_at_.load()) {
        const auto stopped = std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock::now() - Clock::time_point(Clock::duration(at)));
        post([this, stopped] { stop_time_ = stopped; });
    }
    post([this, state, result = std::move(result), error] { end(state, result, error); });
    // Whoever wakes on ended() can rely on end() being queued already, but state() may still say
    // running until the event loop gets to it.
    end_promise_.set_value();
}

void BackgroundJob::end(State state, std::any result, QString error) {
    // The outcome is stored before the signal, so slots of finished() can read it.
    result_ = std::move(result);
    error_ = std::move(error);
    state_ = state;
    emit finished();
}

}  // namespace gui
