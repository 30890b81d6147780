/*
 * Collects lines under one mutex and gives them up in a single batch, which leaves the queue empty
 * for the next pushes.
 */
#include "orvy_gui/log_queue.h"

#include <iterator>

namespace gui {

void LogQueue::push(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> LogQueue::take_all() {
    std::deque<std::string> taken;
    {
        // The lock covers only the swap; the strings are moved into the vector after it is
        // released, so pushing threads wait briefly.
        std::lock_guard lock(mutex_);
        taken.swap(lines_);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

}  // namespace gui
