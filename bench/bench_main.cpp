// The benchmarks' entry point: the heap set up as the game sets up its own before anything
// else, so what is measured is what the game pays.

#include <benchmark/benchmark.h>

#include "engine/core/heap_pages.h"

int main(int argc, char** argv) {
    engine::KeepHeapOnLargePages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
