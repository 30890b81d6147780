// The progress of a background job: its title, a bar of the work done, the
// time left and Cancel, which cancels the job. Hidden while it shows none.
//
//   bar->show_job(job);   // shown, the clock starts; follows the job's
//                         // progress ("about 1:10 left") and hides when it ends
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <optional>
#include <string>

#include "orvy_gui/jobs/background_job.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace gui {

class TaskBar : public QFrame {
  public:
    explicit TaskBar(const QString& name, QWidget* parent = nullptr);

    // Shows `job` until it finishes (any job: each bar of the window shows
    // the jobs of one kind). Its progress moves the bar, a share below 0
    // shows work of unknown length; Cancel cancels it.
    void show_job(BackgroundJob* job);
    // The job shown; null when none.
    BackgroundJob* job() const { return job_; }

    // The time left as measured by work that knows better (TimeLeft): from
    // then on it replaces the guess from the time spent (eta_text); none: not
    // shown yet.
    void set_left(std::optional<double> seconds);
    // The work waits on something else (the phone's reply): the bar shows
    // `text` in place of its percentage until the job's next progress.
    void set_waiting(const QString& text);

    // Seconds since the job was shown.
    double elapsed() const;

    QProgressBar* bar() const { return bar_; }
    QLabel* eta() const { return eta_; }
    QPushButton* cancel() const { return cancel_; }

  private:
    void set_done(double share);
    void end();

    QPointer<BackgroundJob> job_;
    QLabel* what_;
    QProgressBar* bar_;
    QLabel* eta_;
    QPushButton* cancel_;
    QElapsedTimer clock_;
    bool left_measured_ = false;
};

// "about 1:10 left" from the time spent and the share done; "" until there is
// enough of either to tell.
std::string eta_text(double elapsed_seconds, double share);
// "about 1:10 left".
std::string left_text(double seconds);

}  // namespace gui
