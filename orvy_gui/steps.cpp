/*
 * Picks the buttons to highlight by testing the latest stage first, so rendered files outrank
 * queued jobs, and queued jobs outrank a chosen lesson.
 */
#include "orvy_gui/steps.h"

#include "base/text.h"

namespace gui {

std::vector<std::string> next_steps(bool rendered, std::string_view vlc_ip, bool have_jobs,
                                    std::string_view lesson) {
    if (rendered) {
        if (!base::trim(vlc_ip).empty()) return {"b_send"};
        return {"b_find"};
    }
    if (have_jobs) return {"b_add", "b_render"};
    if (!lesson.empty()) return {"b_add"};
    return {};
}

}  // namespace gui
