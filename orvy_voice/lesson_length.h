// A lesson's length before any of its audio is made, so that a lesson beyond
// the limit of morse_render/limits.h is refused before the voice speaks or
// a buffer is allocated.
#pragma once

#include <vector>

#include "orvy_lessons/cards.h"
#include "orvy_lessons/settings.h"
#include "orvy_voice/spoken/presets.h"

namespace voice {

// The seconds of the lesson that assemble() would lay out, from the cards and
// the timing alone: the lead-in, and per card its Morse played
// playback.plays() times with the repeat gaps between, the thinking time when
// the card is spoken (`with_voice` and a non-empty spoken side), the time
// after and the card space. The spoken answers, not said yet, count nothing,
// so the true length is at least this. Fails as Settings::timing().
double lesson_seconds_before_voice(const std::vector<lessons::Word>& words,
                                   const lessons::Settings& settings, const Playback& playback,
                                   bool with_voice);

// ValueError as morse::limits::check_lesson_seconds() when
// lesson_seconds_before_voice() is beyond the lesson limit.
void check_lesson_length(const std::vector<lessons::Word>& words, const lessons::Settings& settings,
                         const Playback& playback, bool with_voice);

}  // namespace voice
