// The peak memory of a run at the caps on what one lesson may hold, and just
// past them: the largest lesson file cut into one-letter cards, a generator
// lesson with the most letters over the longest lesson, and the longest text
// one card may make the voice say (the voice's time grows in proportion to
// the text). Each case runs in a child process whose peak resident memory is
// the figure ("peak_MB"); "baseline_MB" is that of a child that does nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "base/files.h"
#include "base/json_file.h"
#include "morse_render/limits.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/practice.h"
#include "orvy_voice/engine/voice_model.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    double peak_mb = 0;
    bool refused = false;
};

// Runs `work` in a child process; its peak resident memory, and whether it
// threw (a cap refusing the input).
ChildRun in_child(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 3;
        }
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {static_cast<double>(usage.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 3};
}

// A lesson folder in the club's layout with one lesson file.
class OneLesson {
  public:
    OneLesson(const std::string& file_name, const std::string& bytes) {
        root_ = fs::temp_directory_path() / ("ditmark-caps-bench-" + std::to_string(getpid()));
        fs::create_directories(root_ / "src/wordfilesconfigs");
        fs::create_directories(root_ / "src/wordfiles");
        base::write_file_atomic(
            root_ / "src/wordfilesconfigs/wordlists.json",
            R"({"fileOptions": [{"display": "L", "fileName": ")" + file_name + R"("}]})");
        base::write_file_atomic(root_ / "src/wordfiles" / file_name, bytes);
    }
    ~OneLesson() { fs::remove_all(root_); }
    size_t cards(double wpm) const {
        const lessons::LessonIndex index(root_ / "src/wordfilesconfigs/wordlists.json");
        lessons::Settings settings;
        settings.wpm = settings.fwpm = wpm;
        return index.cards(index.entries.front(), settings).size();
    }

  private:
    fs::path root_;
};

void report(benchmark::State& state, const ChildRun& run, double baseline) {
    state.counters["peak_MB"] = run.peak_mb;
    state.counters["baseline_MB"] = baseline;
    state.counters["refused"] = run.refused ? 1 : 0;
}

double baseline_mb() {
    static const double mb = in_child([] {}).peak_mb;
    return mb;
}

// A lesson text of `bytes` bytes of one-letter cards ("E E E ..."): the most
// cards a file can hold. At the cap it loads; past it, it is refused unread.
void BM_LessonText(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::string text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes)
        text += "E ";
    const OneLesson lesson("L.txt", text);
    for (auto _ : state)
        report(state, in_child([&] { benchmark::DoNotOptimize(lesson.cards(20)); }), baseline_mb());
}
BENCHMARK(BM_LessonText)
    ->Arg(base::MAX_TEXT_FILE_BYTES)
    ->Arg(10 * base::MAX_TEXT_FILE_BYTES)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A generator lesson with `letters` letters, the longest practice time at
// the fastest speed with one-letter groups: the most cards a lesson makes.
void BM_GeneratorLesson(benchmark::State& state) {
    const size_t letters = static_cast<size_t>(state.range(0));
    std::string set;
    while (set.size() < letters)
        set += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    set.resize(letters);
    const base::Json file = {{"letters", set},
                             {"minWordSize", 1},
                             {"maxWordSize", 1},
                             {"practiceSeconds", morse::limits::MAX_LESSON_SECONDS}};
    const OneLesson lesson("L.json", file.dump());
    for (auto _ : state)
        report(state,
               in_child([&] { benchmark::DoNotOptimize(lesson.cards(morse::limits::SPEED.hi)); }),
               baseline_mb());
}
BENCHMARK(BM_GeneratorLesson)
    ->Arg(morse::limits::MAX_LETTERS)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The voice saying one card's text of `characters` characters ("Echo Echo
// ..."), as the test voice does: time and memory in proportion to the text.
void BM_SpokenText(benchmark::State& state) {
    const size_t characters = static_cast<size_t>(state.range(0));
    std::string text;
    while (text.size() + 5 <= characters)
        text += "Echo ";
    const fs::path model = fs::path(ORVY_FIXTURES) / "voice" / "test_voice.onnx";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        report(state, in_child([&] {
                   const auto voice = voice::load_piper_voice(model);
                   benchmark::DoNotOptimize(voice->synthesize(text, {}));
               }),
               baseline_mb());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_char"] = seconds * 1e6 / static_cast<double>(characters);
}
BENCHMARK(BM_SpokenText)
    ->Arg(morse::limits::MAX_SPOKEN_CHARACTERS / 4)
    ->Arg(morse::limits::MAX_SPOKEN_CHARACTERS / 2)
    ->Arg(morse::limits::MAX_SPOKEN_CHARACTERS)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
