// Stopping a piece of work while it runs, and how long it took to end.
//
//   const auto stopped = testing_support::stop_during(
//       [&](std::stop_token stop) { base::http_download({.url = u, .stop = stop}, file); },
//       std::chrono::milliseconds(300));
//   EXPECT_EQ(stopped.error.rfind("Cancelled: ", 0), 0u);
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

namespace testing_support {

struct Stopped {
    std::string error;    // "{Kind}: {message}" of what the work threw, or "no error"
    double seconds = -1;  // from the stop request to the work's end; < 0: it ended first
};

// Runs work() with a stop token on which a stop is requested `delay` after the
// start, from another thread; the work may end before that.
Stopped stop_during(const std::function<void(std::stop_token)>& work,
                    std::chrono::milliseconds delay);

}  // namespace testing_support
