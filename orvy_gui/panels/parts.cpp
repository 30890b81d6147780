/*
 * Makes the small widgets the panels are put together from, each with its help text or handler
 * already attached. Clicks and menu picks both pass through run_guarded(), so callers hand in
 * plain functions.
 */
#include "orvy_gui/panels/parts.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/widgets.h"

namespace gui {

// Adding `input` to the layout makes it a child of the cell, so the cell deletes it and the caller
// must not.
QFrame* captioned(const char* text, Help help, QWidget* input) {
    auto* cell = new QFrame;
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* caption = new QLabel(text);
    v->addWidget(caption, 0, Qt::AlignLeft);
    v->addWidget(input, 0, Qt::AlignLeft);
    set_help(caption, help);
    set_help(input, help);
    return cell;
}

QGroupBox* panel(const char* title) {
    return new QGroupBox(title);
}

QPushButton* button(const char* text, std::function<void()> handler) {
    auto* b = new QPushButton(text);
    // The button is the context of its own connection, so the handler lives as long as the button
    // does. Whatever the handler captures has to live that long too.
    QObject::connect(b, &QPushButton::clicked, b,
                     [handler = std::move(handler)] { run_guarded("handler", handler); });
    return b;
}

Choice* combo(QGridLayout* parent, const std::string& label, Help help, int row, int col,
              std::function<void()> on_choice, bool emphasise) {
    auto* caption = new QLabel(QString::fromStdString(label));
    if (emphasise) set_look(caption, Look::emphasis);
    parent->addLayout(with_margins(caption, QMargins(6, 2, 4, 2), Qt::AlignLeft | Qt::AlignVCenter),
                      row, col, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto* box = new Choice(false);
    box->setMinimumContentsLength(20);
    if (emphasise) {
        set_look(box, Look::lesson);
        box->setFont(ui_font(9, true));
    }
    parent->addLayout(with_margins(box, QMargins(0, 2, 14, 2), Qt::AlignVCenter), row, col + 1, 1,
                      1, Qt::AlignVCenter);
    // Calling an empty std::function throws, so a menu without a handler is left unconnected.
    if (on_choice) {
        QObject::connect(box, &Choice::chosen, box,
                         [on_choice = std::move(on_choice)] { run_guarded("handler", on_choice); });
    }
    set_help(caption, help);
    set_help(box, help);
    return box;
}

}  // namespace gui
