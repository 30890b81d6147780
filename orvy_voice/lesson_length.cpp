/*
 * Sums a lesson's seconds by arithmetic, from each card's keyed text and the playback's pauses,
 * without building any pieces, and hands the sum to the limit check.
 */
#include "orvy_voice/lesson_length.h"

#include <algorithm>

#include "morse_render/limits.h"
#include "orvy_voice/lesson_layout.h"

namespace voice {

double lesson_seconds_before_voice(const std::vector<lessons::Word>& words,
                                   const lessons::Settings& settings, const Playback& playback,
                                   bool with_voice) {
    const double plays = static_cast<double>(std::max(0LL, playback.plays()));
    const double gap = repeat_gap(settings, playback);
    double total = settings.pre_space;
    for (const auto& word : words) {
        const std::string keyed = word.keyed();
        const double morse =
            keyed.empty() ? 0 : lessons::text_seconds(lessons::sendable(keyed).first, settings);
        const bool spoken = with_voice && !word.spoken().empty();
        // A card with nothing to key or say adds no pauses either.
        if (morse == 0 && !spoken) continue;
        // Gaps lie between plays: 3 plays of 2 s with a 1 s gap add 6 + 2 = 8 s. The floor keeps 0
        // plays from subtracting a gap.
        if (morse > 0) total += morse * plays + gap * std::max(0.0, plays - 1);
        if (spoken) total += playback.thinking_time;
        total += playback.after_thinking_time + playback.card_space;
    }
    return total;
}

void check_lesson_length(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                         const Playback& playback, bool with_voice) {
    morse::limits::check_lesson_seconds(
        lesson_seconds_before_voice(words, settings, playback, with_voice));
}

}  // namespace voice
