/*
 * Computes the window's size first, since the position is derived from the space that this size
 * and the frame leave free.
 */
#include "orvy_gui/geometry.h"

#include <algorithm>

namespace gui {

namespace {

// Integer division rounding down, also for a negative dividend (a window
// wider than the screen).
int floor_div(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::string WindowGeometry::text() const {
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
           std::to_string(y);
}

WindowGeometry window_geometry(int requested_width, int requested_height, int screen_width,
                               int screen_height, FrameMargins frame) {
    const int frame_width = frame.left + frame.right;
    const int frame_height = frame.top + frame.bottom;
    WindowGeometry g;
    // The screen limit is applied last, so it wins over the minimum: 1024 pixels with a frame of 4
    // on each side give 1016, not 1060.
    g.width = std::min(std::max(1060, requested_width), screen_width - frame_width);
    g.height = std::min(std::max(940, requested_height), screen_height - frame_height);
    g.x = std::max(0, floor_div(screen_width - g.width - frame_width, 2));
    // With a screen height of 1080, a frame of 30 and a height of 940, 110 pixels are free and y
    // is 36.
    g.y = std::max(0, floor_div(screen_height - g.height - frame_height, 3));
    return g;
}

}  // namespace gui
