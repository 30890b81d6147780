// The system's one random number generator type, and the draws built on it.
// The draws are defined here rather than by <random>'s distributions so that
// a seed gives the same lesson with every standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace base {

using Rng = std::mt19937_64;

// A generator seeded from `seed`, or unpredictably when there is none.
Rng make_rng(std::optional<uint64_t> seed = std::nullopt);
// The process-wide generator for callers that pass none (not thread-safe:
// threads that draw pass their own).
Rng& default_rng();

// A whole number in [0, n), n > 0, without modulo bias.
uint64_t below(Rng& rng, uint64_t n);
// A whole number in [lo, hi], both included; lo <= hi.
long long between(Rng& rng, long long lo, long long hi);
// A number in [0, 1), from the top 53 bits of one draw.
double uniform(Rng& rng);

// The splitmix64 finaliser: a 64-bit value mixed so that every bit of the
// result depends on every bit of `z`. Of a counter stepped by GOLDEN it is a
// fast stream of random draws whose n-th draw costs nothing to find.
inline constexpr uint64_t GOLDEN = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The seed of one independent stream of draws made from `seed` (the noise,
// the fading, each interfering station): streams of one seed do not overlap,
// and adding a stream leaves the others' draws as they were.
uint64_t derive_seed(uint64_t seed, uint64_t stream);

}  // namespace base
