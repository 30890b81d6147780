// The ranges of every number that comes from outside: command-line options,
// presets, lesson files and the window's fields are checked against these
// where they come in, so that no value, however it is written, makes the work
// unbounded. No real lesson comes near them. They are named here and nowhere
// else; the layers above share them.
#pragma once

#include <cstddef>

#include "base/range.h"
#include "morse_render/morse.h"

namespace morse::limits {

// A lesson's whole audio, checked from the cards and the timing before any
// audio is made.
inline constexpr double MAX_LESSON_SECONDS = 24 * 3600;

inline constexpr base::Range SPEED{1, 100, "wpm"};
// The effective speed of morse_render, where 0 means "the character speed".
inline constexpr base::Range SPEED_OR_OFF{SPEED.lo, SPEED.hi, SPEED.unit, true};
// Also below half the sample rate, where the rate can be chosen.
inline constexpr base::Range TONE{20, 10'000, "Hz"};
inline constexpr base::Range SAMPLE_RATE{8'000, 192'000, "Hz"};
inline constexpr base::Range GAIN{0, 1};
inline constexpr base::Range RISE{0, 1'000, "ms"};
inline constexpr base::Range VOICE_RATE{0.1, 10};
// Any single pause: lead-in, tail, thinking times, card space.
inline constexpr base::Range PAUSE{0, 600, "s"};
// Pauses counted in the lesson's own units, held to a PAUSE at the slowest
// speed: the extra word space in dits (1.2 s each at 1 wpm) and the spacing
// of repeats in word spaces (8.4 s each).
inline constexpr base::Range EXTRA_WORD_SPACE{0, PAUSE.hi / Timing::unit_at(SPEED.lo), "dits"};
inline constexpr base::Range REPEAT_SPACING{
    0, static_cast<double>(static_cast<int>(PAUSE.hi / (7 * Timing::unit_at(SPEED.lo)))),
    "word spaces"};
inline constexpr base::Range GROUP_SIZE{0, 100, "characters"};
inline constexpr base::Range REPEATS{0, 100};
inline constexpr base::Range PRACTICE_SECONDS{0, MAX_LESSON_SECONDS, "s"};
inline constexpr base::Range PRACTICE_MINUTES{0, MAX_LESSON_SECONDS / 60, "min"};
inline constexpr base::Range BITRATE{8, 320, "kbps"};

// What one lesson may hold, in characters (code points): a generator
// lesson's letter set, one card of a lesson text, and what the voice says for
// one card (spelling makes it longer than the card). Real lessons use tens.
inline constexpr size_t MAX_LETTERS = 1'000;
inline constexpr size_t MAX_CARD_CHARACTERS = 2'000;
inline constexpr size_t MAX_SPOKEN_CHARACTERS = 4'000;

// ValueError "the lesson would last 30 h 30 min 0 s, more than the limit of 24 h"
// when `seconds` is above MAX_LESSON_SECONDS or not finite.
void check_lesson_seconds(double seconds);

}  // namespace morse::limits
