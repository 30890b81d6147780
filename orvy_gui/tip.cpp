#include "orvy_gui/tip.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace gui {

namespace {

bool laid_in_columns(const QString& text) {
    // A run of spaces after a line's first word lines up a second column.
    for (const QString& line : text.split('\n')) {
        const QString body = line.trimmed();
        if (body.contains("  ") || (line.startsWith("  ") && !body.isEmpty())) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string_view> tip_text(std::string_view key) {
    for (const auto& [k, text] : TIPS) {
        if (k == key) return text;
    }
    return std::nullopt;
}

Tip::Tip(QWidget* widget_, QString text_)
    : QObject(widget_), widget(widget_), text(std::move(text_)) {
    widget->installEventFilter(this);
}

Tip::~Tip() {
    hide();
}

void Tip::show() {
    if (win || text.isEmpty()) return;
    const QPoint at = widget->mapToGlobal(QPoint(0, 0)) + QPoint(20, widget->height() + 4);
    // A tool-tip window has no title bar or frame and is not managed by the
    // window manager. It has no parent, so the palettes of the main window
    // never reach it.
    win = new QLabel(text, nullptr, Qt::ToolTip);
    win->setTextFormat(Qt::PlainText);
    // Columns lined up with spaces only stay lined up in a fixed-pitch font.
    if (laid_in_columns(text)) win->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    win->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    win->setAttribute(Qt::WA_ShowWithoutActivating);
    win->setStyleSheet(
        "QLabel { background-color: #ffffe0; border: 1px solid black;"
        " padding: 4px 6px; }");
    // Kept inside the screen's free area: moved left at the right edge, and
    // above the widget when there is no room below it.
    const QSize size = win->sizeHint();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = widget->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width()));
        int y = at.y();
        if (y + size.height() > area.bottom() + 1)
            y = widget->mapToGlobal(QPoint(0, 0)).y() - 4 - size.height();
        y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
        win->move(x, y);
    } else {
        win->move(at);
    }
    win->show();
}

void Tip::hide() {
    delete win;
    win = nullptr;
}

bool Tip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget) {
        switch (event->type()) {
            case QEvent::Enter:
                show();
                break;
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Hide:
                hide();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

Tip* tip(QWidget* widget, std::string_view key) {
    const auto text = tip_text(key);
    if (!text) return nullptr;
    return new Tip(widget, QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
}

}  // namespace gui
