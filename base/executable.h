// Where the running program lives. Programs look beside themselves for their
// resource files and for the folders a portable copy carries along.
#pragma once

#include <filesystem>

namespace base {

// The running program's executable file, as an absolute path.
// IOError when the platform cannot tell.
std::filesystem::path executable_path();

}  // namespace base
