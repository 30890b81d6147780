// Where the main window opens and how large, decided from the size its layout
// asks for and the size of the screen. Pure arithmetic, so it can be checked
// for any screen without opening a window.
#pragma once

#include <string>

namespace gui {

inline constexpr int MIN_WINDOW_WIDTH = 1000;
inline constexpr int MIN_WINDOW_HEIGHT = 700;

struct WindowGeometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;

    // "{w}x{h}+{x}+{y}", the size and position in pixels.
    std::string text() const;
    bool operator==(const WindowGeometry&) const = default;
};

// The widths of the frame the window manager puts around a window: borders
// and the title bar.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The window's own area (`width`, `height`) and where its frame's top left
// corner goes (`x`, `y`, as QWidget::move places a window): at least 1060
// wide and 940 high, or the request when larger, but never so large that the
// frame passes the screen's available area (`screen_*`: without panels and
// docks); the frame centred horizontally and one third of the way down the
// free vertical space, relative to that area's top left corner.
WindowGeometry window_geometry(int requested_width, int requested_height, int screen_width,
                               int screen_height, FrameMargins frame = {});

}  // namespace gui
