// The wanted signal's fading: its level falls and recovers over half-cosines
// in dB, so that the gain and its slope run on without a step (no click).
#include <cmath>
#include <numbers>

#include "morse_render/band_parts.h"

namespace morse {

namespace {

// The gain is worked out every kNode samples, counted from the first, and
// drawn straight between: a period lasts a second or more, so the line
// cannot be told from the curve.
constexpr int kNode = 64;

}  // namespace

BandConditions::Fading::Fading(double depth_db, double period, uint64_t seed, int sample_rate)
    : rng_(base::make_rng(base::derive_seed(seed, 3))),
      depth_db_(depth_db),
      period_(period * sample_rate) {
    // Somewhere in a first fall, so that a lesson does not always start at the top.
    const double cycle = period_ * (0.75 + 0.5 * base::uniform(rng_));
    const double fall = cycle * (1.0 / 3 + base::uniform(rng_) / 3);
    half_ = fall;
    rise_ = cycle - fall;
    at_ = base::uniform(rng_) * fall;
    from_ = step();
    to_ = step();
}

double BandConditions::Fading::step() {
    const double x = std::cos(std::numbers::pi * at_ / half_);
    // Falling: 0 dB to -depth; rising: -depth back to 0 dB.
    const double db = -depth_db_ * (falling_ ? 1 - x : 1 + x) / 2;
    at_ += kNode;
    while (at_ >= half_) {
        at_ -= half_;
        if (falling_) {
            half_ = rise_;
        } else {
            const double cycle = period_ * (0.75 + 0.5 * base::uniform(rng_));
            half_ = cycle * (1.0 / 3 + base::uniform(rng_) / 3);
            rise_ = cycle - half_;
        }
        falling_ = !falling_;
    }
    return std::pow(10.0, db / 20);
}

void BandConditions::Fading::fill(double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        out[i] = from_ + (to_ - from_) * in_node_ / kNode;
        if (++in_node_ == kNode) {
            in_node_ = 0;
            from_ = to_;
            to_ = step();
        }
    }
}

}  // namespace morse
