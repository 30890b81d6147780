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
#include <array>
#include <string_view>
#include <utility>

class QWidget;

namespace gui {

// Colour roles, as "#rrggbb".
struct Palette {
    const char* bg;       // window and panel background
    const char* text;     // ordinary text
    const char* accent;   // panel titles, emphasised captions, title, coffee link
    const char* field;    // entry and list background, plain buttons
    const char* emph;     // emphasised drop-downs; plain buttons under the pointer
    const char* log_bg;   // log pane and release-notes background
    const char* log_fg;   // log pane and release-notes text
    const char* go;       // highlighted button
    const char* go_hi;    // highlighted button under the pointer
    const char* send;     // Send to VLC before the first highlighting
    const char* send_hi;  // the same under the pointer
    const char* failed;   // log lines of work that failed
};

inline constexpr std::array<std::pair<std::string_view, Palette>, 2> THEMES = {{
    {"light",
     {"#f0f0f0", "#1a1a1a", "#14487a", "#ffffff", "#eef4fb", "#ffffff", "#1a1a1a", "#1f7a34",
      "#249140", "#14487a", "#1a5c9b", "#b3261e"}},
    {"dark",
     {"#2b2b2b", "#e8e8e8", "#7fb3e8", "#3c3f41", "#33404d", "#1e1e1e", "#d8d8d8", "#2e9c4a",
      "#36b356", "#3d7fbf", "#4a92d8", "#ff8a80"}},
}};

// The palette of that name; the light palette for any other name.
const Palette& palette(std::string_view name);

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
