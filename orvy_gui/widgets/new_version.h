// The window that tells the user about a newer version of the application:
// a heading, the release notes when there are any, and the Download and
// Not now buttons. It does not block the main window.
#pragma once

#include <functional>
#include <string>

#include "orvy_gui/widgets/styles.h"

class QWidget;

namespace gui {

// Opens the window "New version available", transient for `parent` (kept
// above it, no taskbar entry), and returns it; it deletes itself when closed.
// "Download" runs `download` and closes the window; "Not now" closes it.
// The notes box, in the palette's log colours, is there only for non-empty notes.
QWidget* open_new_version_window(QWidget* parent, const std::string& published,
                                 const std::string& notes, const Palette& palette,
                                 std::function<void()> download);

}  // namespace gui
