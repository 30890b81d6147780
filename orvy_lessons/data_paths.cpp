#include "orvy_lessons/data_paths.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"

namespace lessons {

std::filesystem::path file_in(const std::filesystem::path& folder, std::string_view name,
                              std::string_view what) {
    const std::filesystem::path relative = base::path_from_utf8(name).lexically_normal();
    if (relative.has_root_name() || relative.has_root_directory() ||
        (!relative.empty() && *relative.begin() == ".."))
        throw base::ValueError(std::string(what) + " " + base::quote(name) + " is not a file in " +
                               base::display(folder));
    return folder / relative;
}

}  // namespace lessons
