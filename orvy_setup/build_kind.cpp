/*
 * Returns the build description that ORVY_BUILD_KIND fixes at compile time.
 */
#include "orvy_setup/folders.h"

namespace setup {

std::string_view build_kind() {
    return ORVY_BUILD_KIND;
}

}  // namespace setup
