// Small widget kinds of the main window: the sizes they ask for are counted
// in text lines and list rows, the upper part that scrolls only when the
// window is too low for it, and the coffee link that reacts to a click.
#pragma once

#include <QLabel>
#include <QMargins>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTreeView>
#include <functional>

class QGridLayout;
class QLayout;

namespace gui {

// A grid layout on `owner` without spacing of its own, `margin` pixels
// inside its edges: the gaps between the window's parts are each part's own
// margins (with_margins).
QGridLayout* tight_grid(QWidget* owner, int margin = 0);

// A layout holding only `widget`, `margins` around it, the widget aligned
// in it by `align` (none: it fills the layout), to be put into a grid's
// cell in the widget's place.
QLayout* with_margins(QWidget* widget, const QMargins& margins, Qt::Alignment align = {});

// A multi-line text pane that asks for a height of `lines` lines of text,
// and never less.
class LogPane : public QPlainTextEdit {
  public:
    explicit LogPane(int lines, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    int lines_;
};

// A list with a heading row that asks for a height of `rows` rows, and
// never less.
class QueueList : public QTreeView {
  public:
    explicit QueueList(int rows, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    int rows_;
};

// A part of the window that scrolls up and down: as tall as its content
// where the window has room, lower (scrolling) only where it has not, and
// never narrower than its content. Widgets around it that ask for no more
// than their minimum height keep their height; this part gives way first.
class ScrollPart : public QScrollArea {
  public:
    explicit ScrollPart(QWidget* content, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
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
