// The time a render has left, from what it has measured: the audio seconds
// each worker renders per second of its work, over the recent part of the
// render, and the estimated lengths of what remains, laid out on the workers
// as the render takes its jobs (in queue order, each by the first worker
// that is free). No widgets and no clock of its own: the caller passes the
// seconds since the render began.
//
//   TimeLeft left({65, 40, 120, 90}, 2);   // the jobs' estimated lengths, 2 workers
//   left.progress(0, 0.25, 6.0);           // job 0 a quarter done, 6 s in
//   left.ended(0, 19.5);                   // done, failed or cancelled
//   if (auto s = left.seconds(20.0)) ...   // std::nullopt until it can tell
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace gui {

class TimeLeft {
  public:
    // `lengths`: each job's estimated audio seconds, in queue order.
    TimeLeft(std::vector<double> lengths, int workers);

    // Job `job` has `share` (0 to 1) of its audio made, `now` seconds in.
    void progress(size_t job, double share, double now);
    // Job `job` ended (done, failed or cancelled): nothing of it remains.
    void ended(size_t job, double now);

    // The seconds left, `now` seconds in; std::nullopt until a second of
    // work and 2 % of the audio are measured.
    std::optional<double> seconds(double now) const;

  private:
    // The workers' seconds of work and the audio made, at one moment.
    struct Sample {
        double now, busy, audio;
    };
    void advance(double now);
    void keep_sample();
    int busy_workers() const;

    std::vector<double> lengths_, shares_;
    std::vector<bool> ended_;
    int workers_;
    double total_ = 0;
    Sample last_{0, 0, 0};
    std::vector<Sample> samples_;
};

}  // namespace gui
