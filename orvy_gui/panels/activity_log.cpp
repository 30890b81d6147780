#include "orvy_gui/panels/activity_log.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "orvy_gui/panels/context.h"
#include "orvy_gui/styles.h"
#include "orvy_gui/widgets.h"

namespace gui {

ActivityLog::ActivityLog(Context& ctx, QObject* parent) : QObject(parent) {
    auto* pane = new LogPane(13);
    pane->setObjectName("log");
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setReadOnly(true);
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane_ = pane;
    ctx.log_sink = [this](const std::string& line) { add(line); };
}

void ActivityLog::add(const std::string& text) {
    // A cursor of its own, so that a selection the user is making stays put.
    QTextCursor end(pane_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdString(text) + QLatin1Char('\n'));
    pane_->verticalScrollBar()->setValue(pane_->verticalScrollBar()->maximum());
}

void ActivityLog::apply_palette(const Palette& p) {
    // The cursor is drawn in the text colour.
    pane_->setStyleSheet(QString("QPlainTextEdit { background-color: %1; color: %2;"
                                 " border: 1px solid %3; }")
                             .arg(p.log_bg, p.log_fg, p.log_fg));
}

}  // namespace gui
