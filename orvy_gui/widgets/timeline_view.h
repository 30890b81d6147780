// The timeline picture: a strip of the lesson's pieces (Morse, voice and
// pauses in three colours of the current palette: its go, send_hi and field
// colours, which read apart in both palettes), the cards' boundaries as gaps
// in the window's background colour where they lie at least BOUNDARY_GAP
// pixels apart, a bar under the stretches heard through band conditions, a
// time axis and the total length, with a marker where a player is. Hovering
// a piece shows its card's text and its duration. The wheel zooms in and out
// around the pointer, dragging scrolls, a double click shows the whole lesson
// again; a player's marker is kept in view. Above the strip, on the left: how
// to zoom, or the part of the lesson shown.
//
//   auto* view = new gui::TimelineView(gui::palette("dark"));
//   view->set_timeline(renderer.timeline(job));   // cheap: no speech
//   QObject::connect(player, &gui::Player::position, view, &gui::TimelineView::set_position);
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "orvy_gui/widgets/styles.h"
#include "orvy_voice/timeline.h"

namespace gui {

// The colour of a card's boundary: a gap in the strip.
QColor boundary_colour(const Palette& p);

class TimelineView : public QWidget {
    Q_OBJECT

  public:
    explicit TimelineView(const Palette& palette, QWidget* parent = nullptr);

    // Shows `timeline`; only repaints.
    void set_timeline(voice::LessonTimeline timeline);
    const voice::LessonTimeline& timeline() const { return timeline_; }
    // What shows above the strip: "Total 5:12", the length as the queue
    // shows it (base::clock_text).
    QString total_text() const;
    // The colours of a palette switch.
    void set_palette(const Palette& palette);

    // The x range [left, right) that piece `index` covers at the current width.
    std::pair<int, int> x_range(size_t index) const;
    // The piece under x, if any.
    std::optional<size_t> piece_at_x(int x) const;
    // What hovering at x shows: voice::piece_label() of the piece there, or
    // nothing.
    QString hover_text(int x) const;

    // Card boundaries closer than this (pixels) to the one drawn before are left out.
    static constexpr int BOUNDARY_GAP = 4;
    // The x of each card boundary drawn, left to right.
    std::vector<int> boundary_xs() const;

    // How many times the whole lesson the strip's width shows (1: all of it).
    double zoom() const { return zoom_; }
    // The seconds shown at the strip's left and right ends.
    std::pair<double, double> shown_seconds() const;
    // Zooms by `factor` keeping the time at `anchor_x` where it is; the
    // zoom stays between 1 and a strip of about two seconds.
    void zoom_by(double factor, int anchor_x);
    // Moves what is shown by `dx` pixels (positive: earlier times come in
    // from the left), within the lesson.
    void scroll_by(int dx);
    // The whole lesson again.
    void show_all();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  public slots:
    // The player's marker: the card heard (unused here) and the time; a
    // negative time hides it.
    void set_position(int card, double seconds);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    double x_of(double sample) const;
    double sample_at(double x) const;
    // Samples across the strip's width.
    double span() const;
    // start_ kept within the lesson.
    void clamp_start();
    // Scrolls so that the marker lies in the strip.
    void follow_marker();
    int strip_left() const;
    int strip_width() const;

    const Palette* palette_;
    voice::LessonTimeline timeline_;
    double marker_ = -1;  // seconds; < 0: none
    double zoom_ = 1;
    double start_ = 0;              // the sample at the strip's left end
    std::optional<double> drag_x_;  // where a drag was last
};

}  // namespace gui
