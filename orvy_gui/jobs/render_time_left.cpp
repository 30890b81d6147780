/*
 * Translates job ids into list positions and passes each report on to TimeLeft, which knows jobs
 * by position only.
 */
#include "orvy_gui/jobs/render_time_left.h"

namespace gui {

namespace {

std::vector<double> estimates(const std::vector<RenderItem>& jobs) {
    std::vector<double> lengths;
    for (const RenderItem& item : jobs)
        lengths.push_back(item.estimate);
    return lengths;
}

}  // namespace

RenderTimeLeft::RenderTimeLeft(const std::vector<RenderItem>& jobs, int workers)
    : left_(estimates(jobs), workers) {
    // Positions must follow the order of estimates(), which gave TimeLeft its lengths.
    for (size_t i = 0; i < jobs.size(); ++i)
        index_of_[jobs[i].id] = i;
}

void RenderTimeLeft::progress(int id, double share, double now) {
    // An id outside the list is ignored.
    if (auto it = index_of_.find(id); it != index_of_.end()) left_.progress(it->second, share, now);
}

void RenderTimeLeft::ended(int id, double now) {
    if (auto it = index_of_.find(id); it != index_of_.end()) left_.ended(it->second, now);
}

}  // namespace gui
