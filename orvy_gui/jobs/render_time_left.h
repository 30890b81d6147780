// The time left of a render's jobs, known by their ids (RenderItem::id): the
// render's progress and end reports go in as they arrive, with the seconds
// since the render began, and TimeLeft estimates from them.
//
//   RenderTimeLeft left(snapshot.jobs, snapshot.workers);
//   left.progress(id, 0.4, 12.0);         // from RenderEvents::progress
//   left.ended(id, 30.5);                 // from done, failed or cancelled
//   if (auto s = left.seconds(31.0)) ...
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "orvy_gui/jobs/render.h"
#include "orvy_gui/jobs/time_left.h"

namespace gui {

class RenderTimeLeft {
  public:
    RenderTimeLeft(const std::vector<RenderItem>& jobs, int workers);

    // Job `id` has `share` (0 to 1) of its audio made, `now` seconds in.
    void progress(int id, double share, double now);
    // Job `id` ended: done, failed or cancelled.
    void ended(int id, double now);
    std::optional<double> seconds(double now) const { return left_.seconds(now); }

  private:
    std::map<int, size_t> index_of_;
    TimeLeft left_;
};

}  // namespace gui
