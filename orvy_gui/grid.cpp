/*
 * Translates cell sides and outer gaps into Qt's grid layout. The grid itself has no spacing, so
 * the distance between widgets comes from the gap given with each one.
 */
#include "orvy_gui/grid.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace gui {

// Qt lets an item fill its cell along an axis that has no alignment flag. Two opposite sides
// therefore set no flag: EW yields only AlignVCenter, and NSEW yields an empty alignment.
Qt::Alignment alignment(unsigned sticky) {
    Qt::Alignment a;
    const bool e = sticky & E, w = sticky & W, n = sticky & N, s = sticky & S;
    if (e && !w) a |= Qt::AlignRight;
    if (w && !e) a |= Qt::AlignLeft;
    if (!e && !w) a |= Qt::AlignHCenter;
    if (n && !s) a |= Qt::AlignTop;
    if (s && !n) a |= Qt::AlignBottom;
    if (!n && !s) a |= Qt::AlignVCenter;
    return a;
}

void grid(QGridLayout* grid, QWidget* widget, int row, int col, unsigned sticky, Pad gap,
          int rowspan, int colspan) {
    const Qt::Alignment align = alignment(sticky);
    if (gap.left == 0 && gap.right == 0 && gap.top == 0 && gap.bottom == 0) {
        grid->addWidget(widget, row, col, rowspan, colspan, align);
        return;
    }
    // The gap is the margin of a small layout around the widget; the layout
    // takes the widget's place in the cell.
    auto* box = new QVBoxLayout;
    box->setContentsMargins(gap.left, gap.top, gap.right, gap.bottom);
    box->setSpacing(0);
    // The alignment is needed twice: here for the widget within the box, and below for the box
    // within the cell.
    box->addWidget(widget, 0, align);
    grid->addLayout(box, row, col, rowspan, colspan, align);
}

QGridLayout* make_grid(QWidget* owner, int margin) {
    auto* g = new QGridLayout(owner);
    g->setContentsMargins(margin, margin, margin, margin);
    g->setSpacing(0);
    return g;
}

}  // namespace gui
