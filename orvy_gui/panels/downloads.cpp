/*
 * Adapts a job's link to the two callbacks a download reports through, text lines and byte counts,
 * and thins out both. Each callback holds its own copy of the link.
 */
#include "orvy_gui/panels/downloads.h"

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>

#include "orvy_gui/jobs/background_job.h"

namespace gui {

setup::Progress download_lines(const JobLink& link) {
    return [link](const std::string& line) {
        // Running counts such as "12 of 340 files" are held back from the log; other lines pass.
        static const std::regex count(R"(^\s*\d+ of \d+ \w+$)");
        if (!std::regex_match(line, count)) link.say(line);
    };
}

setup::ByteProgress download_bytes(const JobLink& link) {
    // 1001 lies above any real value, so the first report always goes out, even at 0.
    return [link, shown = std::uintmax_t{1001}](std::uintmax_t got, std::uintmax_t total) mutable {
        if (total == 0) return;
        // Reports only whole steps of a thousandth: 1234 of 5000 bytes gives 246, passed on as
        // 0.246.
        const std::uintmax_t permille = std::min<std::uintmax_t>(got * 1000 / total, 1000);
        if (permille == shown) return;
        shown = permille;
        link.progress(static_cast<double>(permille) / 1000);
    };
}

}  // namespace gui
