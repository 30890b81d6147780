// A 5-minute Morse-only lesson at the default settings: the time of assemble,
// of write_mp3 and of LAME's encoding alone, and a whole `orvy_voice --mp3`
// run with its peak memory against the lesson's sample buffer.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "orvy_lessons/lesson_index.h"
#include "orvy_voice/assemble.h"
#include "orvy_voice/mp3.h"

namespace {

namespace fs = std::filesystem;

const fs::path kWordlists = fs::path(ORVY_FIXTURES) / "lessons/src/wordfilesconfigs/wordlists.json";

std::vector<lessons::Word> five_minute_lesson() {
    const lessons::LessonIndex index(kWordlists);
    lessons::Settings settings;
    settings.if_override_time = true;
    settings.override_mins = 5;
    base::Rng rng = base::make_rng(7);
    return index.cards(index.find("STUDENT", "BC1", "REA", "REA Familiarity"), settings, false,
                       rng);
}

const std::vector<lessons::Word>& lesson() {
    static const auto cards = five_minute_lesson();
    return cards;
}

void BM_Assemble(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        auto [audio, stats] = voice::assemble(lesson(), {}, {}, nullptr);
        samples = audio.size();
        benchmark::DoNotOptimize(audio.data());
    }
    state.counters["seconds_of_audio"] = samples / 22050.0;
}
BENCHMARK(BM_Assemble)->Unit(benchmark::kMillisecond);

void BM_WriteMp3(benchmark::State& state) {
    const auto audio = voice::assemble(lesson(), {}, {}, nullptr).first;
    const fs::path out = fs::temp_directory_path() / "orvy_voice_bench.mp3";
    for (auto _ : state)
        voice::write_mp3(out, audio, 22050, 64, {{"title", std::string("x")}});
    fs::remove(out);
}
BENCHMARK(BM_WriteMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

// LAME alone on the same buffer, as write_mp3 drives it.
void BM_LameEncodeOnly(benchmark::State& state) {
    const auto pcm = morse::to_pcm16(voice::assemble(lesson(), {}, {}, nullptr).first);
    std::vector<unsigned char> mp3(pcm.size() + pcm.size() / 4 + 7200);
    for (auto _ : state) {
        lame_global_flags* lame = lame_init();
        lame_set_in_samplerate(lame, 22050);
        lame_set_num_channels(lame, 1);
        lame_set_mode(lame, MONO);
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, 64);
        lame_set_quality(lame, 2);
        lame_set_bWriteVbrTag(lame, 0);
        lame_init_params(lame);
        int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                                   mp3.data(), static_cast<int>(mp3.size()));
        n += lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
        benchmark::DoNotOptimize(n);
        lame_close(lame);
    }
}
BENCHMARK(BM_LameEncodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole tool, as a user runs it; peak memory from the child's own usage.
void BM_OrvyVoiceMp3Run(benchmark::State& state) {
    const size_t buffer_bytes = voice::assemble(lesson(), {}, {}, nullptr).first.size() * 8;
    const fs::path out = fs::temp_directory_path() / "orvy_voice_bench_run.mp3";
    const std::string tool = std::string(ORVY_PROGRAM_orvy_voice);
    const std::string wordlists = kWordlists.string();
    long peak_kb = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            freopen("/dev/null", "w", stdout);
            execl(tool.c_str(), tool.c_str(), "--wordlists", wordlists.c_str(), "-C", "BC1", "-g",
                  "REA", "-l", "REA Familiarity", "--mins", "5", "--wpm", "12", "--fwpm", "12",
                  "--pre-space", "2", "--cw-gain", "0.7", "--seed", "7", "--mp3", out.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("orvy_voice failed");
        peak_kb = std::max(peak_kb, usage.ru_maxrss);
    }
    fs::remove(out);
    state.counters["peak_MB"] = peak_kb / 1024.0;
    state.counters["buffer_MB"] = buffer_bytes / 1e6;
    state.counters["peak_over_buffer"] = peak_kb * 1024.0 / static_cast<double>(buffer_bytes);
}
BENCHMARK(BM_OrvyVoiceMp3Run)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
