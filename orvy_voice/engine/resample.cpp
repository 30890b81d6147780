#include "orvy_voice/engine/resample.h"

#include <cstdint>

namespace voice {

namespace {

// round(a / b) with ties to even, for a >= 0 and b > 0, without floating point.
int64_t divide_rounding_half_even(int64_t a, int64_t b) {
    const int64_t q = a / b, r = a % b;
    if (2 * r > b || (2 * r == b && q % 2 != 0)) return q + 1;
    return q;
}

}  // namespace

morse::Samples resample_linear(const morse::Samples& input, int from_rate, int to_rate) {
    const auto length = static_cast<int64_t>(input.size());
    const int64_t n = divide_rounding_half_even(length * to_rate, from_rate);
    morse::Samples out(static_cast<size_t>(n));
    if (n == 0) return out;
    if (n == 1 || length == 1) {
        for (auto& s : out)
            s = input[0];
        return out;
    }
    // Position k x (L - 1) / (n - 1) as a whole index and a remainder, so the
    // positions are exact and the last one is L - 1 itself.
    const int64_t span = length - 1, steps = n - 1;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t num = k * span;
        const int64_t i = num / steps;
        const int64_t rem = num % steps;
        const double a = input[static_cast<size_t>(i)];
        out[static_cast<size_t>(k)] =
            rem == 0 ? a
                     : a + (input[static_cast<size_t>(i + 1)] - a) *
                               (static_cast<double>(rem) / static_cast<double>(steps));
    }
    return out;
}

}  // namespace voice
