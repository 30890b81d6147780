#include "tests/support/stop_during.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/support/support.h"

namespace testing_support {

Stopped stop_during(const std::function<void(std::stop_token)>& work,
                    std::chrono::milliseconds delay) {
    using Clock = std::chrono::steady_clock;
    std::stop_source source;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::optional<Clock::time_point> asked;
    std::thread stopper([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, delay, [&] { return done; })) return;
        asked = Clock::now();
        source.request_stop();
    });
    Stopped stopped;
    std::exception_ptr other;  // not an error of the project's kinds: goes on after the join
    try {
        stopped.error = error_of([&] { work(source.get_token()); });
    } catch (...) {
        other = std::current_exception();
    }
    const Clock::time_point end = Clock::now();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    stopper.join();
    if (other) std::rethrow_exception(other);
    if (asked) stopped.seconds = std::chrono::duration<double>(end - *asked).count();
    return stopped;
}

}  // namespace testing_support
