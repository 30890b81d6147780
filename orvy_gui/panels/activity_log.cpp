/*
 * Shows the log in a read-only pane with a copy button. The constructor installs itself as the
 * context's log sink, so each line said reaches add() on the UI thread. add() and apply_palette()
 * both ask failed_line() which lines take the error colour, so old and new lines agree after a
 * change of palette.
 */
#include "orvy_gui/panels/activity_log.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/widgets.h"

namespace gui {

// Leading spaces are ignored, as failed lines may be indented; the match is case-sensitive and
// only at the start, so "2 FAILED" does not count.
bool failed_line(const QString& line) {
    return line.trimmed().startsWith("FAILED");
}

ActivityLog::ActivityLog(Context& ctx, QObject* parent) : QObject(parent) {
    auto* pane = new LogPane(6);
    pane->setObjectName("log");
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setReadOnly(true);
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane_ = pane;

    // Made without a parent: whoever places view() in a layout gives it one.
    view_ = new QWidget;
    auto* v = new QVBoxLayout(view_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(pane_, 1);
    auto* copy_button = button("Copy log", [this] { copy(); });
    copy_button->setObjectName("b_copy_log");
    v->addWidget(copy_button, 0, Qt::AlignRight);
    // The sink holds a bare `this`, so the log has to exist for as long as the context passes
    // lines to it.
    ctx.log_sink = [this](const std::string& line) { add(line); };
}

void ActivityLog::add(const std::string& text) {
    const QString line = QString::fromStdString(text);
    // A cursor of its own, so that a selection the user is making stays put.
    QTextCursor end(pane_->document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat format;
    if (failed_line(line)) format.setForeground(failed_);
    end.insertText(line, format);
    // The line break gets a plain format, so that the error colour does not run on into the next
    // line.
    end.insertText(QString(QLatin1Char('\n')), QTextCharFormat());
    pane_->verticalScrollBar()->setValue(pane_->verticalScrollBar()->maximum());
}

void ActivityLog::copy() const {
    QApplication::clipboard()->setText(pane_->toPlainText());
}

// Ordinary lines carry no colour of their own and follow the style sheet; failed lines have theirs
// stored in the document and must be recoloured one by one.
void ActivityLog::apply_palette(const Palette& p) {
    // The cursor is drawn in the text colour.
    pane_->setStyleSheet(QString("QPlainTextEdit { background-color: %1; color: %2;"
                                 " border: 1px solid %3; }")
                             .arg(p.log_bg, p.log_fg, p.log_fg));
    failed_ = QColor(p.failed);
    // The lines already there take the new colour too.
    QTextCharFormat format;
    format.setForeground(failed_);
    for (QTextBlock block = pane_->document()->begin(); block.isValid(); block = block.next()) {
        if (!failed_line(block.text())) continue;
        QTextCursor cursor(block);
        // Selects the block's text, since the merge applies to a selection; merging replaces only
        // the foreground set in `format`.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
}

}  // namespace gui
