// Lesson selection: loading the lesson data, the cascade of lesson menus,
// filling the settings from the chosen preset, and the voice scan.
#include "orvy_gui/app.h"

namespace gui {

void App::_load_data() {}

void App::_on_who() {}

void App::_on_cls() {}

void App::_on_group() {}

void App::_on_lesson() {}

void App::_on_preset(bool force) {
    (void)force;
}

void App::_watch_edits() {}

void App::_scan_voices() {}

}  // namespace gui
