// Inputs that once took time growing with the square of their size, timed
// at doubling sizes so that the growth shows: the adjacency tables of one
// polygon of n corners (an OBJ face line naming every point of a disc) and
// a LightWave scene of n nested blocks (read to the depth limit, the rest
// skipped). Each should about double from one size to the next.

#include "../tests/resource/LwsTestHandler.h"
#include "../tests/support/LogCapture.h"

#include "fwd/objectbase/ObjectTopology.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace Topo = Tessarine::Fwd::ObjectTopology;

void OnePolygonTables(benchmark::State& state)
{
    const uint32_t corners = uint32_t(state.range(0));
    Topo::PolygonSet polygon;
    polygon.m_counts = {corners};
    polygon.m_numPoints = corners;
    for (uint32_t i = 0; i < corners; ++i) polygon.m_corners.push_back(i);
    TessTest::LogCapture quiet(true); // the neighbour limit's record, once a run
    for (auto _ : state) {
        Topo::Tables tables;
        Topo::BuildAll(polygon, nullptr, tables);
        std::vector<Topo::FoldRecord> records;
        std::vector<int32_t> perPoint;
        Topo::BuildFoldData(polygon, nullptr, records, perPoint);
        benchmark::DoNotOptimize(tables.m_wingedEdges.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(OnePolygonTables)->RangeMultiplier(2)->Range(25000, 200000)->Unit(benchmark::kMillisecond)->Complexity();

void NestedSceneBlocks(benchmark::State& state)
{
    const int64_t depth = state.range(0);
    std::string text = "AddNullObject 10000000 N\nObjectMotion\nNumChannels 9\nChannel 0\n";
    for (int64_t i = 0; i < depth; ++i) text += "{ W\n";
    for (int64_t i = 0; i < depth; ++i) text += "}\n";
    TessTest::LogCapture quiet(true); // the depth limit's record, once a run
    for (auto _ : state) {
        TessTest::LoadedScene scene;
        benchmark::DoNotOptimize(scene.Parse(text));
    }
    state.SetComplexityN(depth);
}
BENCHMARK(NestedSceneBlocks)->RangeMultiplier(2)->Range(8000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
