/*
 * Finds the running program's file by reading the link Linux keeps at /proc/self/exe; failure
 * becomes an IOError.
 */
#include "base/executable.h"

#include <string>
#include <system_error>

#include "base/errors.h"

namespace base {

namespace fs = std::filesystem;

fs::path executable_path() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw IOError("cannot find the program's own file: " + ec.message());
    return path;
}

}  // namespace base
