#include "base/executable.h"

#include <string>
#include <system_error>

#include "base/errors.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>

#include <vector>
#endif

namespace base {

namespace fs = std::filesystem;

fs::path executable_path() {
#if defined(_WIN32)
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) throw IOError("cannot find the program's own file");
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::absolute(fs::path(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        throw IOError("cannot find the program's own file");
    std::error_code ec;
    fs::path path = fs::canonical(buffer.data(), ec);
    return ec ? fs::absolute(buffer.data()) : path;
#else
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw IOError("cannot find the program's own file: " + ec.message());
    return path;
#endif
}

}  // namespace base
