// Keying a lesson's cards as one Morse text, without voice or card spacing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "morse_render/audio.h"
#include "orvy_lessons/cards.h"
#include "orvy_lessons/settings.h"

namespace lessons {

// The keyed sides of the cards joined with spaces, reduced by sendable() and
// keyed with settings.timing(), settings.dit_frequency as the tone and
// settings.pre_space as the lead-in. Returns the samples and the dropped
// pieces. Fails as check_sendable() and Settings::timing().
std::pair<morse::Samples, std::vector<std::string>> render_words(
    const std::vector<Word>& cards, const Settings& settings, int sample_rate = morse::SAMPLE_RATE,
    double rise_ms = 5.0, double amplitude = 0.7, double tail = 1.0);

// morse::UnknownCharacter "nothing in this lesson can be sent as Morse" when
// no card's keyed side holds anything sendable() keeps: such a lesson would
// be a file of silence.
void check_sendable(const std::vector<Word>& cards);

// The non-empty keyed sides of the cards joined with single spaces.
std::string keyed_text(const std::vector<Word>& cards);

}  // namespace lessons
