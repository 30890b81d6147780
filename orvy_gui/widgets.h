// Small widget kinds of the main window: the sizes they ask for are counted
// in text lines and list rows, and the coffee link reacts to a click.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>
#include <functional>

namespace gui {

// A multi-line text pane that asks for a height of `lines` lines of text.
class LogPane : public QPlainTextEdit {
  public:
    explicit LogPane(int lines, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  private:
    int lines_;
};

// A list with a heading row that asks for a height of `rows` rows.
class QueueList : public QTreeView {
  public:
    explicit QueueList(int rows, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  private:
    int rows_;
};

// A text label that calls `on_click` on a left click, with a hand-shaped pointer.
class LinkLabel : public QLabel {
  public:
    LinkLabel(const QString& text, std::function<void()> on_click, QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::function<void()> on_click_;
};

// The width in pixels of an input that shows `chars` average characters.
int chars_wide(const QWidget* widget, int chars);

}  // namespace gui
