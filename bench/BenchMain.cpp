// The main of a family program: picks the suite, registers its benchmarks
// alone and runs its main (BenchSuites.h).

#include "BenchSuites.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace TessBench {
namespace {

// Static initialisers in the benchmark sources fill a map from suite name to held benchmarks and
// an optional main. The program's main then picks one suite, registers its benchmarks, deletes the
// rest and passes the arguments on.
struct Suite {
    std::vector<::benchmark::internal::Benchmark*> held;
    SuiteMain main = nullptr;
};

// Filled during static initialisation, so made on first use.
std::map<std::string, Suite>& Suites()
{
    static std::map<std::string, Suite> suites;
    return suites;
}

// bench/voxel_gi.cpp: voxel_gi.
std::string SuiteOf(const char* source)
{
    std::string name = source;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

} // namespace

int RunSuiteBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left after argv[0] is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

::benchmark::internal::Benchmark* HoldForSuite(const char* source, ::benchmark::internal::Benchmark* benchmark)
{
    Suites()[SuiteOf(source)].held.push_back(benchmark);
    return benchmark;
}

bool SetSuiteMain(const char* source, SuiteMain main)
{
    // Creates the entry if needed, so a source that holds no benchmarks can still be chosen.
    Suites()[SuiteOf(source)].main = main;
    return true;
}

} // namespace TessBench

int main(int argc, char** argv)
{
    auto& suites = TessBench::Suites();
    const std::string self = argv[0];
    const size_t slash = self.rfind('/');
    // Keeps the trailing slash, so its length is also where the base name starts.
    const std::string folder = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
    const std::string base = self.substr(folder.size());
    std::string name;
    int first = 1;
    // bench_voxel_gi selects here and keeps every argument; bench_gpu falls through to argv[1]
    // unless a suite is called gpu.
    if (base.rfind("bench_", 0) == 0 && suites.count(base.substr(6))) {
        name = base.substr(6);
    } else if (argc >= 2 && suites.count(argv[1])) {
        name = argv[1];
        first = 2;
    } else {
        std::fprintf(stderr, "usage: %s SUITE [ARGUMENTS...]\nits suites:", base.c_str());
        for (const auto& suite : suites) std::fprintf(stderr, " %s", suite.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    for (auto& [suiteName, suite] : suites) {
        for (auto* benchmark : suite.held) {
            // Registering hands the benchmark to the library, which then owns it.
            if (suiteName == name) benchmark::internal::RegisterBenchmarkInternal(benchmark);
            else delete benchmark;
        }
        suite.held.clear();
    }
    std::string program = folder + "bench_" + name;
    std::vector<char*> args{program.data()};
    for (int i = first; i < argc; ++i) args.push_back(argv[i]);
    // Counted before the closing null: "bench_gpu voxel_gi --x" gives bench_voxel_gi and --x, a
    // count of 2.
    const int count = int(args.size());
    args.push_back(nullptr);
    const TessBench::SuiteMain run = suites[name].main;
    return run ? run(count, args.data()) : TessBench::RunSuiteBenchmarks(count, args.data());
}
