// Render all from the window, on the offscreen platform: the wall time of a
// batch of four 5-minute Morse-only lessons with 1 and with 2 workers (the
// target: 2 workers take at most 0.6 x the time of 1 on two cores), the
// program's peak memory, and how long the UI thread went without running its
// events meanwhile (a 5 ms timer probe; the window must never stall for
// more than 100 ms). Each run gets a fresh program folder and app folder;
// the outside addresses point at a closed port on loopback.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <cstdio>
#include <map>

#include "bench/orvy_gui/offscreen_main.h"
#include "bench/peak_memory.h"
#include "orvy_gui/app.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/panels/activity_log.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/queue_panel.h"
#include "orvy_gui/panels/render_panel.h"
#include "orvy_gui/window.h"
#include "tests/orvy_gui/stall_probe.h"

namespace {

namespace fs = std::filesystem;

bool log_has(const gui::App& app, const QString& start) {
    for (const QString& line : app.log().pane()->toPlainText().split('\n')) {
        if (line.startsWith(start)) return true;
    }
    return false;
}

// The mean seconds of a batch per number of workers, for the closing line.
std::map<int, double> batch_seconds;

// Queues `jobs` lessons of `mins` minutes (the fixture's generated lesson,
// Recognition preset, no voice, each job its own file and seed) and renders
// them once on `workers` workers; returns the longest UI-thread gap in ms.
double render_once(int workers, int jobs, const char* mins, double& seconds) {
    QTemporaryDir dir;
    const fs::path here = dir.path().toStdString();
    qputenv("TORVEK_DATA_DIR", QByteArray::fromStdString((here / "appdata").string()));
    const fs::path wordlists =
        fs::path(ORVY_FIXTURES) / "lessons" / "src" / "wordfilesconfigs" / "wordlists.json";
    std::ofstream(here / "orvy_gui.json") << "{\"wordlists\": \"" << wordlists.generic_string()
                                          << "\", \"mins\": \"" << mins << "\"}";
    gui::App::Options options;
    options.here = here;
    options.render_workers = workers;
    gui::Window window(options);
    gui::App& app = *window.app();
    if (!QTest::qWaitFor([&] { return log_has(app, "loaded "); }, 20000))
        throw std::runtime_error("the lesson data did not load");
    gui::LessonChoice choice = app.picker().values();
    choice.preset = "Recognition";
    app.picker().set_values(choice);
    app.picker().fill_preset(true);
    choice = app.picker().values();
    choice.lesson = "REA Familiarity";
    app.picker().set_values(choice);
    app.jobs().add_job();
    if (app.jobs().queue()->size() != 1)
        throw std::runtime_error(app.log().pane()->toPlainText().toStdString());
    gui::QueuedJob job = app.jobs().queue()->at(0);
    for (int i = 1; i < jobs; ++i) {
        job.asked.file = "lesson" + std::to_string(i) + ".mp3";
        app.jobs().queue()->add(job);
    }

    gui_test::StallProbe probe;
    app.rendering().button()->click();
    if (!QTest::qWaitFor([&] { return log_has(app, "done: "); }, 600000))
        throw std::runtime_error("the render did not finish");
    seconds = static_cast<double>(probe.elapsed_ms()) / 1000.0;
    probe.stop();
    if (!log_has(app, "done: " + QString::number(jobs) + "/"))
        throw std::runtime_error("a job failed: " + app.log().pane()->toPlainText().toStdString());
    return static_cast<double>(probe.worst_ms());
}

// Four 5-minute lessons; the argument is the number of workers.
void BM_RenderAll(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    double worst = 0, seconds = 0;
    for (auto _ : state) {
        double s = 0;
        worst = std::max(worst, render_once(workers, 4, "5", s));
        seconds += s;
        state.SetIterationTime(s);
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    batch_seconds[workers] = mean;
    state.counters["workers"] = workers;
    state.counters["ui_stall_ms"] = worst;
    state.counters["render_s"] = mean;
    state.counters["peak_MB"] =
        static_cast<double>(bench_support::peak_rss_bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RenderAll)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const int status = run_offscreen_benchmarks(argc, argv)) return status;
    if (batch_seconds.count(1) && batch_seconds.count(2))
        std::printf("Render all, 2 workers / 1 worker: %.2f of the time (target at most 0.60)\n",
                    batch_seconds[2] / batch_seconds[1]);
    std::printf("peak memory of the whole program: %.1f MB\n",
                static_cast<double>(bench_support::peak_rss_bytes()) / (1024.0 * 1024.0));
    return 0;
}
