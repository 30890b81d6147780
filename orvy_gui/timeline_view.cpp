/*
 * Draws a lesson's timeline and tells which piece lies under the pointer. The setters store their
 * value and request a repaint, and paintEvent() then draws the whole picture afresh from the
 * timeline, palette and marker. x_of() turns samples into pixels for the drawing, while
 * piece_at_x() goes the other way for the tooltips, so both must keep the same scale.
 */
#include "orvy_gui/timeline_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "orvy_voice/timeline_svg.h"

namespace gui {

namespace {

// The strip between the total above it and the axis below.
constexpr int MARGIN = 8, TOP = 20, STRIP = 28, AXIS = 18;

QString text_of(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Keeps a pointer to the palette, not a copy, so the palette has to outlive the widget; the
// entries of THEMES do.
TimelineView::TimelineView(const Palette& palette, QWidget* parent)
    : QWidget(parent), palette_(&palette) {
    // Without tracking, Qt reports moves only while a mouse button is held, and plain hovering
    // would show no text.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimelineView::set_timeline(voice::LessonTimeline timeline) {
    timeline_ = std::move(timeline);
    update();
}

void TimelineView::set_palette(const Palette& palette) {
    palette_ = &palette;
    update();
}

void TimelineView::set_position(int, double seconds) {
    marker_ = seconds;
    update();
}

QString TimelineView::total_text() const {
    return "Total " + text_of(base::clock_text(timeline_.seconds()));
}

QSize TimelineView::sizeHint() const {
    return {600, TOP + STRIP + AXIS + 4};
}

QSize TimelineView::minimumSizeHint() const {
    return {120, TOP + STRIP + AXIS + 4};
}

int TimelineView::strip_left() const {
    return MARGIN;
}

int TimelineView::strip_width() const {
    // Never below 1, because piece_at_x() divides by it even when the widget is narrower than its
    // margins.
    return std::max(1, width() - 2 * MARGIN);
}

double TimelineView::x_of(uint64_t sample) const {
    // An empty timeline has a total of 0; the floor of 1 keeps the division valid. In a widget 616
    // wide the strip is 600, so the sample halfway through lands at 8 + 300 = 308.
    const double total = std::max<double>(1, static_cast<double>(timeline_.total));
    return strip_left() + strip_width() * static_cast<double>(sample) / total;
}

// Both edges are rounded down by the same formula, so a piece that starts where the last one ended
// shares its edge, with no gap or overlap. An index out of range throws, through at().
std::pair<int, int> TimelineView::x_range(size_t index) const {
    const voice::TimelinePiece& piece = timeline_.pieces.at(index);
    return {static_cast<int>(std::floor(x_of(piece.start))),
            static_cast<int>(std::floor(x_of(piece.start + piece.length)))};
}

std::optional<size_t> TimelineView::piece_at_x(int x) const {
    if (timeline_.pieces.empty() || x < strip_left() || x >= strip_left() + strip_width())
        return std::nullopt;
    // The sample at the left edge of pixel x.
    const double at = (x - strip_left()) * static_cast<double>(timeline_.total) / strip_width();
    const voice::TimelinePiece* piece = timeline_.piece_at(static_cast<uint64_t>(at));
    if (!piece) return std::nullopt;
    // The distance from the start of the vector is the index, which requires piece_at() to return
    // a pointer into `pieces` itself.
    return static_cast<size_t>(piece - timeline_.pieces.data());
}

QString TimelineView::hover_text(int x) const {
    const auto index = piece_at_x(x);
    return index ? text_of(voice::piece_label(timeline_, timeline_.pieces[*index])) : QString();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QString text = hover_text(static_cast<int>(event->position().x()));
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void TimelineView::leaveEvent(QEvent*) {
    QToolTip::hideText();
}

void TimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Palette& p = *palette_;
    const QColor text(p.text);
    painter.fillRect(rect(), QColor(p.bg));
    painter.setPen(text);
    // Drawn before the check for pieces, so an empty timeline still shows its total.
    painter.drawText(QRect(strip_left(), 0, strip_width(), TOP - 2),
                     Qt::AlignRight | Qt::AlignVCenter, total_text());
    if (timeline_.pieces.empty()) return;

    // Pieces narrower than a pixel still show: each takes at least one.
    for (size_t i = 0; i < timeline_.pieces.size(); ++i) {
        const auto [left, right] = x_range(i);
        painter.fillRect(QRect(left, TOP, std::max(1, right - left), STRIP),
                         QColor(voice::piece_colour(p, timeline_.pieces[i].kind)));
    }
    painter.setPen(QColor(p.emph));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // to stay on the strip.
    painter.drawRect(QRect(strip_left(), TOP, strip_width(), STRIP).adjusted(0, 0, -1, -1));

    // A card starts where its first piece does.
    painter.setPen(text);
    std::optional<size_t> card;
    for (const auto& piece : timeline_.pieces) {
        // Pieces without a card leave `card` as it was, so a pause between two pieces of the same
        // card adds no second line.
        if (!piece.card || piece.card == card) continue;
        card = piece.card;
        const int x = static_cast<int>(x_of(piece.start));
        painter.drawLine(x, TOP - 3, x, TOP + STRIP - 1);
    }

    const int axis = TOP + STRIP + 2;
    painter.drawLine(strip_left(), axis, strip_left() + strip_width(), axis);
    const double seconds = timeline_.seconds();
    // Allows about 60 pixels for each tick, the width of a label below: a strip of 600 passes 10.
    // The step must be above zero, or the loop would not end.
    const double step = voice::tick_step(seconds, std::max(2, strip_width() / 60));
    for (double t = 0; t <= seconds; t += step) {
        const int x = static_cast<int>(x_of(static_cast<uint64_t>(t * morse::SAMPLE_RATE)));
        painter.drawLine(x, axis, x, axis + 3);
        // Centred under its tick, except at the ends, where it stays whole.
        QRect label(x - 30, axis + 3, 60, AXIS - 3);
        Qt::Alignment align = Qt::AlignHCenter;
        // The tick at 0 stands at x = 8, so its label would begin at -22; it is moved to 0 and
        // aligned left instead.
        if (label.left() < 0) {
            label.moveLeft(0);
            align = Qt::AlignLeft;
        } else if (label.right() >= width()) {
            // right() is the last pixel inside the rectangle, hence width() - 1.
            label.moveRight(width() - 1);
            align = Qt::AlignRight;
        }
        painter.drawText(label, align | Qt::AlignTop, text_of(base::clock_text(t)));
    }

    // Comes last so that the marker lies over the pieces and card lines.
    if (marker_ >= 0) {
        const int x = static_cast<int>(x_of(static_cast<uint64_t>(marker_ * morse::SAMPLE_RATE)));
        painter.setPen(QPen(QColor(p.accent), 2));
        painter.drawLine(x, TOP - 4, x, TOP + STRIP + 1);
    }
}

}  // namespace gui
