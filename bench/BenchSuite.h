#pragma once

// Read first by every benchmark source, as the last header of its family's
// precompiled header (or with -include when there is none). The source's
// BENCHMARK registrations are held for its suite, and BENCHMARK_MAIN gives
// way to the family program's main (BenchSuites.h). A source's suite is its
// file name without the extension (bench/voxel_gi.cpp: voxel_gi), which the
// macros below take from __BASE_FILE__ where a source uses them: no
// definition differs from source to source, so one precompiled header
// serves every source of a family.

#include "BenchSuites.h"

namespace benchmark::internal {
// The registration the BENCHMARK macros call in a benchmark source.
inline Benchmark* TessBenchHold(const char* source, Benchmark* benchmark)
{
    return ::TessBench::HoldForSuite(source, benchmark);
}
} // namespace benchmark::internal

#define RegisterBenchmarkInternal(benchmark) TessBenchHold(__BASE_FILE__, benchmark)

#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true, "the family program's main runs the suite")

// TESS_BENCH_SUITE_MAIN(Run): Run(argc, argv) is this source's main.
#define TESS_BENCH_SUITE_MAIN(run) \
    [[maybe_unused]] static const bool tessBenchSuiteMainSet = ::TessBench::SetSuiteMain(__BASE_FILE__, run)
