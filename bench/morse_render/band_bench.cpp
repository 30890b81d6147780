// Hearing a 20-minute keying through the band a second at a time, as a
// lesson's render does: the cost per minute of audio of the keying alone
// (clean) and of the keying with the band's noise, fading and stations, in
// wall time and in processor time, and the peak memory, which must not grow
// with the lesson.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "morse_render/band.h"

namespace {

constexpr double kMinutes = 20;

morse::Conditions conditions(int which) {
    morse::Conditions c;
    switch (which) {
        case 1:  // the lesson the cost is set for: noise, fading and two stations
            c.snr = 6;
            c.qsb_depth = 10;
            c.qsb_period = 6;
            c.qrm = {{-220, -6, 22}, {480, -12, 14}};
            return c;
        case 2:
            return morse::condition_preset("Contest");
        default:
            return c;
    }
}

void BM_BandTwentyMinutes(benchmark::State& state) {
    const morse::Conditions c = conditions(static_cast<int>(state.range(0)));
    std::string text;
    for (int word = 0; word < kMinutes * 20; ++word)  // PARIS at 20 wpm: a minute per 20 words
        text += "PARIS ";
    const morse::Tone tone{600, 5, 0.9};
    const morse::KeyedText keyed(text, morse::Timing(20), tone);
    std::vector<double> block(morse::SAMPLE_RATE);
    // The processor's own time too: the machine may be busy with more than this.
    const auto cpu_now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    double seconds = 0, cpu_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_now();
        morse::BandConditions band(c, tone, 30);
        for (size_t at = 0; at < keyed.size(); at += block.size()) {
            const size_t n = std::min(block.size(), keyed.size() - at);
            keyed.key_range(block.data(), at, n);
            band.process(std::span(block).first(n), morse::BandBlock::radio);
            benchmark::DoNotOptimize(block.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu_seconds += cpu_now() - cpu_start;
    }
    const double audio_minutes = static_cast<double>(keyed.size()) / morse::SAMPLE_RATE / 60;
    state.counters["audio_min"] = audio_minutes;
    const double per_minute = 1000 / static_cast<double>(state.iterations()) / audio_minutes;
    state.counters["ms_per_audio_min"] = seconds * per_minute;
    state.counters["cpu_ms_per_audio_min"] = cpu_seconds * per_minute;
    state.counters["peak_MB"] = static_cast<double>(bench_support::peak_rss_bytes()) / 1e6;
    state.SetLabel(morse::describe(c));
}
BENCHMARK(BM_BandTwentyMinutes)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
