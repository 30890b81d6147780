// The two colour palettes and the style sheet built from each.
//
// Every widget takes its colours and fonts from the style sheet: its kind's
// rule, and the rule of its look (set_look(button, Look::next)), a Qt
// property that the sheet's rules select. The sheet for one palette is
// applied to the top-level window, so switching the palette recolours every
// widget at once.
#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

#include "orvy_voice/palette.h"

class QWidget;

namespace gui {

// The palettes (orvy_voice/palette.h, shared with the timeline's SVG picture).
using voice::Palette;
using voice::palette;
using voice::THEMES;

// The font family that the styles name: "Segoe UI" where it is installed,
// else the platform's default sans-serif.
QString ui_family();
// A font of that family, size in points.
QFont ui_font(int points, bool bold = false, bool underline = false);

// Every named style for the palette, as one style sheet.
QString style_sheet(const Palette& p);
// A widget palette with the same colours, for the parts that a style sheet
// leaves to the widget style (scroll bars, check marks, arrows).
QPalette widget_palette(const Palette& p);

// The looks a widget may have besides its plain one. A look is the Qt
// property "look" of the widget, which the style sheet's rules select.
enum class Look {
    plain,
    step,      // an action button that is not the next step
    next,      // the action button to press next
    send,      // Send to VLC before its first highlighting
    lesson,    // the Lesson panel's frame and drop-downs
    emphasis,  // an emphasised caption
    title,     // the program's name in the header
    version,   // the version beside it
};

// Gives `widget` the look and redraws it.
void set_look(QWidget* widget, Look look);
// The look set on `widget`.
Look look_of(const QWidget* widget);

}  // namespace gui
