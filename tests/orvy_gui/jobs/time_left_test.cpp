// The render's time left: measured from the workers' rate and laid out on
// them as the render takes its jobs.
#include "orvy_gui/jobs/time_left.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Event {
    bool end;  // ended, else progress
    size_t job;
    double share;
    double now;
};

struct Case {
    const char* name;
    std::vector<double> lengths;
    int workers;
    std::vector<Event> events;
    double now;
    std::optional<double> left;  // seconds; none while it cannot tell
};

Event at(double now, size_t job, double share) {
    return {false, job, share, now};
}
Event end(double now, size_t job) {
    return {true, job, 1, now};
}

// One job of 100 s laid out in a second (a tenth), then made at 1 s of audio a second.
std::vector<Event> fast_start_then_steady() {
    std::vector<Event> events{at(1, 0, 0.1)};
    for (int t = 2; t <= 21; ++t)
        events.push_back(at(t, 0, 0.1 + 0.01 * (t - 1)));
    return events;
}

const Case CASES[] = {
    {"too early: under a second", {100}, 1, {at(0.5, 0, 0.2)}, 0.5, std::nullopt},
    {"too early: under 2 % made", {100}, 1, {at(5, 0, 0.01)}, 5, std::nullopt},
    // 25 s of audio in 10 s: 75 s left at 2.5 a second.
    {"steady on one worker", {100}, 1, {at(10, 0, 0.25)}, 10, 30},
    // Each worker 3 s of audio a second; 30 + 30 running, 60 waiting: the
    // third job starts when the first two end, 30 s of work after now.
    {"two workers, a job waiting", {60, 60, 60}, 2, {at(10, 0, 0.5), at(10, 1, 0.5)}, 10, 30},
    // The short job ended: its worker is idle, the long one goes on alone.
    {"a job finishing leaves one worker",
     {60, 120},
     2,
     {at(10, 0, 0.5), at(10, 1, 0.25), at(20, 0, 1), end(20, 0), at(20, 1, 0.5)},
     20,
     20},
    // Four jobs of different lengths on two workers, all started in turn.
    {"four lessons on two workers",
     {40, 80, 20, 60},
     2,
     {at(5, 0, 0.25), at(5, 1, 0.125)},
     5,
     // 30 and 70 running, 20 and 60 waiting at 2 s of audio a second: 20
     // joins the first (50), 60 follows it (110) against 70: 55 s.
     55},
    // The quick start counts no more once the window has moved past it.
    {"a fast start is forgotten", {100}, 1, fast_start_then_steady(), 21, 70},
    // Time goes on without a report: the rate falls with it.
    {"a silent stretch slows the estimate", {100}, 1, {at(10, 0, 0.25)}, 20, 75.0 / 1.25},
};

TEST(TimeLeft, estimates_from_the_measured_rate_and_what_remains) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        gui::TimeLeft left(c.lengths, c.workers);
        for (const Event& e : c.events) {
            if (e.end)
                left.ended(e.job, e.now);
            else
                left.progress(e.job, e.share, e.now);
        }
        const std::optional<double> seconds = left.seconds(c.now);
        ASSERT_EQ(seconds.has_value(), c.left.has_value());
        if (c.left) {
            EXPECT_NEAR(*seconds, *c.left, 0.5);
        }
    }
}

}  // namespace
