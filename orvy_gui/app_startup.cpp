// Start-up and updates: finding the lesson data when the window opens, the
// first-run download, the voice offer and the two update checks.
#include "orvy_gui/app.h"

namespace gui {

void App::_startup() {}

void App::_install_data_worker(const WorkerLink& ui) {
    (void)ui;
}

}  // namespace gui
