// Sample-rate conversion for the voice's output.
#pragma once

#include "morse_render/audio.h"

namespace voice {

// `input` at `from_rate` as a buffer at `to_rate`, by linear interpolation:
// n = L x to_rate / from_rate output samples (rounded, ties to even), output
// sample k taken at input position k x (L - 1) / (n - 1), so the first and
// last samples are kept exactly. Both rates must be positive.
morse::Samples resample_linear(const morse::Samples& input, int from_rate, int to_rate);

}  // namespace voice
