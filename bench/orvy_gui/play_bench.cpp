// Play: the time from pressing Play to the first sample reaching the sound
// output (a recording in its place, pulling as often as the event loop
// lets it), for a 5-minute voice lesson with the test voice whose first
// card's speech is not cached yet (each Play on a player of its own, so the
// voice is loaded and every answer said anew). Target: under 150 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIODevice>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/orvy_gui/offscreen_main.h"
#include "orvy_gui/audio/player.h"
#include "tests/support/lesson_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Pulls whenever the event loop is free and notes when the first sample came.
class FirstSample : public gui::AudioOutput {
  public:
    explicit FirstSample(std::optional<Clock::time_point>& first) : first_(first) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            char bytes[4096];
            if (source_->read(bytes, sizeof bytes) > 0 && !first_) first_ = Clock::now();
        });
    }
    void start(QIODevice* source) override {
        source_ = source;
        timer_.start(0);
    }
    void stop() override { timer_.stop(); }
    uint64_t played() const override { return 0; }
    bool idle() const override { return false; }

  private:
    std::optional<Clock::time_point>& first_;
    QIODevice* source_ = nullptr;
    QTimer timer_;
};

const char* const kPresets[] = {"Familiarity", "Recognition"};
std::map<std::string, double> first_ms;

// The argument picks the preset: 0 says each answer first, 1 keys first.
void BM_PlayToFirstSample(benchmark::State& state) {
    voice::LessonJob job(voice::WINDOW_DEFAULTS);
    job.cls = base::Json("BC1");
    job.group = base::Json("REA");
    job.lesson = base::Json("REA Familiarity");
    job.preset = kPresets[state.range(0)];
    job.mins = 5;
    job.voice = fs::path(ORVY_FIXTURES) / "voice" / "test_voice.onnx";
    double total_ms = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        job.seed = seed++;
        std::optional<Clock::time_point> first;
        gui::Player player(testing_support::fixture_lesson_data(),
                           [&] { return std::make_unique<FirstSample>(first); });
        const Clock::time_point pressed = Clock::now();
        player.play(job);
        if (!QTest::qWaitFor([&] { return first.has_value(); }, 60000))
            throw std::runtime_error("no sample came");
        const double ms = std::chrono::duration<double, std::milli>(*first - pressed).count();
        state.SetIterationTime(ms / 1000);
        total_ms += ms;
        player.stop();
    }
    const double mean = total_ms / static_cast<double>(state.iterations());
    first_ms[job.preset] = mean;
    state.counters["first_sample_ms"] = mean;
}
BENCHMARK(BM_PlayToFirstSample)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const int status = run_offscreen_benchmarks(argc, argv)) return status;
    for (const auto& [preset, ms] : first_ms)
        std::printf(
            "Play to the first sample, %s, 5-minute voice lesson: %.0f ms (target under "
            "150 ms)\n",
            preset.c_str(), ms);
    return 0;
}
