#include "orvy_gui/panels/parts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "orvy_gui/fields.h"
#include "orvy_gui/grid.h"
#include "orvy_gui/help.h"
#include "orvy_gui/styles.h"
#include "orvy_gui/threads.h"

namespace gui {

QGroupBox* panel(const char* title) {
    return new QGroupBox(title);
}

QPushButton* button(const char* text, std::function<void()> handler) {
    auto* b = new QPushButton(text);
    QObject::connect(b, &QPushButton::clicked, b,
                     [handler = std::move(handler)] { run_guarded("handler", handler); });
    return b;
}

Choice* combo(QGridLayout* parent, const std::string& label, Help help, int row, int col,
              std::function<void()> on_choice, bool emphasise) {
    auto* caption = new QLabel(QString::fromStdString(label));
    if (emphasise) set_look(caption, Look::emphasis);
    grid(parent, caption, row, col, W, {6, 4, 2, 2});
    auto* box = new Choice(false);
    box->setMinimumContentsLength(20);
    if (emphasise) {
        set_look(box, Look::lesson);
        box->setFont(ui_font(9, true));
    }
    grid(parent, box, row, col + 1, EW, {0, 14, 2, 2});
    if (on_choice) {
        QObject::connect(box, &Choice::chosen, box,
                         [on_choice = std::move(on_choice)] { run_guarded("handler", on_choice); });
    }
    set_help(caption, help);
    set_help(box, help);
    return box;
}

}  // namespace gui
