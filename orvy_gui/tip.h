// Hover help: a pale yellow box under a widget while the pointer rests on it.
//
//   gui::tip(button, "Render all");            // the text of TIPS["Render all"]
//   new gui::Tip(label, "Any text\nof lines");  // owned by the widget
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

class QLabel;
class QWidget;

namespace gui {

// Hover help texts by key (a caption or a button's name).
extern const std::array<std::pair<std::string_view, std::string_view>, 30> TIPS;

// The help text for `key`, or std::nullopt when TIPS has none.
std::optional<std::string_view> tip_text(std::string_view key);

// Hover help for one widget. It belongs to the widget and goes with it.
// Entering the widget shows the help (once, however often the pointer
// enters); leaving it or pressing a mouse button on it hides the help.
class Tip : public QObject {
    Q_OBJECT

  public:
    Tip(QWidget* widget, QString text);
    ~Tip() override;

    QWidget* const widget;
    QString text;  // may change while the help is hidden
    // The help window while it is shown, else null.
    QLabel* win = nullptr;

    // Opens the help window 20 px right of the widget's left edge and 4 px
    // below its bottom edge; nothing when one is shown or the text is empty.
    void show();
    // Closes the help window when one is shown.
    void hide();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Attaches the TIPS text for `key` to `widget`; nothing when there is none.
// Returns the Tip, or null.
Tip* tip(QWidget* widget, std::string_view key);

}  // namespace gui
