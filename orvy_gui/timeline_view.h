// The timeline picture: a strip of the lesson's pieces (Morse, voice and
// pauses in three colours of the current palette: its go, send_hi and field
// colours, which read apart in both palettes), the cards' boundaries, a
// time axis and the total length, with a marker where a player is. Hovering
// a piece shows its card's text and its duration.
//
//   auto* view = new gui::TimelineView(gui::palette("dark"));
//   view->set_timeline(renderer.timeline(job));   // cheap: no speech
//   QObject::connect(player, &gui::Player::position, view, &gui::TimelineView::set_position);
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>
#include <utility>

#include "orvy_gui/styles.h"
#include "orvy_voice/timeline.h"

namespace gui {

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  public slots:
    // The player's marker: the card heard (unused here) and the time; a
    // negative time hides it.
    void set_position(int card, double seconds);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    double x_of(uint64_t sample) const;
    int strip_left() const;
    int strip_width() const;

    const Palette* palette_;
    voice::LessonTimeline timeline_;
    double marker_ = -1;  // seconds; < 0: none
};

}  // namespace gui
