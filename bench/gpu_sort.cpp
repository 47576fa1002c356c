// Grouping 100,000 (key, value) pairs by cell (key >> 4, 65,536 cells, the
// 2D Voronoi's setting), once per iteration:
//   Gpu        GPUSort: count, three-level scan, scatter, waited for with an
//              event query (llvmpipe runs the passes on the CPU's cores);
//   StableSort std::stable_sort by cell on one thread, the CPU's way to the
//              same grouping.
#include "d3d11/Query.h"
#include "BenchDevice.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/generators/GPUSort.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;
using Pair = Fwd::GPUSort::KeyValue;

constexpr uint32_t kPairs = 100000;
constexpr uint32_t kCells = 65536;

std::vector<Pair> Pairs()
{
    std::mt19937 random(1);
    std::vector<Pair> pairs(kPairs);
    for (uint32_t i = 0; i < kPairs; ++i) pairs[i] = {uint32_t(random() % (kCells << 4)), i};
    return pairs;
}

void BM_StableSort(benchmark::State& state)
{
    const std::vector<Pair> source = Pairs();
    for (auto _ : state) {
        std::vector<Pair> pairs = source;
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return (a.m_key >> 4) < (b.m_key >> 4); });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["pairs"] = double(kPairs);
}

void BM_Gpu(benchmark::State& state)
{
    auto device = std::make_unique<D3D11::RenderDevice>();
    const bool made = TessBench::CreateBenchRenderDevice(*device);
    if (!made || !device->GetRenderTargetCache()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        Fwd::GPUSort sort;
        sort.SetCellCount(kCells);
        const std::vector<Pair> pairs = Pairs();
        auto* input = new D3D11::StructuredBuffer();
        input->Create(kPairs, sizeof(Pair), false, false, pairs.data());
        D3D11::Query done;
        done.Create(Gpu::QUERY_EVENT);
        for (auto _ : state) {
            D3D11::StructuredBuffer* result = sort.Sort(nullptr, input);
            done.End();
            if (!result || !done.GetResult()) {
                state.SkipWithError("the sort did not run");
                break;
            }
            D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
            cache->UnlockCacheEntry(cache->GetStructuredBufferList(), result);
        }
        input->Release();
    }
    state.counters["pairs"] = double(kPairs);
}

BENCHMARK(BM_StableSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gpu)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
