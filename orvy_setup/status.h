// The state of an installation as the orvy_setup tool reports it: version
// and published version, app folder, lesson data and its remote version,
// cover image, voice models and missing components.
#pragma once

#include <ostream>
#include <string>

namespace setup {

// Writes the status report to `out`, each line as soon as it is known (the
// two network questions take up to 8 s and 10 s when offline). Creates the
// folders that the folder functions create, never the data folder. Fails
// only when one of those folders cannot be created (IOError).
void print_status(std::ostream& out);

}  // namespace setup
