// Render all from the window, on the offscreen platform: the wall time of a
// batch of lessons, and how long the UI thread went without running its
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

#include "orvy_gui/app.h"
#include "orvy_gui/window.h"
#include "tests/orvy_gui/stall_probe.h"

namespace {

namespace fs = std::filesystem;

bool log_has(const gui::App& app, const QString& start) {
    for (const QString& line : app.log->toPlainText().split('\n')) {
        if (line.startsWith(start)) return true;
    }
    return false;
}

// Queues `jobs` lessons of `mins` minutes (the fixture's generated lessons,
// Recognition preset, no voice) and renders them once; returns the longest
// UI-thread gap in ms.
double render_once(int jobs, const char* mins, double& seconds) {
    QTemporaryDir dir;
    const fs::path here = dir.path().toStdString();
    qputenv("TORVEK_DATA_DIR", QByteArray::fromStdString((here / "appdata").string()));
    const fs::path wordlists =
        fs::path(ORVY_FIXTURES) / "lessons" / "src" / "wordfilesconfigs" / "wordlists.json";
    std::ofstream(here / "orvy_gui.json") << "{\"wordlists\": \"" << wordlists.generic_string()
                                          << "\", \"mins\": \"" << mins << "\"}";
    gui::App::Options options;
    options.here = here;
    gui::Window window(options);
    gui::App& app = *window.app();
    if (!QTest::qWaitFor([&] { return log_has(app, "loaded "); }, 20000))
        throw std::runtime_error("the lesson data did not load");
    app.set_field("preset", "Recognition");
    app._on_preset(true);
    for (int i = 0; i < jobs; ++i) {
        app.set_field("lesson", i % 2 ? "REA Familiarity" : "REA Prosigns");
        app._add_job();
        app.jobs.back().file = "lesson" + std::to_string(i) + ".mp3";
    }

    gui_test::StallProbe probe;
    app.b_render->click();
    if (!QTest::qWaitFor([&] { return log_has(app, "done: "); }, 600000))
        throw std::runtime_error("the render did not finish");
    seconds = static_cast<double>(probe.elapsed_ms()) / 1000.0;
    probe.stop();
    if (!log_has(app, "done: " + QString::number(jobs) + "/"))
        throw std::runtime_error("a job failed: " + app.log->toPlainText().toStdString());
    return static_cast<double>(probe.worst_ms());
}

void BM_RenderAllUiStall(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    double worst = 0, seconds = 0;
    for (auto _ : state) {
        double s = 0;
        worst = std::max(worst, render_once(jobs, "1", s));
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ui_stall_ms"] = worst;
    state.counters["render_s"] = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderAllUiStall)
    ->Arg(4)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name :
         {"TORVEK_ARCHIVE_HOST", "TORVEK_VERSION_URL", "TORVEK_DOWNLOAD_URL", "TORVEK_VOICE_REPO"})
        qputenv(name, "http://127.0.0.1:9/nothing/");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
