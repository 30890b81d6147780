#include "morse_render/limits.h"

#include <cmath>
#include <string>

#include "base/errors.h"
#include "base/format.h"

namespace morse::limits {

namespace {

// "24 h 0 min 10 s", rounded up so that a length over the limit never reads
// as the limit itself.
std::string hours_minutes_seconds(double seconds) {
    if (!(seconds < 1e12)) return base::fmt_g(seconds / 3600) + " h";
    const auto s = static_cast<long long>(std::ceil(seconds));
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min " +
           std::to_string(s % 60) + " s";
}

}  // namespace

void check_lesson_seconds(double seconds) {
    if (std::isfinite(seconds) && seconds <= MAX_LESSON_SECONDS) return;
    throw base::ValueError("the lesson would last " + hours_minutes_seconds(seconds) +
                           ", more than the limit of " + base::fmt_g(MAX_LESSON_SECONDS / 3600) +
                           " h");
}

}  // namespace morse::limits
