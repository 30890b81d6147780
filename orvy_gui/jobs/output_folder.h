// The Output folder checked before anything is queued or rendered into it,
// so that a folder that cannot take files is said once, in one line, instead
// of failing every job of a render.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace gui {

// What is wrong with the Output folder's text `outdir`: "choose an Output
// folder first" when it is blank, "cannot write into the Output folder
// {path}: choose another one" when `can_write` (which may create it, as
// setup::writable does) says no; nothing when it can take files.
std::optional<std::string> output_folder_problem(
    const std::string& outdir, const std::function<bool(const std::filesystem::path&)>& can_write);

}  // namespace gui
