// The activity log at the bottom of the window: every line the window and
// its workers say, in order.
#pragma once

#include <QObject>
#include <string>

class QPlainTextEdit;

namespace gui {

class Context;
struct Palette;

class ActivityLog : public QObject {
    Q_OBJECT
  public:
    // Takes the context's said lines from now on.
    ActivityLog(Context& ctx, QObject* parent);

    QPlainTextEdit* pane() const { return pane_; }
    // Adds one line at the end (UI thread).
    void add(const std::string& text);
    void apply_palette(const Palette& p);

  private:
    QPlainTextEdit* pane_;
};

}  // namespace gui
