// The progress of one kind of background work: what runs, a bar of the work
// done, the time left and a Cancel button. Hidden while nothing runs.
//
//   bar->begin("Rendering 4 lessons");   // shown, the clock starts
//   bar->set_done(0.42);                 // 42 %, "about 1:10 left"
//   bar->end();                          // hidden
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gui {

class TaskBar : public QFrame {
  public:
    // `on_cancel` runs when Cancel is pressed.
    TaskBar(const QString& name, std::function<void()> on_cancel, QWidget* parent = nullptr);

    void begin(const QString& what);
    // The share done, 0 to 1; below 0 the bar shows work of unknown length.
    // The time left is guessed from the time spent (eta_text), or given as
    // `left` by work that measures it better (TimeLeft); none: not shown yet.
    void set_done(double share);
    void set_done(double share, std::optional<double> left);
    // The work waits on something else (the phone's reply): the bar shows
    // `text` in place of its percentage until the next set_done().
    void set_waiting(const QString& text);
    void end();

    // Seconds since begin().
    double elapsed() const;

    QProgressBar* bar() const { return bar_; }
    QLabel* eta() const { return eta_; }
    QPushButton* cancel() const { return cancel_; }

  private:
    QLabel* what_;
    QProgressBar* bar_;
    QLabel* eta_;
    QPushButton* cancel_;
    QElapsedTimer clock_;
};

// "about 1:10 left" from the time spent and the share done; "" until there is
// enough of either to tell.
std::string eta_text(double elapsed_seconds, double share);
// "about 1:10 left".
std::string left_text(double seconds);

}  // namespace gui
