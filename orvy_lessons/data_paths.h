// Files named by the club's data, and where the club's layout puts each part
// of it. The names come with downloaded lesson data, so a name may not lead
// out of the folder it is meant for.
#pragma once

#include <filesystem>
#include <string_view>

namespace lessons {

// `folder` joined with the relative file name `name` (subfolders allowed).
// ValueError "{what} {name} is not a file in {folder}" when the name is
// absolute or climbs out of the folder with "..".
std::filesystem::path file_in(const std::filesystem::path& folder, std::string_view name,
                              std::string_view what);

// The parts of the club's lesson data. In the club's layout they sit beside
// the folder that holds the index:
//   src/wordfilesconfigs/wordlists.json   the lesson index
//   src/wordfiles/                        the lesson files
//   src/configs/wordify.json              the spoken-text rules
//   src/presets/                          the presets (config.json, sets, configs)
struct DataLayout {
    std::filesystem::path wordlists;
    std::filesystem::path wordfiles;
    std::filesystem::path wordify;
    std::filesystem::path presets;
};

// The layout around `wordlists`; each other part that is given (not empty)
// replaces the layout's. Never fails; nothing is read.
DataLayout data_layout(const std::filesystem::path& wordlists,
                       const std::filesystem::path& wordfiles = {},
                       const std::filesystem::path& wordify = {},
                       const std::filesystem::path& presets = {});

}  // namespace lessons
