// The lesson data row: the path of wordlists.json with its Browse, and
// Download / update, which installs the club's lesson data on a worker with
// its progress bar and Cancel. The row sits in the window's header, beside
// the title.
#pragma once

#include <QObject>
#include <stop_token>
#include <string>

class QWidget;
class QPushButton;
class QLineEdit;

namespace gui {

class Context;
class TaskBar;
class JobLink;

class LessonDataPanel : public QObject {
    Q_OBJECT
  public:
    LessonDataPanel(Context& ctx, QObject* parent);

    QWidget* row() const { return row_; }
    TaskBar* bar() const { return bar_; }

    // The path of wordlists.json as shown.
    std::string path() const;
    void set_path(const std::string& path);
    // Asks for a wordlists.json; a chosen one goes into the box and is
    // announced with chosen().
    void browse();
    // Starts the lesson-data install unless one is running, which is refused
    // with a log line instead.
    void start_install();
    // Download / update waits while an install runs.
    void refresh_buttons();

  signals:
    // The user chose a wordlists.json path (Browse, or Enter in the box): load it.
    void chosen();
    // The install ended with the lesson data in place (its running state is
    // dropped by then).
    void installed();
    // An install started or ended.
    void busy_changed();

  private:
    // True when the data was installed. Static: it touches nothing of the window.
    static bool install_worker(const JobLink& link);

    Context& ctx_;
    QWidget* row_;
    QLineEdit* path_;
    QPushButton* download_;
    TaskBar* bar_;
};

}  // namespace gui
