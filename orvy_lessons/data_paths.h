// Files named by the club's data. The names come with downloaded lesson data,
// so a name may not lead out of the folder it is meant for.
#pragma once

#include <filesystem>
#include <string_view>

namespace lessons {

// `folder` joined with the relative file name `name` (subfolders allowed).
// ValueError "{what} {name} is not a file in {folder}" when the name is
// absolute or climbs out of the folder with "..".
std::filesystem::path file_in(const std::filesystem::path& folder, std::string_view name,
                              std::string_view what);

}  // namespace lessons
