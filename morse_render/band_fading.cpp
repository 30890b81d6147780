// The wanted signal's fading: its level falls and recovers over half-cosines
// in dB, so that the gain and its slope run on without a step (no click).
#include <algorithm>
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
    advance(kNode);
    return std::pow(10.0, db / 20);
}

void BandConditions::Fading::advance(double samples) {
    at_ += samples;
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
}

void BandConditions::Fading::fill(double* out, size_t n) {
    while (n > 0) {
        // Straight from one node to the next.
        const size_t m = std::min(n, static_cast<size_t>(kNode - in_node_));
        const double slope = (to_ - from_) / kNode;
        for (size_t i = 0; i < m; ++i)
            out[i] = from_ + slope * static_cast<double>(in_node_ + static_cast<int>(i));
        out += m;
        n -= m;
        in_node_ += static_cast<int>(m);
        if (in_node_ == kNode) {
            in_node_ = 0;
            from_ = to_;
            to_ = step();
        }
    }
}

void BandConditions::Fading::skip(uint64_t n) {
    const uint64_t nodes = (static_cast<uint64_t>(in_node_) + n) / kNode;
    in_node_ = static_cast<int>((static_cast<uint64_t>(in_node_) + n) % kNode);
    if (nodes == 0) return;
    // The stream stands a node past to_: from_ is to be the gain `nodes` on
    // from where it is now, to_ the one after.
    if (nodes == 1) {
        from_ = to_;
    } else {
        advance(static_cast<double>(nodes - 2) * kNode);
        from_ = step();
    }
    to_ = step();
}

}  // namespace morse
