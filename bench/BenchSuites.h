#pragma once

// The benchmark programs are a few, one per family of sources (bench_core,
// bench_scenes, bench_gpu), each holding the benchmarks of all its sources.
// A run takes the benchmarks of one source, its suite, and nothing else, as
// a program of its own would: its names (two sources may share one), its
// main, and at most one GPU device at a time. The suite is the first
// argument (bench_gpu voxel_gi --benchmark_filter=...) or the name the
// program is started by (bench_voxel_gi, a link to bench_gpu).

#include <benchmark/benchmark.h>

namespace TessBench {

using SuiteMain = int (*)(int argc, char** argv);

// Keeps a benchmark of the source (its path; the suite is the file name
// without its extension), registered only when the suite runs; gives it back
// for its settings.
::benchmark::internal::Benchmark* HoldForSuite(const char* source, ::benchmark::internal::Benchmark* benchmark);

// The suite's own main, instead of the plain one (Initialize, run, Shutdown);
// argv[0] names the suite's program (bench_<suite>). True, for a static.
bool SetSuiteMain(const char* source, SuiteMain main);

// The plain main: Initialize, the benchmarks the command line selects,
// Shutdown. A suite that registers benchmarks at run time (RegisterBenchmark)
// does so in its own main, then calls this.
int RunSuiteBenchmarks(int argc, char** argv);

} // namespace TessBench
