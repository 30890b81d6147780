// Keying a 20-minute text of random five-character groups at 20 wpm into one
// buffer: the time, the peak memory against the buffer's own size, and the
// largest difference from the tone formula.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/random.h"
#include "bench/peak_memory.h"
#include "morse_render/audio.h"

namespace {

// Adds groups until their timelines, each with a word gap after it, reach 20 minutes; the last
// group may run slightly past. The seed is fixed at 1.
std::string twenty_minutes_of_groups() {
    const morse::Timing t(20);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    base::Rng rng = base::make_rng(1);
    std::string text;
    double seconds = 0;
    while (seconds < 20 * 60) {
        std::string group;
        for (int i = 0; i < 5; ++i)
            group += alphabet[base::below(rng, alphabet.size())];
        for (const auto& seg : morse::build_timeline(morse::parse_text(group), t))
            seconds += seg.seconds;
        seconds += t.word_gap;
        text += (text.empty() ? "" : " ") + group;
    }
    return text;
}

// Largest difference of the rendered samples from the formula, on the first tones.
double formula_error(const morse::Samples& s, const std::string& text, const morse::Timing& t) {
    // 200 characters end inside the 34th group, which is harmless because only this prefix's
    // segments are compared.
    const auto segments = morse::build_timeline(morse::parse_text(text.substr(0, 200)), t);
    // Comparison starts half a second into the buffer; a different lead-in would misalign the
    // samples and show as a large error.
    size_t at = morse::sample_count(0.5, 22050);
    double phase = 0, worst = 0;
    for (const auto& seg : segments) {
        const long long n = morse::sample_count(seg.seconds, 22050);
        if (seg.tone) {
            const double w = 2 * std::numbers::pi * 600;
            // A 5 ms ramp, at most half the tone so that rise and fall do not overlap, and at
            // least 1 because it is a divisor below.
            long long rise = std::max(std::min(morse::sample_count(0.005, 22050), n / 2), 1LL);
            for (long long k = 0; k < n; ++k) {
                double env = 1;
                if (k < rise) env = 0.5 * (1 - std::cos(std::numbers::pi * k / rise));
                if (k >= n - rise)
                    env = 0.5 * (1 - std::cos(std::numbers::pi * (n - 1 - k) / rise));
                worst = std::max(
                    worst, std::abs(s[at + k] - 0.7 * env * std::sin(w * k / 22050.0 + phase)));
            }
            // The phase carries over from tone to tone and silences leave it alone. A tone of 1323
            // samples is 36 whole cycles at 600 Hz, so it adds nothing.
            phase = std::fmod(w * (static_cast<double>(n) / 22050) + phase, 2 * std::numbers::pi);
        }
        // Silent segments move the position too, or later tones would be compared at the wrong
        // place.
        at += std::max(0LL, n);
    }
    return worst;
}

void BM_RenderTwentyMinutes(benchmark::State& state) {
    const std::string text = twenty_minutes_of_groups();
    const morse::Timing t(20);
    size_t samples = 0;
    double error = 0;
    for (auto _ : state) {
        auto s = morse::render(text, t);
        samples = s.size();
        error = formula_error(s, text, t);
        benchmark::DoNotOptimize(s.data());
    }
    // Twenty minutes at 22050 samples a second is 26,460,000 doubles, about 212 MB. The process's
    // peak is divided by this below, so a second full copy resident at the same time would push
    // the ratio past 2.
    const double buffer_mb = samples * sizeof(double) / 1e6;
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["seconds_of_audio"] = samples / 22050.0;
    state.counters["buffer_MB"] = buffer_mb;
    state.counters["peak_over_buffer"] = bench_support::peak_rss_bytes() / 1e6 / buffer_mb;
    state.counters["max_formula_error"] = error;
}
BENCHMARK(BM_RenderTwentyMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
