// Lesson audio: the cards of one lesson laid out as one sample buffer, each
// card's Morse (with its repeats) and its spoken answer in the order and with
// the pauses that the playback settings give.
//
//   auto [samples, stats] = voice::assemble(cards, settings, playback, &rules, &speaker);
//   // recognition card: Morse, thinking time, voice, after-thinking time, card space
//   // familiarity card: voice, thinking time, Morse, after-thinking time, card space
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morse_render/audio.h"
#include "orvy_lessons/cards.h"
#include "orvy_lessons/settings.h"
#include "orvy_voice/engine/speaker.h"
#include "orvy_voice/spoken/presets.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace voice {

// What went into a lesson.
struct LessonStats {
    int cards = 0;                     // cards that added audio
    int morse = 0;                     // cards that were keyed
    int spoken = 0;                    // cards whose answer the Speaker was asked to say
    std::vector<std::string> dropped;  // what could not be keyed, in card order, repeats included
};

// round(seconds x SAMPLE_RATE) zero samples, ties to even, never fewer than 0.
morse::Samples _silence(double seconds);

// The pause between two plays of a card's Morse: repeat_spacing word spaces of
// 7 units at the slower of the two speeds.
double repeat_gap(const lessons::Settings& settings, const Playback& playback);

// Lays out the lesson. Without a speaker (nullptr), or with the voice turned
// off, every card is Morse only. Morse never runs into Morse: between two
// plays of a card and between two cards' Morse with nothing said between them
// the silence is at least the lesson's word gap.
// ValueError "nothing to render" when no card adds audio, and as
// check_lesson_length() before anything is said or keyed; the failures of
// settings.timing(), of the Speaker and of the renderer pass unchanged.
std::pair<morse::Samples, LessonStats> assemble(const std::vector<lessons::Word>& words,
                                                const lessons::Settings& settings,
                                                const Playback& playback,
                                                const Wordifier* wordifier,
                                                Speaker* speaker = nullptr, double voice_gain = 0.7,
                                                double rise_ms = 5.0, double amplitude = 0.7,
                                                std::string_view letter_mode = "plain");

}  // namespace voice
