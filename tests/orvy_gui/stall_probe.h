// How long the UI thread goes without running its events while work runs
// elsewhere: the longest gap between ticks of a 5 ms timer on the UI thread.
// Header-only, so that the render test and the render benchmark share it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace gui_test {

class StallProbe {
  public:
    // Starts ticking at once; the UI thread's event loop must run for ticks to come.
    StallProbe() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    qint64 worst_ms() const { return worst_; }
    qint64 elapsed_ms() const { return clock_.elapsed(); }

  private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0, worst_ = 0;
};

}  // namespace gui_test
