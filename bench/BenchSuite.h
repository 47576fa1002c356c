#pragma once

// Read first by every benchmark source (the build passes it with -include
// and names the source's suite in TESS_BENCH_SUITE): the source's BENCHMARK
// registrations are held for its suite, and BENCHMARK_MAIN gives way to the
// family program's main (BenchSuites.h).

#include "BenchSuites.h"

#ifndef TESS_BENCH_SUITE
#error "TESS_BENCH_SUITE names the suite of a benchmark source"
#endif

namespace benchmark::internal {
namespace {
// The registration the BENCHMARK macros call, in this source.
inline Benchmark* TessBenchHold(Benchmark* benchmark) { return ::TessBench::HoldForSuite(TESS_BENCH_SUITE, benchmark); }
} // namespace
} // namespace benchmark::internal

#define RegisterBenchmarkInternal TessBenchHold

#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true, "the family program's main runs the suite")

// TESS_BENCH_SUITE_MAIN(Run): Run(argc, argv) is this source's main.
#define TESS_BENCH_SUITE_MAIN(run) \
    [[maybe_unused]] static const bool tessBenchSuiteMainSet = ::TessBench::SetSuiteMain(TESS_BENCH_SUITE, run)
