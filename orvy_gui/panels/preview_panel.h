// The "Preview" panel: Play, which plays the lesson the picker and the
// settings describe now (or the one selected job of the queue) through the
// sound output, the position heard (card and time), and the lesson's
// timeline picture, which follows the settings as they change.
//
// The timeline is laid out on the UI thread by a renderer of the panel's own
// that never loads a voice (answers' lengths estimated), a short while after
// the last change, so typing a number does not lay it out per key.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "orvy_voice/lesson_job.h"
#include "orvy_voice/timeline.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace voice {
class LessonData;
class LessonRenderer;
struct Palette;
}  // namespace voice

namespace gui {

class Context;
class LessonPicker;
class Player;
class QueuePanel;
class SettingsPanel;
class TimelineView;
using voice::Palette;

class PreviewPanel : public QObject {
    Q_OBJECT
  public:
    // Plays and lays out the lesson of `picker` and `settings` (the queue's
    // asked_lesson()) or the queue's selected_job(); follows their changes.
    PreviewPanel(Context& ctx, const LessonPicker& picker, const SettingsPanel& settings,
                 const QueuePanel& queue, QObject* parent);
    ~PreviewPanel() override;

    QGroupBox* box() const { return box_; }
    QPushButton* play_button() const { return play_; }
    TimelineView* timeline() const { return view_; }
    // "Card 3 of 24   0:42 / 5:10" while playing; why there is no timeline
    // when there is none.
    QLabel* position() const { return position_; }

    // Play, or Stop while playing.
    void play();
    void stop();
    bool playing() const;
    // Waits until Play's worker has ended (after stop()).
    void wait();

    // Lays the timeline out again shortly (after the last of several calls).
    void schedule_timeline();
    // Lays it out now; while a lesson plays, once it has ended.
    void refresh_timeline();

    void apply_palette(const Palette& p);

  private:
    // The job the panel plays and shows: the selected queue job, else the
    // fields checked as a job. ValueError as checked_job(); LookupError
    // "pick a lesson first" without a lesson.
    voice::LessonJob current_job() const;
    // The renderer for the picker's current lesson data.
    voice::LessonRenderer& renderer();
    void show_position(int card, double seconds);
    void on_message(const QString& line);
    void on_finished();

    Context& ctx_;
    const LessonPicker& picker_;
    const QueuePanel& queue_;
    QGroupBox* box_;
    QPushButton* play_;
    QLabel* position_;
    TimelineView* view_;
    // The legend's colour squares, one per kind of piece (Morse, voice, pause).
    std::array<QLabel*, 3> swatches_{};
    QLabel* boundary_swatch_ = nullptr;  // the card starts' colour
    QTimer debounce_;
    bool refresh_pending_ = false;  // a change came while playing

    // The data renderer_ and player_ were made for.
    std::shared_ptr<const voice::LessonData> data_;
    std::unique_ptr<voice::LessonRenderer> renderer_;
    Player* player_ = nullptr;
    voice::LessonTimeline playing_;  // the timeline of the lesson playing
};

}  // namespace gui
