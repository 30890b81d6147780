// The sound made for phones and cars, in figures:
//
// BM_LessonLoudness/N: twenty lessons of a practice minute (10 to 35 wpm,
// tones 400 to 900 Hz, the Recognition and Familiarity layouts, with and
// without the test voice) and, from N = 20, four of ten minutes, whose Morse
// is measured on stretches of it, rendered to MP3 at -16 LUFS, decoded with LAME's decoder and
// measured with libebur128 as a mono file played on both channels (dual mono), apart from the
// pipeline's own measuring:
//   lufs          integrated loudness of the decoded MP3 (target -16 +- 0.5)
//   true_peak     its true peak in dBTP (target at most -1)
//   rg_error      the REPLAYGAIN_TRACK_GAIN tag minus (-18 - lufs) (target +- 0.1)
//   voice_minus_morse  median loudness of the voice pieces minus the Morse
//                 pieces', each piece measured alone (target +- 1.5 LU)
// BM_LoudnessSpread: the highest lufs minus the lowest (target at most 1).
//
// BM_BandLoudnessStretches: the loudness pass through a band, in stretches
// and whole (below).
//
// BM_Render/mins/voice/sound: whole `orvy_voice --mp3` runs, a process each,
// as a user starts them, with --loudness -16 (sound 1), with the window's
// --loudness -16 --keep-alive -60 (sound 2) or with neither (sound 0):
//   wall_s, peak_MB, audio_min
//   cpu_s         the run's user and system time, steadier than wall_s on a
//                 busy machine
//   over_off      wall_s over the same run without either (target with
//                 --loudness <= 1.15); cpu_over_off the same of cpu_s
// 7 practice minutes of 5-letter groups make about 20 minutes of audio, 27
// about 72: the 72-minute lesson with the test voice shows the peak memory
// with a voice (target at most 64 MB).
#include <benchmark/benchmark.h>
#include <ebur128.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/run_program.h"
#include "orvy_voice/loudness.h"
#include "orvy_voice/render_lesson.h"
#include "tests/orvy_voice/reference_mp3.h"
#include "tests/support/lesson_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kVoice = fs::path(ORVY_FIXTURES) / "voice/test_voice.onnx";
const fs::path kTool = ORVY_PROGRAM_orvy_voice;

fs::path scratch() {
    const fs::path dir = fs::temp_directory_path() / ("orvy_loudness_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// Integrated loudness and true peak (dBTP) of mono audio played on both
// channels, measured with libebur128 directly.
std::pair<double, double> dual_mono(const std::vector<double>& pcm) {
    ebur128_state* st = ebur128_init(1, 22050, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
    ebur128_add_frames_double(st, pcm.data(), pcm.size());
    double lufs = 0, peak = 0;
    ebur128_loudness_global(st, &lufs);
    ebur128_true_peak(st, 0, &peak);
    ebur128_destroy(&st);
    return {lufs, 20 * std::log10(peak)};
}

std::vector<double> wav_samples(const fs::path& path) {
    std::vector<double> out;
    for (const int16_t s : bench_support::wav_pcm16(path))
        out.push_back(s / 32768.0);
    return out;
}

double median_piece_loudness(const std::vector<double>& pcm, const voice::LessonTimeline& t,
                             voice::PieceKind kind) {
    std::vector<double> values;
    for (const auto& piece : t.pieces) {
        if (piece.kind != kind) continue;
        voice::LoudnessMeter meter;
        meter.add(std::span(pcm).subspan(piece.start, piece.length));
        values.push_back(meter.window(static_cast<double>(piece.length) / 22050));
    }
    std::sort(values.begin(), values.end());
    return values.empty() ? NAN : values[values.size() / 2];
}

std::map<int, double> g_lufs;

void BM_LessonLoudness(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    voice::LessonJob job(voice::WINDOW_DEFAULTS);
    job.cls = base::Json("BC1");
    job.group = base::Json("REA");
    job.lesson = base::Json(i % 5 == 4 ? "REA Words" : "REA Familiarity");
    job.preset = i % 2 ? "Familiarity" : "Recognition";
    job.wpm = 10 + (i * 5) % 30;
    job.fwpm = std::min(*job.wpm, 10.0 + (i * 3) % 20);
    job.freq = 400 + (i * 100) % 600;
    job.mins = i < 20 ? 1 : 10;
    job.seed = static_cast<uint64_t>(i);
    job.loudness = -16;
    if (i % 4 < 2) job.voice = kVoice;
    const fs::path dir = scratch();
    job.mp3 = dir / "l.mp3";
    job.wav = dir / "l.wav";
    voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    for (auto _ : state) {
        voice::JobFiles files(job);
        renderer.render_lesson(job, files);
    }
    const auto [lufs, peak] = dual_mono(reference_mp3::decoded(job.mp3));
    TagLib::MPEG::File file(job.mp3.c_str());
    auto* gain =
        TagLib::ID3v2::UserTextIdentificationFrame::find(file.ID3v2Tag(), "REPLAYGAIN_TRACK_GAIN");
    const double tagged = std::stod(gain->fieldList().back().to8Bit());
    state.counters["lufs"] = lufs;
    state.counters["true_peak"] = peak;
    state.counters["rg_error"] = tagged - (-18 - lufs);
    state.counters["wpm"] = *job.wpm;
    state.counters["tone_Hz"] = job.freq;
    if (!job.voice.empty()) {
        const auto pcm = wav_samples(job.wav);
        const auto timeline = renderer.timeline(job);
        state.counters["voice_minus_morse"] =
            median_piece_loudness(pcm, timeline, voice::PieceKind::voice) -
            median_piece_loudness(pcm, timeline, voice::PieceKind::morse);
    }
    state.SetLabel(job.preset + (job.voice.empty() ? "" : " voice"));
    g_lufs[i] = lufs;
    fs::remove_all(dir);
}
BENCHMARK(BM_LessonLoudness)->DenseRange(0, 23)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LoudnessSpread(benchmark::State& state) {
    for (auto _ : state) {
    }
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto& [i, lufs] : g_lufs) {
        lo = std::min(lo, lufs);
        hi = std::max(hi, lufs);
    }
    state.counters["lessons"] = static_cast<double>(g_lufs.size());
    state.counters["lowest"] = lo;
    state.counters["highest"] = hi;
    state.counters["spread_LU"] = hi - lo;
}
BENCHMARK(BM_LoudnessSpread)->Iterations(1);

// BM_BandLoudnessStretches/mins/band: the loudness pass of a Familiarity
// lesson of `mins` practice minutes heard through a band (1: noise, fading
// and two stations; 2: Contest at -5 dB S/N) as a render hears it, in
// stretches, and whole:
//   stretches_minus_whole  the two measures' difference in LU (target +- 0.2)
//   peak_db                the stretches' peak over the whole's, dB (at least 0)
//   stretches_s, whole_s   what each took
void BM_BandLoudnessStretches(benchmark::State& state) {
    voice::LessonJob job(voice::TOOL_DEFAULTS);
    job.cls = base::Json("BC1");
    job.group = base::Json("REA");
    job.lesson = base::Json("REA Familiarity");
    job.mins = static_cast<double>(state.range(0));
    job.seed = 7;
    if (state.range(1) == 1) {
        job.conditions.snr = 6;
        job.conditions.qsb_depth = 10;
        job.conditions.qsb_period = 6;
        job.conditions.qrm = {{-220, -6, 22}, {480, -12, 14}};
    } else {
        job.conditions = morse::condition_preset("Contest");
        job.conditions.snr = -5;
    }
    const voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
    voice::LayoutLoudness stretches, whole;
    double stretches_s = 0, whole_s = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        stretches = renderer.loudness(job, voice::Hearing::sampled);
        stretches_s +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        whole = renderer.loudness(job, voice::Hearing::whole);
        whole_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["audio_min"] = whole.morse_samples / morse::SAMPLE_RATE / 60;
    state.counters["stretches_minus_whole"] = stretches.lufs - whole.lufs;
    state.counters["peak_db"] = 20 * std::log10(stretches.peak / whole.peak);
    state.counters["stretches_s"] = stretches_s / n;
    state.counters["whole_s"] = whole_s / n;
    state.SetLabel(morse::describe(job.conditions));
}
BENCHMARK(BM_BandLoudnessStretches)
    ->ArgNames({"mins", "band"})
    ->Args({20, 1})
    ->Args({20, 2})
    ->Args({60, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The sound a BM_Render run asks for.
enum Sound { kOff, kLoudness, kWindow };

// A lesson of `mins` practice minutes of 5-letter groups, Recognition.
std::vector<std::string> lesson_args(int mins, bool voice, int sound, const fs::path& mp3) {
    std::vector<std::string> args = {kTool.string(),
                                     "--wordlists",
                                     testing_support::fixture_wordlists_json().string(),
                                     "-C",
                                     "BC1",
                                     "-g",
                                     "REA",
                                     "-l",
                                     "REA Familiarity",
                                     "--preset",
                                     "Recognition",
                                     "--min-size",
                                     "5",
                                     "--max-size",
                                     "5",
                                     "--mins",
                                     std::to_string(mins),
                                     "--seed",
                                     "7",
                                     "--mp3",
                                     mp3.string()};
    if (voice) args.insert(args.end(), {"--voice", kVoice.string()});
    if (sound != kOff) args.insert(args.end(), {"--loudness", "-16"});
    if (sound == kWindow) args.insert(args.end(), {"--keep-alive", "-60"});
    return args;
}

void BM_Render(benchmark::State& state) {
    const int mins = static_cast<int>(state.range(0));
    const bool voice = state.range(1) != 0;
    const auto sound = static_cast<int>(state.range(2));
    const fs::path dir = scratch();
    const fs::path mp3 = dir / "l.mp3";
    double wall = 0, cpu = 0, peak = 0, off_wall = 0, off_cpu = 0;
    for (auto _ : state) {
        const bench_support::Run r = bench_support::run(lesson_args(mins, voice, sound, mp3));
        if (!r.ok) {
            state.SkipWithError("orvy_voice failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        wall += r.seconds;
        cpu += r.cpu_seconds;
        peak = std::max(peak, r.peak_mb);
        if (sound != kOff) {
            const bench_support::Run off = bench_support::run(lesson_args(mins, voice, kOff, mp3));
            off_wall += off.seconds;
            off_cpu += off.cpu_seconds;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / n;
    state.counters["cpu_s"] = cpu / n;
    state.counters["peak_MB"] = peak;
    if (sound != kOff) {
        state.counters["over_off"] = wall / off_wall;
        state.counters["cpu_over_off"] = cpu / off_cpu;
    }
    // 64 kbps, constant: 8000 bytes a second.
    state.counters["audio_min"] = static_cast<double>(fs::file_size(mp3)) / 8000 / 60;
    fs::remove_all(dir);
}
BENCHMARK(BM_Render)
    ->ArgNames({"mins", "voice", "sound"})
    ->Args({7, 0, kLoudness})
    ->Args({7, 1, kLoudness})
    ->Args({7, 0, kWindow})
    ->Args({7, 1, kWindow})
    ->Args({27, 1, kWindow})
    ->Args({27, 1, kOff})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
