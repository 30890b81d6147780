// Placing widgets in a grid cell with an outer gap and an anchor, the way the
// window's layout is described: (row, column) from 0, a gap in pixels on each
// side, and the sides of the cell that the widget sticks to.
#pragma once

#include <Qt>

class QGridLayout;
class QLayout;
class QWidget;

namespace gui {

// Sides of a cell. Sticking to two opposite sides stretches the widget along
// that axis; to one side anchors it there; to neither centres it.
enum Sticky : unsigned {
    N = 1,
    S = 2,
    E = 4,
    W = 8,
    NE = N | E,
    NW = N | W,
    SW = S | W,
    EW = E | W,
    NS = N | S,
    NSEW = N | S | E | W,
    CENTER = 0
};

// The outer gap around a widget, in pixels.
struct Pad {
    int left = 0, right = 0, top = 0, bottom = 0;
};
// The same gap on the left and right, and the same above and below.
inline Pad pad(int x, int y = 0) {
    return {x, x, y, y};
}

// The alignment that anchors a widget to those sides.
Qt::Alignment alignment(unsigned sticky);

// Puts `widget` into the cell (row, col) of `grid`, spanning `rowspan` rows
// and `colspan` columns.
void grid(QGridLayout* grid, QWidget* widget, int row, int col, unsigned sticky = CENTER,
          Pad gap = {}, int rowspan = 1, int colspan = 1);

// A grid with no gaps of its own and the given inner margin, on `owner`.
QGridLayout* make_grid(QWidget* owner, int margin = 0);

}  // namespace gui
