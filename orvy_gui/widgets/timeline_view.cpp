/*
 * Draws a lesson as a strip of coloured pieces over a time axis, and lets the user zoom, scroll
 * and hover over it. The view is held as a zoom factor and the first sample shown; x_of and
 * sample_at convert between samples and pixels from these, for painting and mouse handling alike.
 * Zooming, dragging and following the marker change that state, clamp it to the lesson and ask for
 * a repaint. Positions are in samples inside, while the marker and the axis labels are in seconds.
 */
#include "orvy_gui/widgets/timeline_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "base/format.h"
#include "orvy_voice/timeline_svg.h"

namespace gui {

namespace {

// The strip between the total above it and the axis below.
constexpr int MARGIN = 8, TOP = 20, STRIP = 28, AXIS = 18;
// The bar that marks the stretches heard through band conditions.
constexpr int BAND = 3;

QString text_of(const std::string& s) {
    return QString::fromStdString(s);
}

// The narrowest stretch of a lesson the strip shows, seconds.
constexpr double LEAST_SHOWN = 2.0;
// Each notch of the wheel zooms by this.
constexpr double NOTCH_ZOOM = 1.25;
// A marker that leaves the strip comes back this share of its width from the left.
constexpr double FOLLOW_AT = 0.1;

}  // namespace

// The background colour, so that a line drawn across the strip looks like a gap in it.
QColor boundary_colour(const Palette& p) {
    return QColor(p.bg);
}

// The view keeps a pointer to the palette, which must outlive it or be replaced through
// set_palette.
TimelineView::TimelineView(const Palette& palette, QWidget* parent)
    : QWidget(parent), palette_(&palette) {
    // Without tracking, Qt sends moves only while a button is held, and the hover labels would not
    // appear.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimelineView::set_timeline(voice::LessonTimeline timeline) {
    // Zooming by 1 at the left edge changes neither zoom nor start by itself, but runs both
    // through the limits of the new lesson.
    timeline_ = std::move(timeline);
    // The zoom stays; a shorter lesson may show less of it.
    zoom_by(1, strip_left());
    update();
}

void TimelineView::set_palette(const Palette& palette) {
    palette_ = &palette;
    update();
}

void TimelineView::set_position(int, double seconds) {
    marker_ = seconds;
    follow_marker();
    update();
}

double TimelineView::span() const {
    // The number of samples shown. An empty lesson counts as one sample, so that the divisions by
    // the span hold; 60 seconds at zoom 4 show 15.
    return std::max<double>(1, static_cast<double>(timeline_.total)) / zoom_;
}

void TimelineView::clamp_start() {
    const double total = static_cast<double>(timeline_.total);
    // The upper limit is kept at 0 or more, because std::clamp needs ordered bounds and an empty
    // lesson has a span longer than its total.
    start_ = std::clamp(start_, 0.0, std::max(0.0, total - span()));
}

void TimelineView::follow_marker() {
    // A negative position means that there is no marker.
    if (marker_ < 0) return;
    const double at = marker_ * morse::SAMPLE_RATE;
    if (at >= start_ && at < start_ + span()) return;
    // With 10 seconds shown and the marker at 30, the view starts at 29. Near the end of the
    // lesson the clamp wins: in 60 seconds, a marker at 55 gives a start of 50, not 54.
    start_ = at - FOLLOW_AT * span();
    clamp_start();
}

std::pair<double, double> TimelineView::shown_seconds() const {
    return {start_ / morse::SAMPLE_RATE, (start_ + span()) / morse::SAMPLE_RATE};
}

void TimelineView::zoom_by(double factor, int anchor_x) {
    // Read before zoom_ changes, since sample_at depends on it.
    const double anchor = sample_at(anchor_x);
    // A lesson of 60 seconds zooms up to 30 times; one shorter than LEAST_SHOWN does not zoom at
    // all.
    const double most = std::max(1.0, timeline_.seconds() / LEAST_SHOWN);
    zoom_ = std::clamp(zoom_ * factor, 1.0, most);
    // Solves sample_at for the start that keeps the anchor under the same pixel. On a strip of 600
    // pixels showing 60 seconds, zooming by 2 at its middle keeps second 30 there: 30 - 300 * 30 /
    // 600 = 15. The clamp may still shift it at the ends.
    start_ = anchor - (anchor_x - strip_left()) * span() / strip_width();
    clamp_start();
    update();
}

void TimelineView::scroll_by(int dx) {
    // Dragging to the right shows earlier material, so the strip follows the pointer: with 30
    // seconds on 600 pixels, 20 pixels move it by one second.
    start_ -= dx * span() / strip_width();
    clamp_start();
    update();
}

void TimelineView::show_all() {
    zoom_ = 1;
    start_ = 0;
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
    // At least 1, as the conversions divide by it even when the widget is narrower than its
    // margins.
    return std::max(1, width() - 2 * MARGIN);
}

double TimelineView::x_of(double sample) const {
    return strip_left() + strip_width() * (sample - start_) / span();
}

double TimelineView::sample_at(double x) const {
    return start_ + (x - strip_left()) * span() / strip_width();
}

std::pair<int, int> TimelineView::x_range(size_t index) const {
    // Both edges are rounded down in the same way, so a piece that starts where another ends
    // shares its pixel edge, with no gap or overlap. An index out of range throws.
    const voice::TimelinePiece& piece = timeline_.pieces.at(index);
    return {static_cast<int>(std::floor(x_of(static_cast<double>(piece.start)))),
            static_cast<int>(std::floor(x_of(static_cast<double>(piece.start + piece.length))))};
}

std::optional<size_t> TimelineView::piece_at_x(int x) const {
    if (timeline_.pieces.empty() || x < strip_left() || x >= strip_left() + strip_width())
        return std::nullopt;
    // The sample at the left edge of pixel x.
    const double at = sample_at(x);
    // A negative value must not reach the cast to an unsigned type.
    if (at < 0) return std::nullopt;
    const voice::TimelinePiece* piece = timeline_.piece_at(static_cast<uint64_t>(at));
    if (!piece) return std::nullopt;
    // The index comes from pointer distance, which relies on piece_at pointing into this same
    // vector.
    return static_cast<size_t>(piece - timeline_.pieces.data());
}

QString TimelineView::hover_text(int x) const {
    const auto index = piece_at_x(x);
    return index ? text_of(voice::piece_label(timeline_, timeline_.pieces[*index])) : QString();
}

std::vector<int> TimelineView::boundary_xs() const {
    std::vector<int> xs;
    std::optional<size_t> card;
    const double end = start_ + span();
    for (const auto& piece : timeline_.pieces) {
        // Pieces without a card are passed over and do not end the current card: cards 1, 1, none,
        // 1, 2 give boundaries at the first 1 and at the 2.
        if (!piece.card || piece.card == card) continue;
        // Noted before the visibility test, so that a card which began left of the view gets no
        // boundary at its next piece.
        card = piece.card;
        const double at = static_cast<double>(piece.start);
        if (at <= start_ || at >= end) continue;
        const int x = static_cast<int>(x_of(at));
        // Measured from the last line kept, so closely packed cards thin out instead of losing all
        // their lines.
        if (!xs.empty() && x - xs.back() < BOUNDARY_GAP) continue;
        xs.push_back(x);
    }
    return xs;
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) drag_x_ = event->position().x();
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) drag_x_.reset();
}

void TimelineView::mouseDoubleClickEvent(QMouseEvent*) {
    show_all();
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch, and finer devices report parts of it. A delta of 60 zooms by
    // the square root of 1.25, about 1.12; negative values zoom out.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    zoom_by(std::pow(NOTCH_ZOOM, notches), static_cast<int>(event->position().x()));
    event->accept();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    // The button state is checked as well, so a drag whose release never arrived does not go on
    // scrolling.
    if (drag_x_ && (event->buttons() & Qt::LeftButton)) {
        const double x = event->position().x();
        scroll_by(static_cast<int>(std::lround(x - *drag_x_)));
        // Each move scrolls by the distance from the previous one, not from the press, so the
        // reference moves along.
        drag_x_ = x;
        QToolTip::hideText();
        return;
    }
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
    painter.drawText(QRect(strip_left(), 0, strip_width(), TOP - 2),
                     Qt::AlignRight | Qt::AlignVCenter, total_text());
    if (timeline_.pieces.empty()) return;
    const auto [from, to] = shown_seconds();
    // What is shown, or how to show more.
    painter.drawText(QRect(strip_left(), 0, strip_width(), TOP - 2),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     zoom_ > 1 ? "Showing " + text_of(base::clock_text(from)) + " to " +
                                     text_of(base::clock_text(to)) + " (double-click: all)"
                               : QString("Wheel: zoom, drag: scroll"));

    // Pieces narrower than a pixel still show: each takes at least one.
    const QRect strip(strip_left(), TOP, strip_width(), STRIP);
    // The clip is for the strip alone; restore() lifts it before the axis and the marker, which
    // reach outside.
    painter.save();
    painter.setClipRect(strip);
    // A binary search for the first piece that ends after the left edge. It needs the pieces in
    // order of time, as does the loop below, which stops at the first piece past the right edge.
    const auto first = std::partition_point(
        timeline_.pieces.begin(), timeline_.pieces.end(), [&](const voice::TimelinePiece& piece) {
            return static_cast<double>(piece.start + piece.length) <= start_;
        });
    const double end = start_ + span();
    for (auto it = first; it != timeline_.pieces.end() && static_cast<double>(it->start) < end;
         ++it) {
        const auto [left, right] = x_range(static_cast<size_t>(it - timeline_.pieces.begin()));
        painter.fillRect(QRect(left, TOP, std::max(1, right - left), STRIP),
                         QColor(voice::piece_colour(p, it->kind)));
    }
    // The stretches heard through band conditions: a bar along the strip's foot.
    for (auto it = first; it != timeline_.pieces.end() && static_cast<double>(it->start) < end;
         ++it) {
        // A pass of its own after all the fills: a piece widened to one pixel could otherwise
        // paint over the bar of its neighbour.
        if (!timeline_.noisy(*it)) continue;
        const auto [left, right] = x_range(static_cast<size_t>(it - timeline_.pieces.begin()));
        painter.fillRect(QRect(left, TOP + STRIP - BAND, std::max(1, right - left), BAND),
                         QColor(p.accent));
    }
    // A card starts where its first piece does: a gap where there is room.
    painter.setPen(boundary_colour(p));
    for (const int x : boundary_xs())
        painter.drawLine(x, TOP, x, TOP + STRIP - 1);
    painter.restore();
    painter.setPen(QColor(p.emph));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // smaller by one to keep the outline on the strip.
    painter.drawRect(strip.adjusted(0, 0, -1, -1));

    painter.setPen(text);
    const int axis = TOP + STRIP + 2;
    painter.drawLine(strip_left(), axis, strip_left() + strip_width(), axis);
    // The second argument grows by one for each 60 pixels, the width of a label below: a strip of
    // 584 pixels gives 9.
    const double step = voice::tick_step(to - from, std::max(2, strip_width() / 60));
    // Starts at the first multiple of the step in view: from 7 with a step of 5, at 10. The small
    // allowance keeps a last tick that rounding has pushed just past the end.
    for (double t = std::ceil(from / step) * step; t <= to + 1e-9; t += step) {
        const int x = static_cast<int>(x_of(t * morse::SAMPLE_RATE));
        painter.drawLine(x, axis, x, axis + 3);
        // Centred under its tick, except at the ends, where it stays whole.
        QRect label(x - 30, axis + 3, 60, AXIS - 3);
        Qt::Alignment align = Qt::AlignHCenter;
        // The tick at the strip's left edge has x = 8, so its label would start at -22; it is
        // moved to 0 and aligned left.
        if (label.left() < 0) {
            label.moveLeft(0);
            align = Qt::AlignLeft;
        } else if (label.right() >= width()) {
            label.moveRight(width() - 1);
            align = Qt::AlignRight;
        }
        painter.drawText(label, align | Qt::AlignTop, text_of(base::clock_text(t)));
    }

    if (marker_ >= 0) {
        const double at = marker_ * morse::SAMPLE_RATE;
        // The right end is included, so a marker at the very end of the lesson still shows. One
        // outside the view, after scrolling away, is not drawn.
        if (at >= start_ && at <= end) {
            const int x = static_cast<int>(x_of(at));
            painter.setPen(QPen(QColor(p.accent), 2));
            painter.drawLine(x, TOP - 4, x, TOP + STRIP + 1);
        }
    }
}

}  // namespace gui
