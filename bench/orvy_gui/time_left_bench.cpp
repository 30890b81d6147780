// The window's time left against the real one: four lessons of different
// lengths, queued in the window as a user would (the fixture's generated
// lesson, Recognition preset; 12, 4, 24 and 8 minutes Morse only, and 6, 2,
// 12 and 4 minutes with the test voice speaking the answers), rendered on
// 2 workers through the window's own render (render_jobs), their reports fed
// into the window's estimate (RenderTimeLeft) as they arrive. After the run
// each estimate made from 25 % of the overall progress on is compared with
// the time that really remained (the end minus the moment of the estimate);
// the target is at most 20 % off. The counters: the median relative error of
// all those estimates, the worst of those made with at least 5 s still to go
// (the window shows whole seconds: under 5 s a second's rounding is over
// 20 %), the worst of all, and the share of estimates within 20 % or within
// a second of the real time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "bench/orvy_gui/offscreen_main.h"
#include "orvy_gui/app.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/render.h"
#include "orvy_gui/jobs/render_time_left.h"
#include "orvy_gui/panels/activity_log.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/queue_panel.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/window.h"

namespace {

namespace fs = std::filesystem;

// The four lessons' minutes, Morse only and with the voice (which renders
// several times slower).
constexpr const char* MORSE_MINUTES[] = {"12", "4", "24", "8"};
constexpr const char* VOICE_MINUTES[] = {"6", "2", "12", "4"};
constexpr int WORKERS = 2;

bool log_has(const gui::App& app, const QString& start) {
    for (const QString& line : app.log().pane()->toPlainText().split('\n')) {
        if (line.startsWith(start)) return true;
    }
    return false;
}

// One estimate: when it was made, the overall progress then, and its seconds.
struct Estimate {
    double now, overall;
    std::optional<double> left;
};

struct Errors {
    double worst = 0, median = 0, worst_from_5s = 0, within = 0;
    size_t count = 0;
};

Errors compare(const std::vector<Estimate>& estimates, double end) {
    std::vector<double> errors;
    Errors out;
    size_t within = 0;
    for (const Estimate& e : estimates) {
        const double real = end - e.now;
        if (e.overall < 0.25 || real <= 0) continue;
        // No estimate from 25 % on counts as wholly wrong.
        const double error = e.left ? std::abs(*e.left - real) / real : 1.0;
        errors.push_back(error);
        if (error <= 0.2 || (e.left && std::abs(*e.left - real) <= 1)) ++within;
        if (real >= 5) out.worst_from_5s = std::max(out.worst_from_5s, error);
    }
    if (errors.empty()) throw std::runtime_error("no report from 25 % on");
    std::sort(errors.begin(), errors.end());
    out.worst = errors.back();
    out.median = errors[errors.size() / 2];
    out.count = errors.size();
    out.within = static_cast<double>(within) / static_cast<double>(errors.size());
    return out;
}

// Queues the four lessons in a fresh window and returns what Render all
// would render of them.
gui::RenderSnapshot queue_lessons(gui::App& app, const fs::path& outdir, bool voice) {
    gui::LessonChoice choice = app.picker().values();
    choice.preset = "Recognition";
    app.picker().set_values(choice);
    app.picker().fill_preset(true);
    choice = app.picker().values();
    choice.lesson = "REA Familiarity";
    app.picker().set_values(choice);
    for (const char* mins : voice ? VOICE_MINUTES : MORSE_MINUTES) {
        gui::LessonSettings values = app.settings().values();
        values.mins = mins;
        if (voice) values.voice = (fs::path(ORVY_FIXTURES) / "voice" / "test_voice.onnx").string();
        app.settings().set_values(values);
        app.jobs().add_job();
    }
    const auto& rows = app.jobs().queue()->rows();
    if (rows.size() != std::size(MORSE_MINUTES))
        throw std::runtime_error(app.log().pane()->toPlainText().toStdString());
    gui::RenderSnapshot snapshot{outdir.string(), "", "class", {}, app.picker().data(), WORKERS};
    for (const gui::QueuedJob& row : rows)
        snapshot.jobs.push_back(
            {row.id, "lesson" + std::to_string(row.id) + ".mp3", row.lesson, row.estimate});
    return snapshot;
}

// The argument: 0 for Morse only, 1 with the test voice speaking the answers.
void BM_TimeLeft(benchmark::State& state) {
    const bool voice = state.range(0) != 0;
    Errors errors;
    double render_s = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const fs::path here = dir.path().toStdString();
        qputenv("TORVEK_DATA_DIR", QByteArray::fromStdString((here / "appdata").string()));
        const fs::path wordlists =
            fs::path(ORVY_FIXTURES) / "lessons" / "src" / "wordfilesconfigs" / "wordlists.json";
        std::ofstream(here / "orvy_gui.json")
            << "{\"wordlists\": \"" << wordlists.generic_string() << "\"}";
        gui::App::Options options;
        options.here = here;
        gui::Window window(options);
        gui::App& app = *window.app();
        if (!QTest::qWaitFor([&] { return log_has(app, "loaded "); }, 20000))
            throw std::runtime_error("the lesson data did not load");
        const gui::RenderSnapshot snapshot = queue_lessons(app, here / "out", voice);

        gui::RenderTimeLeft left(snapshot.jobs, snapshot.workers);
        std::vector<Estimate> estimates;
        std::mutex mutex;
        const auto start = std::chrono::steady_clock::now();
        const auto since_start = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        gui::RenderEvents events;
        events.say = [](const std::string&) {};
        events.progress = [&](int id, double job, double overall) {
            const std::lock_guard lock(mutex);
            const double now = since_start();
            left.progress(id, job, now);
            estimates.push_back({now, overall, left.seconds(now)});
        };
        const auto ended = [&](int id) {
            const std::lock_guard lock(mutex);
            left.ended(id, since_start());
        };
        events.done = [&](int id, double, uintmax_t) { ended(id); };
        std::string failed;
        events.failed = [&](int id, const std::string& reason) {
            ended(id);
            const std::lock_guard lock(mutex);
            failed = reason;
        };
        events.cancelled = ended;
        const int done = gui::render_jobs(snapshot, events);
        const double end = since_start();
        if (done != static_cast<int>(snapshot.jobs.size()))
            throw std::runtime_error("not every job was rendered: " + failed);
        state.SetIterationTime(end);
        render_s = end;
        errors = compare(estimates, end);
    }
    state.counters["render_s"] = render_s;
    state.counters["estimates"] = static_cast<double>(errors.count);
    state.counters["worst_error_pct"] = 100 * errors.worst;
    state.counters["median_error_pct"] = 100 * errors.median;
    state.counters["worst_error_5s_pct"] = 100 * errors.worst_from_5s;
    state.counters["within_pct"] = 100 * errors.within;
}
BENCHMARK(BM_TimeLeft)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const int status = run_offscreen_benchmarks(argc, argv)) return status;
    return 0;
}
