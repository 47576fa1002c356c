// Unique paths of imported Cinema 4D nodes: 10,000 objects of one name
// under one null. `ListScan/N` gives N names the way a plain list does
// (every candidate "Cube_N" checked against every path made so far, so the
// n-th name costs n candidates of n comparisons: cubic in all; 10,000 names
// took 380 s, so it runs with 500 and 1,000); `NameSet` is the bridge's
// UniqueNameSet with all 10,000. `BridgeLoad` reads the same scene (10,001 nodes)
// through the bridge.
#include "c4d/C4DFile.h"
#include "c4d/UniqueNames.h"

#include "core/system/LogMessage.h"
#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/HyperFile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kObjects = 10000;
const std::string kPath = "_Group_Cube";

std::string ListScanUnique(const std::vector<std::string>& taken, const std::string& name)
{
    auto isTaken = [&taken](const std::string& candidate) {
        for (const std::string& path : taken)
            if (path == candidate) return true;
        return false;
    };
    if (!isTaken(name)) return name;
    for (int n = 1;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!isTaken(candidate)) return candidate;
    }
}

void ListScan(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::string> taken;
        taken.reserve(size_t(count));
        for (int i = 0; i < count; ++i) taken.push_back(ListScanUnique(taken, kPath));
        benchmark::DoNotOptimize(taken.back());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void NameSet(benchmark::State& state)
{
    for (auto _ : state) {
        Tessarine::TessarineC4D::UniqueNameSet names;
        std::string last;
        for (int i = 0; i < kObjects; ++i) last = names.MakeUnique(kPath);
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

bool BenchQuiet(int, const std::string&, int, const std::string&, const std::string&) { return true; }

void BridgeLoad(benchmark::State& state)
{
    using namespace Tessarine::c4dfile;
    std::vector<uint8_t> bytes;
    {
        BaseDocument document;
        BaseObject* group = AllocObject(5140);
        group->SetName(GeString("Group", EncodingCodePage));
        for (int i = 0; i < kObjects; ++i) {
            BaseObject* cube = AllocObject(5140);
            cube->SetName(GeString("Cube", EncodingCodePage));
            group->InsertChildLast(cube);
        }
        document.GetObjects()->InsertLast(group);
        MemoryBlock block;
        WriteDocumentToMemory(document, block);
        bytes = GetMemoryBlockBytes(block);
        ReleaseMemoryBlock(block);
    }
    Tessarine::Core::RegisterLogCallback(&BenchQuiet);
    for (auto _ : state) {
        Tessarine::TessarineC4D::C4DFile scene;
        if (!scene.LoadFromMemory(bytes.data(), int64_t(bytes.size()))) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(scene.GetNodes().size());
    }
    Tessarine::Core::UnregisterLogCallback(&BenchQuiet);
    state.SetItemsProcessed(state.iterations() * (kObjects + 1));
}

} // namespace

BENCHMARK(ListScan)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NameSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BridgeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
