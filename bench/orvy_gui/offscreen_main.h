// The start of a benchmark program of the window's parts: Qt's offscreen
// platform, every outside address closed, an application object, then the
// benchmarks the command line names.
//
//   int main(int argc, char** argv) {
//       const int status = run_offscreen_benchmarks(argc, argv);
//       ... print the figures the benchmarks gathered ...
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "tests/orvy_gui/closed_addresses.h"

// 1 when the command line holds an argument the benchmark library does not know.
inline int run_offscreen_benchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gui_test::close_outside_addresses();
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
