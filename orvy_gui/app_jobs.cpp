// The job queue and batch rendering.
#include "orvy_gui/app.h"

namespace gui {

void App::_add_job() {}

void App::_remove_job() {}

void App::_clear_jobs() {}

void App::_render_all() {}

}  // namespace gui
