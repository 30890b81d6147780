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
// A voice's silence after one phoneme (its config's "phoneme_silence").
inline constexpr base::Range PHONEME_SILENCE{0, 10, "s"};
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
// A lesson's integrated loudness, as a mono file played on both channels
// measures (dual mono), and the voice's level over the Morse's.
inline constexpr base::Range LOUDNESS{-30, -10, "LUFS"};
inline constexpr base::Range VOICE_BALANCE{-20, 20, "dB"};
// The noise bed in long pauses: audible above -30 dBFS, and below -80 dBFS
// too few of its samples leave digital zero once converted to 16 bits.
inline constexpr base::Range KEEP_ALIVE{-80, -30, "dBFS"};

// Band conditions (conditions.h). S/N: the keyed signal's power while the key
// is down over the noise's in 500 Hz around the tone, from hardly audible
// noise to a signal well under it.
inline constexpr base::Range SNR{-10, 40, "dB"};
inline constexpr base::Range CRACKLES{0, 50, "per s"};
// Fading: its depth (0: none) and the mean length of one fade and recovery.
inline constexpr base::Range QSB_DEPTH{0, 40, "dB"};
inline constexpr base::Range QSB_PERIOD{1, 300, "s"};
inline constexpr base::Range QRM_STATIONS{0, 3, "stations"};
// An interfering station: how far its pitch lies from the tone, either side;
// its level against the wanted signal's; its speed.
inline constexpr base::Range QRM_OFFSET{50, 600, "Hz", false, true};
inline constexpr base::Range QRM_LEVEL{-40, 20, "dB"};
inline constexpr base::Range QRM_SPEED = SPEED;
// Where an interfering station may sound, the tone plus its offset: not at
// or near zero beat, where it would be a rumble.
inline constexpr base::Range QRM_PITCH{100, TONE.hi + QRM_OFFSET.hi, "Hz"};
// The ends of a pitch range, each card's tone drawn in it.
inline constexpr base::Range PITCH{200, 2'000, "Hz"};
// The receiver's audio passband: the band noise fills it, and with noise on
// the tone must lie in it, since the S/N is measured around the tone.
inline constexpr base::Range PASSBAND{300, 2'700, "Hz"};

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
