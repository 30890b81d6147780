// The truth of a JSON value as the club's files use it.
#pragma once

#include "base/json_file.h"

namespace lessons {

// False for false, null, 0, the empty text, the empty array and the empty
// object; true for every other value.
bool truthy(const base::Json& value);

}  // namespace lessons
