#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

// Runs the benchmarks a file registers inside an offscreen application, as a
// benchmark of widgets needs: its main() only calls this.
inline int runOffscreenBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
