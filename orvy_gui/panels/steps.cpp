/*
 * Picks the buttons to highlight by testing the latest stage first, so finished renders outrank
 * queued jobs, and those outrank a chosen lesson.
 */
#include "orvy_gui/panels/steps.h"

#include "base/text.h"

namespace gui {

std::vector<Step> next_steps(bool rendered, std::string_view vlc_ip, bool have_jobs,
                             std::string_view lesson) {
    if (rendered) {
        if (!base::trim(vlc_ip).empty()) return {Step::send};
        return {Step::find};
    }
    if (have_jobs) return {Step::add, Step::render};
    if (!lesson.empty()) return {Step::add};
    return {};
}

}  // namespace gui
