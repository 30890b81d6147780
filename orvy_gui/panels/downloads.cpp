#include "orvy_gui/panels/downloads.h"

#include <regex>

#include "base/errors.h"
#include "orvy_gui/task_bar.h"
#include "orvy_gui/threads.h"

namespace gui {

std::optional<double> download_share(const std::string& line) {
    static const std::regex of(R"(^\s*(\d+) of (\d+) \w+$)");
    std::smatch m;
    if (!std::regex_match(line, m, of)) return std::nullopt;
    const double total = std::stod(m[2].str());
    return total > 0 ? std::stod(m[1].str()) / total : 0.0;
}

setup::Progress download_progress(TaskBar* bar, const WorkerLink& ui, std::stop_token stop) {
    return [bar, ui, stop](const std::string& line) {
        if (stop.stop_requested()) throw base::Cancelled("cancelled");
        if (const auto share = download_share(line)) {
            ui.post([bar, share = *share] { bar->set_done(share); });
        } else {
            ui.say(line);
        }
    };
}

}  // namespace gui
