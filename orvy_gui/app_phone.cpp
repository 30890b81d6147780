// Phone transfer from the window: finding VLC on the phone and sending the
// rendered files to it.
#include "orvy_gui/app.h"

namespace gui {

void App::_find_phone() {}

void App::_send() {}

}  // namespace gui
