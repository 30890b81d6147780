/*
 * Checks the Output folder's text before use: blank text is reported first, and only then is
 * can_write asked; nullopt means neither check objected.
 */
#include "orvy_gui/jobs/output_folder.h"

#include "base/files.h"
#include "base/text.h"

namespace gui {

std::optional<std::string> output_folder_problem(
    const std::string& outdir, const std::function<bool(const std::filesystem::path&)>& can_write) {
    if (base::trim(outdir).empty()) return "choose an Output folder first";
    if (!can_write(base::path_from_utf8(outdir)))
        return "cannot write into the Output folder " + base::clip(outdir) + ": choose another one";
    return std::nullopt;
}

}  // namespace gui
