/*
 * Turns counts of text lines and list rows into pixel sizes through the size hints that Qt's
 * layouts read, and builds the spacing-free layouts around them. The text pane and the list return
 * their preferred height as their minimum too, so a layout cannot squeeze them, while the
 * scrolling part returns a much lower minimum and gives up height instead. Widths mostly come from
 * the Qt base classes or from the content.
 */
#include "orvy_gui/widgets/widgets.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace gui {

QGridLayout* tight_grid(QWidget* owner, int margin) {
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(0);
    return grid;
}

QLayout* with_margins(QWidget* widget, const QMargins& margins, Qt::Alignment align) {
    // Created without a parent: the layout it is later added to takes ownership.
    auto* box = new QVBoxLayout;
    box->setContentsMargins(margins);
    box->setSpacing(0);
    box->addWidget(widget, 0, align);
    return box;
}

LogPane::LogPane(int lines, QWidget* parent) : QPlainTextEdit(parent), lines_(lines) {}

QSize LogPane::sizeHint() const {
    const int text = lines_ * fontMetrics().lineSpacing();
    const int margins = static_cast<int>(2 * document()->documentMargin()) + 2 * frameWidth();
    return {QPlainTextEdit::sizeHint().width(), text + margins};
}

QSize LogPane::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), sizeHint().height()};
}

QueueList::QueueList(int rows, QWidget* parent) : QTreeView(parent), rows_(rows) {}

QSize QueueList::sizeHint() const {
    // Row height is estimated from the font, so the hint does not depend on the list's contents:
    // with a font height of 16, five rows ask for 5 * 22 = 110 pixels plus heading and frame.
    const int row = fontMetrics().height() + 6;
    const int heading = isHeaderHidden() ? 0 : header()->sizeHint().height();
    return {QTreeView::sizeHint().width(), heading + rows_ * row + 2 * frameWidth()};
}

QSize QueueList::minimumSizeHint() const {
    return {QTreeView::minimumSizeHint().width(), sizeHint().height()};
}

ScrollPart::ScrollPart(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. With the horizontal bar off, anything wider would
    // be out of reach, which is why minimumSizeHint() includes the content's minimum width.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The scroll area takes ownership. Both size hints dereference widget(), so the content must
    // not be null.
    setWidget(content);
}

QSize ScrollPart::sizeHint() const {
    // QScrollArea's own caps the content at a few dozen lines. The scroll
    // bar's width is kept, so that the content is not squeezed when it shows.
    const QSize content = widget()->sizeHint();
    const int frames = 2 * frameWidth();
    return {content.width() + frames + verticalScrollBar()->sizeHint().width(),
            content.height() + frames};
}

QSize ScrollPart::minimumSizeHint() const {
    const int frames = 2 * frameWidth();
    // Four text lines at most, less for shorter content: with a font height of 16, content 300
    // high gives 64 and content 40 high gives 40, plus frames.
    return {widget()->minimumSizeHint().width() + frames + verticalScrollBar()->sizeHint().width(),
            std::min(widget()->sizeHint().height(), 4 * fontMetrics().height()) + frames};
}

LinkLabel::LinkLabel(const QString& text, std::function<void()> on_click, QWidget* parent)
    : QLabel(text, parent), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    // Calling an empty std::function would throw, so without a callback the click goes to QLabel
    // like the other buttons.
    if (event->button() == Qt::LeftButton && on_click_) {
        on_click_();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

int chars_wide(const QWidget* widget, int chars) {
    // An average character is the width of a "0", plus the input's frame and padding.
    return chars * widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 12;
}

}  // namespace gui
