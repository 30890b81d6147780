// The "Create Lesson Files" panel: the job queue (a JobQueue model in a list
// view) with Add, which checks the chosen lesson and settings as a job,
// Remove and Clear. Render all sits in its button row but belongs to the
// render panel.
#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "orvy_gui/jobs/queue_file.h"

#include "orvy_voice/lesson_job.h"

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTreeView;

namespace gui {

class Context;
class JobQueue;
struct Job;
struct QueuedJob;
class LessonPicker;
class SettingsPanel;

class QueuePanel : public QObject {
    Q_OBJECT
  public:
    // A job is made of the picker's lesson and the settings' values.
    QueuePanel(Context& ctx, const LessonPicker& picker, const SettingsPanel& settings,
               QObject* parent);

    QGroupBox* box() const { return box_; }
    JobQueue* queue() const { return queue_; }
    QTreeView* list() const { return list_; }
    QPushButton* add_button() const { return add_; }
    // Puts the buttons at the end of the button row.
    void place_actions(std::initializer_list<QPushButton*> actions);

    // The lesson and settings the window shows now, as a job's texts.
    Job asked_job() const;
    // The lesson the window shows now as the pipeline's job, checked as Add
    // checks it, with the random draws (a generated lesson's cards) that the
    // next Add keeps: what Play plays of it is what its file will hold.
    // LookupError before a lesson is chosen; ValueError for a bad field.
    voice::LessonJob asked_lesson() const;
    // The job of the one selected row; null when none or several are selected.
    const QueuedJob* selected_job() const;

    // Checks the fields as a job and queues it; a value out of range or a
    // file already queued is refused with a log line naming the field or the row.
    void add_job();
    void remove_selected();
    void clear();
    // Remove and Clear wait while `rendering`: the queue stays as it is
    // while a render works from it.
    void refresh_buttons(bool rendering);

    // The job list the last run kept (queue_file.h) comes back once the
    // lesson data has loaded, each job checked again, with its state; a
    // done job whose file is no longer in the output folder is queued
    // again. From then on the list is kept whenever it changes. A file that
    // could not be read was set aside and the list starts empty: said once.
    void restore_kept();
    // What reading the kept list found wrong; empty when nothing.
    const std::string& kept_problem() const { return kept_.problem; }

  signals:
    // Jobs were added or removed by the user.
    void jobs_changed();

  private:
    void keep();

    Context& ctx_;
    const LessonPicker& picker_;
    const SettingsPanel& settings_;
    QGroupBox* box_;
    QHBoxLayout* row_;
    // The kept job list: its file, what was read, and whether it came back.
    std::filesystem::path kept_file_;
    QueueRead kept_;
    bool restored_ = false;
    std::string kept_text_;  // what the file holds now
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* clear_;
    QTreeView* list_;
    JobQueue* queue_;
    // The seed of the next job added; a new one is drawn for the job after it.
    uint64_t next_seed_;
};

}  // namespace gui
