#include "orvy_gui/jobs/time_left.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace gui {

namespace {

// The rate is measured over the last part of the render, at least this many
// seconds: a start that runs faster (laying out, the voice warmed up) or
// slower (a model loading) than the rest counts only for a while.
constexpr double MIN_WINDOW = 10.0;
// ... and at least this share of the time so far, so that the estimate does
// not jump with every card.
constexpr double WINDOW_SHARE = 0.5;
// Samples closer together than this are one: a long render keeps a few
// thousand at most.
constexpr double SAMPLE_GAP = 0.25;

}  // namespace

TimeLeft::TimeLeft(std::vector<double> lengths, int workers)
    : lengths_(std::move(lengths)),
      shares_(lengths_.size(), 0.0),
      ended_(lengths_.size(), false),
      workers_(std::max(1, workers)) {
    for (double& length : lengths_)
        length = std::max(length, 1.0);
    for (double length : lengths_)
        total_ += length;
    samples_.push_back(last_);
}

int TimeLeft::busy_workers() const {
    // A worker takes the next job as soon as it is free: as many work as
    // there are jobs that have not ended, up to the workers.
    const auto open = std::count(ended_.begin(), ended_.end(), false);
    return static_cast<int>(std::min<std::ptrdiff_t>(open, workers_));
}

void TimeLeft::advance(double now) {
    if (now <= last_.now) return;
    last_.busy += (now - last_.now) * busy_workers();
    last_.now = now;
}

void TimeLeft::keep_sample() {
    // Reports of the same moment make one sample, with all of them in it.
    if (last_.now == samples_.back().now)
        samples_.back() = last_;
    else if (last_.now - samples_.back().now >= SAMPLE_GAP)
        samples_.push_back(last_);
}

void TimeLeft::progress(size_t job, double share, double now) {
    if (job >= shares_.size() || ended_[job]) return;
    advance(now);
    share = std::clamp(share, 0.0, 1.0);
    last_.audio += (share - shares_[job]) * lengths_[job];
    shares_[job] = share;
    keep_sample();
}

void TimeLeft::ended(size_t job, double now) {
    if (job >= shares_.size() || ended_[job]) return;
    advance(now);
    // A job that failed or was cancelled made no audio worth counting, but
    // its time was spent: it stays in the rate as it was measured.
    ended_[job] = true;
    keep_sample();
}

std::optional<double> TimeLeft::seconds(double now) const {
    Sample at = last_;
    if (now > at.now) {
        at.busy += (now - at.now) * busy_workers();
        at.now = now;
    }
    if (at.now < 1 || at.audio < 0.02 * total_) return std::nullopt;
    // The last sample at or before the window's start.
    const double from = at.now - std::max(MIN_WINDOW, WINDOW_SHARE * at.now);
    Sample start = samples_.front();
    for (const Sample& s : samples_) {
        if (s.now > from) break;
        start = s;
    }
    const double audio = at.audio - start.audio;
    const double busy = at.busy - start.busy;
    // Nothing made within the window (a long voice load): the whole render's rate.
    const double rate = audio > 0 && busy > 0 ? audio / busy : at.audio / std::max(at.busy, 1e-9);
    if (rate <= 0) return std::nullopt;

    // The work that remains, on the workers: the running jobs first, each on
    // its own worker, then the queued ones in order, each by the first free.
    std::priority_queue<double, std::vector<double>, std::greater<>> free_at;
    std::vector<double> queued;
    for (size_t i = 0; i < lengths_.size(); ++i) {
        if (ended_[i]) continue;
        const double rest = (1 - shares_[i]) * lengths_[i];
        if (shares_[i] > 0 && static_cast<int>(free_at.size()) < workers_)
            free_at.push(rest);
        else
            queued.push_back(rest);
    }
    while (static_cast<int>(free_at.size()) < workers_)
        free_at.push(0);
    double finish = 0;
    for (double rest : queued) {
        const double start_at = free_at.top();
        free_at.pop();
        free_at.push(start_at + rest);
    }
    while (!free_at.empty()) {
        finish = std::max(finish, free_at.top());
        free_at.pop();
    }
    return finish / rate;
}

}  // namespace gui
