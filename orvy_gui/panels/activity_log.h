// The activity log at the bottom of the window: every line the window and
// its workers say since the program started, in order, with a scroll bar;
// lines of failed work in the palette's error colour; the last line brought
// into view as each comes; and "Copy log", which puts the whole log on the
// clipboard.
#pragma once

#include <QColor>
#include <QObject>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace voice {
struct Palette;
}

namespace gui {

class Context;
using voice::Palette;

class ActivityLog : public QObject {
    Q_OBJECT
  public:
    // Takes the context's said lines from now on.
    ActivityLog(Context& ctx, QObject* parent);

    // The pane and its button, to be placed in the window.
    QWidget* view() const { return view_; }
    QPlainTextEdit* pane() const { return pane_; }
    // Adds one line at the end (UI thread).
    void add(const std::string& text);
    // Copies every line to the clipboard.
    void copy() const;
    void apply_palette(const Palette& p);

  private:
    QWidget* view_;
    QPlainTextEdit* pane_;
    QColor failed_;
};

// A log line that reports failed work ("  FAILED {file}: ...").
bool failed_line(const QString& line);

}  // namespace gui
