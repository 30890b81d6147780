// Building blocks the panels share: a titled panel frame, a button whose
// handler cannot take the window down, a captioned input and a captioned
// drop-down.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QFrame;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QWidget;

namespace gui {

class Choice;
enum class Help;

inline QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A titled frame.
QGroupBox* panel(const char* title);

// A button whose click runs `handler`; an error in it ends that click only.
QPushButton* button(const char* text, std::function<void()> handler);

// A caption over `input`, both carrying `help`: a cell of the Settings panel.
QFrame* captioned(const char* text, Help help, QWidget* input);

// A caption and a read-only drop-down at (row, col) and (row, col + 1).
// `on_choice` runs when the user picks an item, never when code sets its text.
// Both carry `help`.
Choice* combo(QGridLayout* parent, const std::string& label, Help help, int row, int col,
              std::function<void()> on_choice = {}, bool emphasise = false);

}  // namespace gui
