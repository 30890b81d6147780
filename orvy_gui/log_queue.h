// The activity log's queue: any thread adds whole lines, the UI thread takes
// them in batches. A line is never split and lines come out in the order they
// went in, whichever threads put them there.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace gui {

class LogQueue {
  public:
    // Adds one line; never blocks for longer than another push or take holds the lock.
    void push(std::string line);
    // Every line queued so far, oldest first; the queue is empty afterwards.
    std::vector<std::string> take_all();

  private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

}  // namespace gui
