// Rendering: Render all, which renders a snapshot of the job queue on up to
// N workers at once, the render's progress bar with Cancel, and the queue's
// rows following each job (rendering, done, failed, cancelled).
#pragma once

#include <QObject>
#include <string>

class QPushButton;

namespace gui {

class Context;
class JobQueue;
class LessonPicker;
class SettingsPanel;
class TaskBar;

class RenderPanel : public QObject {
    Q_OBJECT
  public:
    // Renders the jobs of `queue` with the picker's lesson data.
    // Renders `queue` from the picker's lesson data into the settings' output.
    RenderPanel(Context& ctx, JobQueue& queue, const LessonPicker& picker,
                const SettingsPanel& settings, QObject* parent);

    QPushButton* button() const { return render_; }
    // "Open output folder": shown once a render has written a file; shows
    // the folder it wrote into.
    QPushButton* open_button() const { return open_; }
    TaskBar* bar() const { return bar_; }
    // Jobs rendered at once: the option, else the settings file's
    // "render_workers", else one per core.
    int workers() const { return workers_; }

    // Saves the settings and starts a render of a snapshot of the queue,
    // unless the queue is empty or a render is running, each refused with a
    // log line instead.
    void render_all();
    // Render all waits while a render runs.
    void refresh_buttons();

  signals:
    // A render started or ended.
    void busy_changed();
    // The render ended, having written `written` files.
    void finished(int written);

  private:
    Context& ctx_;
    JobQueue& queue_;
    const LessonPicker& picker_;
    const SettingsPanel& settings_;
    QPushButton* render_;
    QPushButton* open_;
    std::string written_into_;  // the output folder of the last render that wrote a file
    TaskBar* bar_;
    int workers_;
};

}  // namespace gui
