// The loudness pass: what a lesson's layout measures keyed at amplitude 1,
// clean or heard through its band, before any of it is said or written.
// Of a long lesson stretches spread evenly over it are measured, so the pass
// costs the same whatever the lesson's length (README.md).
//
//   const voice::LayoutLoudness l = voice::layout_loudness(layout, job.conditions, freq, job.seed,
//   stop);
#pragma once

#include <cmath>
#include <cstdint>
#include <stop_token>

#include "morse_render/conditions.h"
#include "orvy_voice/lesson_layout.h"

namespace voice {

// What the loudness pass measures of a layout: the integrated loudness of
// its one channel, the true peak (linear, 1 for clean Morse: a keyed sine
// peaks at its amplitude), and the samples of Morse (with band conditions:
// of everything heard through the band) and of answers.
struct LayoutLoudness {
    double lufs = -HUGE_VAL;
    double peak = 1;
    double morse_samples = 0;
    double voice_samples = 0;
};

// How much of the layout is heard: stretches of a long one, or all of it
// (to check the stretches against).
enum class Hearing { sampled, whole };

// The seconds of a layout the pass measures at most, in stretches of
// LOUDNESS_STRETCH seconds spread evenly over a layout longer than that.
inline constexpr double LOUDNESS_SAMPLE = 180;
inline constexpr double LOUDNESS_STRETCH = 1;

// The loudness of `layout` keyed at amplitude 1: clean conditions measure
// the Morse, each pause and answer only as long as it parts the meter's
// 400 ms blocks as the real ones do; other conditions hear the layout through
// a morse::BandConditions as the render does (the same conditions, a tone
// at `tone_hz`, `seed`; the answers as ducked silence) and measure every
// stretch but the answers, with the true peak. Cancelled once `stop` is
// requested. Fails as morse::BandConditions.
LayoutLoudness layout_loudness(const LessonLayout& layout, const morse::Conditions& conditions,
                               double tone_hz, uint64_t seed, const std::stop_token& stop,
                               Hearing hearing = Hearing::sampled);

}  // namespace voice
