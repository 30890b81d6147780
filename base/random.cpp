#include "base/random.h"

namespace base {

Rng make_rng(std::optional<uint64_t> seed) {
    if (seed) return Rng(*seed);
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    return Rng(seq);
}

Rng& default_rng() {
    static Rng rng = make_rng();
    return rng;
}

uint64_t below(Rng& rng, uint64_t n) {
    // Rejection sampling: draws past the largest multiple of n are redrawn.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t x;
    do
        x = rng();
    while (x >= limit);
    return x % n;
}

long long between(Rng& rng, long long lo, long long hi) {
    return lo + static_cast<long long>(below(rng, static_cast<uint64_t>(hi - lo) + 1));
}

double uniform(Rng& rng) {
    return static_cast<double>(rng() >> 11) * 0x1p-53;
}

uint64_t derive_seed(uint64_t seed, uint64_t stream) {
    // Two rounds of the splitmix64 finaliser over the seed and the stream.
    return mix64(mix64(seed + GOLDEN) + stream * GOLDEN);
}

}  // namespace base
