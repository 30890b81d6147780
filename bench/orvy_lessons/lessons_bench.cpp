// Lesson content at the sizes the club's data reaches: a 20-minute practice
// lesson generated and cut into cards, and a 2,000-entry lesson index loaded
// and walked through its whole cascade. Target: each under 50 ms. And one
// practice group at growing sizes, whose time grows linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "base/files.h"
#include "base/format.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/practice.h"

namespace {

namespace fs = std::filesystem;

void BM_TwentyMinuteLessonToCards(benchmark::State& state) {
    const base::Json lesson = {{"letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<AR><BT>"},
                               {"minWordSize", 3},
                               {"maxWordSize", 5},
                               {"practiceSeconds", 1200}};
    lessons::Settings settings;
    settings.wpm = settings.fwpm = 20;
    base::Rng rng = base::make_rng(1);
    size_t cards = 0;
    for (auto _ : state) {
        const auto words = lessons::get_words(lessons::generate(lesson, settings, false, rng));
        cards = words.size();
        benchmark::DoNotOptimize(words.data());
    }
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_TwentyMinuteLessonToCards)->Unit(benchmark::kMillisecond);

// One practice group of the given size, sticky sets among the tokens: the
// time per character stays flat as the size grows (the builder is linear).
// The sizes pass the group-size limit on purpose, to show the growth.
void BM_OneGroupOfSize(benchmark::State& state) {
    const base::Json lesson = {{"letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ<AR>QRLBK"}};
    lessons::Settings settings;
    settings.if_sticky_sets = true;
    settings.sticky_sets = "QRL BK";
    settings.override_min = settings.override_max = state.range(0);
    settings.override_mins = 0;  // one group
    base::Rng rng = base::make_rng(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lessons::generate(lesson, settings, true, rng));
    state.SetComplexityN(state.range(0));
    state.counters["time_per_char"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OneGroupOfSize)
    ->RangeMultiplier(10)
    ->Range(100, 1'000'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// An index shaped like the club's: 4 types x 10 classes x 10 contents x 5 lessons.
fs::path write_index(size_t entries) {
    base::Json options = base::Json::array();
    for (size_t i = 0; i < entries; ++i)
        options.push_back({{"sort", static_cast<int>((i * 7919) % 500)},
                           {"userTarget", base::sprintf("TYPE%zu", i % 4)},
                           {"class", base::sprintf("C%zu", i / 4 % 10)},
                           {"letterGroup", base::sprintf("G%zu", i / 40 % 10)},
                           {"display", base::sprintf("Lesson %zu", i)},
                           {"fileName", base::sprintf("lesson%zu.txt", i)},
                           {"newlineChunking", i % 3 == 0}});
    const fs::path path =
        fs::temp_directory_path() / base::sprintf("orvy-bench-%u.json", std::random_device{}());
    base::write_file_atomic(path, base::Json{{"fileOptions", options}}.dump(2));
    return path;
}

void BM_IndexOf2000Entries(benchmark::State& state) {
    const fs::path path = write_index(2000);
    size_t answers = 0;
    for (auto _ : state) {
        const lessons::LessonIndex index(path);
        answers = 0;
        for (const auto& type : index.types())
            for (const auto& cls : index.classes(type))
                for (const auto& content : index.contents(type, cls)) {
                    const auto found = index.lessons(type, cls, content);
                    answers += found.size();
                    benchmark::DoNotOptimize(
                        index.find(type, cls, content, found.back()["display"]));
                }
    }
    base::remove_quietly(path);
    state.counters["lessons_listed"] = static_cast<double>(answers);
}
BENCHMARK(BM_IndexOf2000Entries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
