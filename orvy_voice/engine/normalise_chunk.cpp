/*
 * Brings one model run's samples to a common peak in place, so that runs of different loudness
 * join evenly.
 */
#include <algorithm>
#include <cmath>

#include "orvy_voice/engine/piper_voice.h"

namespace voice {

void normalise_chunk(std::vector<float>& samples, double volume) {
    double peak = 0;
    for (float s : samples)
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    // An empty or near-silent run stops here, which keeps the division below away from zero.
    if (peak < 1e-8) {
        std::fill(samples.begin(), samples.end(), 0.0f);
        return;
    }
    const double gain = volume / peak;
    for (float& s : samples)
        s = static_cast<float>(std::clamp(s * gain, -1.0, 1.0));
}

}  // namespace voice
