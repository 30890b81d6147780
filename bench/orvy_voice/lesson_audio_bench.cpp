// Whole `orvy_voice --mp3` runs of Morse-only lessons of 5, 20 and 60 minutes
// and of a 20-minute lesson with the test voice, each against LAME alone on
// the very same audio:
//   wall_s        the run, as a user starts it (a process of its own)
//   peak_MB       the run's peak resident memory
//   lame_s        LAME's own share: the run's PCM fed to LAME in blocks of a
//                 second, as the streaming encoder feeds it, in this process
//   run_over_lame wall_s / lame_s (target: at most 1.05)
//   cli_s         `lame -q 2 -b 64 -m m` on the same audio as a WAV file
//   run_over_cli  wall_s / cli_s (target for Morse only: at most 1)
// The figures without a counter could not be taken (no `lame` program).
//
// And the cost of band conditions: the 20-minute Morse-only lesson as an MP3
// clean and with noise, fading and two interfering stations, runs taken in
// turn, with and without the loudness pass (which hears the band too):
//   clean_s, band_s   the runs' mean wall time
//   band_over_clean   band_s / clean_s (target: at most 1.2)
//   clean_cpu_s, band_cpu_s, cpu_band_over_clean  the same of the runs'
//                     processor time, steadier on a busy machine
//   peak_MB           the band run's peak resident memory (target: at most 64)
// Most of what the band costs is LAME's: it encodes the clean lesson's pauses
// of digital silence several times faster than the band's noise in them.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/run_program.h"
#include "tests/orvy_voice/reference_mp3.h"

namespace {

namespace fs = std::filesystem;
using bench_support::Run;
using bench_support::run;

const fs::path kWordlists = fs::path(ORVY_FIXTURES) / "lessons/src/wordfilesconfigs/wordlists.json";
const fs::path kVoice = fs::path(ORVY_FIXTURES) / "voice/test_voice.onnx";
const fs::path kTool = ORVY_PROGRAM_orvy_voice;

std::vector<std::string> lesson_args(int mins, bool voice) {
    std::vector<std::string> args = {
        kTool.string(),    "--wordlists", kWordlists.string(),  "-C",     "BC1", "-g", "REA", "-l",
        "REA Familiarity", "--mins",      std::to_string(mins), "--seed", "7"};
    if (voice) args.insert(args.end(), {"--voice", kVoice.string()});
    return args;
}

// LAME with the encoder's settings, fed a second at a time; the seconds it took.
double lame_alone(const std::vector<int16_t>& pcm) {
    const auto start = std::chrono::steady_clock::now();
    const reference_mp3::Lame lame = reference_mp3::encoder(64);
    constexpr size_t kBlock = 22050;
    std::vector<unsigned char> mp3(kBlock + kBlock / 4 + 7200);
    size_t bytes = 0;
    for (size_t at = 0; at < pcm.size(); at += kBlock) {
        const int n = static_cast<int>(std::min(kBlock, pcm.size() - at));
        bytes +=
            static_cast<size_t>(lame_encode_buffer(lame.get(), pcm.data() + at, pcm.data() + at, n,
                                                   mp3.data(), static_cast<int>(mp3.size())));
    }
    bytes += static_cast<size_t>(
        lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size())));
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool lame_program_found() {
    return run({"lame", "--version"}).ok;
}

void BM_OrvyVoiceMp3(benchmark::State& state) {
    const int mins = static_cast<int>(state.range(0));
    const bool voice = state.range(1) != 0;
    const fs::path dir =
        fs::temp_directory_path() / ("orvy_voice_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path mp3 = dir / "lesson.mp3", wav = dir / "lesson.wav", cli = dir / "cli.mp3";

    // The same lesson (same seed) as a WAV: the audio LAME alone and the lame program get.
    auto wav_args = lesson_args(mins, voice);
    wav_args.insert(wav_args.end(), {"--wav", wav.string()});
    if (!run(wav_args).ok) {
        state.SkipWithError("orvy_voice --wav failed");
        return;
    }

    // The runs come before this process holds the lesson's PCM: a child
    // starts as a copy of its parent, and its peak memory counts that copy.
    auto mp3_args = lesson_args(mins, voice);
    mp3_args.insert(mp3_args.end(), {"--mp3", mp3.string()});
    double wall = 0, peak = 0, lame = 0, lame_cli = 0;
    for (auto _ : state) {
        const Run r = run(mp3_args);
        if (!r.ok) {
            state.SkipWithError("orvy_voice --mp3 failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        wall += r.seconds;
        peak = std::max(peak, r.peak_mb);
    }
    const bool cli_found = lame_program_found();
    for (int64_t i = 0; i < state.iterations() && cli_found; ++i)
        lame_cli +=
            run({"lame", "--quiet", "-q", "2", "-b", "64", "-m", "m", wav.string(), cli.string()})
                .seconds;
    const std::vector<int16_t> pcm = bench_support::wav_pcm16(wav);
    for (int64_t i = 0; i < state.iterations(); ++i)
        lame += lame_alone(pcm);
    fs::remove_all(dir);
    const double n = static_cast<double>(state.iterations());
    state.counters["audio_min"] = static_cast<double>(pcm.size()) / 22050 / 60;
    state.counters["wall_s"] = wall / n;
    state.counters["peak_MB"] = peak;
    state.counters["lame_s"] = lame / n;
    state.counters["run_over_lame"] = wall / lame;
    if (cli_found) {
        state.counters["cli_s"] = lame_cli / n;
        state.counters["run_over_cli"] = wall / lame_cli;
    } else {
        state.SetLabel("no lame program: the comparison with it is skipped");
    }
}
BENCHMARK(BM_OrvyVoiceMp3)
    ->ArgNames({"mins", "voice"})
    ->Args({5, 0})
    ->Args({20, 0})
    ->Args({60, 0})
    ->Args({20, 1})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The band of the cost target: noise, fading and two stations.
const std::vector<std::string> kBand = {
    "--snr", "6", "--qsb-depth", "10", "--qsb-period", "6", "--qrm=-220:-6:22,480:-12:14"};

void BM_BandConditionsCost(benchmark::State& state) {
    const bool loudness = state.range(0) != 0;
    const fs::path dir =
        fs::temp_directory_path() / ("orvy_band_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto clean = lesson_args(20, false);
    clean.insert(clean.end(), {"--mp3", (dir / "lesson.mp3").string()});
    if (loudness) clean.insert(clean.end(), {"--loudness", "-16"});
    auto band = clean;
    band.insert(band.end(), kBand.begin(), kBand.end());
    double clean_s = 0, band_s = 0, clean_cpu = 0, band_cpu = 0, peak = 0;
    for (auto _ : state) {
        const Run c = run(clean), b = run(band);
        if (!c.ok || !b.ok) {
            state.SkipWithError("orvy_voice --mp3 failed");
            break;
        }
        state.SetIterationTime(b.seconds);
        clean_s += c.seconds;
        band_s += b.seconds;
        clean_cpu += c.cpu_seconds;
        band_cpu += b.cpu_seconds;
        peak = std::max(peak, b.peak_mb);
    }
    fs::remove_all(dir);
    const double n = static_cast<double>(state.iterations());
    state.counters["clean_s"] = clean_s / n;
    state.counters["band_s"] = band_s / n;
    state.counters["band_over_clean"] = band_s / clean_s;
    state.counters["clean_cpu_s"] = clean_cpu / n;
    state.counters["band_cpu_s"] = band_cpu / n;
    state.counters["cpu_band_over_clean"] = band_cpu / clean_cpu;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_BandConditionsCost)
    ->ArgNames({"loudness"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
