// The graph steps of loading a long chain of nodes: the rebuild of a layer
// whose root holds a chain of 5,000 or 50,000 nodes, written deepest first
// or parents first (a load rebuilds a layer's graph several times before its
// first frames); ordering many nodes by their graph positions with many
// equal heights (the exchange sort's order, computed in n log n, beside the
// pairwise sort itself); the public depth and loop walk from every node
// of a chain in turn, as rebuilds walked the nodes the root does not reach
// before they kept the heights of what they had walked; and a frame's
// record of every instance's path down a chain as deep as the graph keeps
// (2,048 levels), beside the whole-path copies the record made before.

#include "fxbase/GraphTestSupport.h"

#include "core/system/ExchangeSortOrder.h"
#include "core/system/LogMessage.h"
#include "fxbase/effect/RenderGraphBuilder.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/HierarchyDepth.h"
#include "scenegraph/RenderContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace SG = Tessarine::Scenegraph;
using Tessarine::FXBase::RenderGraphBuilder;

bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

// Heights of a graph laid out in a few rows: many equal keys.
std::vector<int32_t> RowTops(int64_t count)
{
    std::vector<int32_t> tops(static_cast<size_t>(count));
    for (size_t i = 0; i < tops.size(); ++i) tops[i] = int32_t((i * 7) % 5) * 30;
    return tops;
}

void BM_ExchangeSortOrder(benchmark::State& state)
{
    const std::vector<int32_t> tops = RowTops(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Tessarine::Core::ExchangeSortOrder(tops));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ExchangeSortOrder)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The sort the graph used before, for comparison.
void BM_PairwiseExchangeSort(benchmark::State& state)
{
    const std::vector<int32_t> tops = RowTops(state.range(0));
    for (auto _ : state) {
        std::vector<size_t> items(tops.size());
        for (size_t i = 0; i < items.size(); ++i) items[i] = i;
        for (size_t i = 0; i + 1 < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (tops[items[j]] < tops[items[i]]) std::swap(items[i], items[j]);
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PairwiseExchangeSort)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The public walk from the head, then from every node in order (deepest
// first when range(1) is 1): the work of a rebuild's unreached nodes when
// every walk starts afresh.
void BM_BreakCyclesChain(benchmark::State& state)
{
    Tessarine::Core::SetLogCallback(&Quiet);
    const size_t count = size_t(state.range(0));
    const bool deepestFirst = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SG::BaseNode> chain(count);
        for (size_t k = 0; k + 1 < count; ++k) {
            const size_t i = deepestFirst ? count - 2 - k : k;
            chain[i].AddChild(&chain[i + 1]);
        }
        state.ResumeTiming();
        std::vector<SG::BaseNode*> path;
        RenderGraphBuilder::BreakCycles(&chain[0], path);
        for (size_t k = 0; k < count; ++k) {
            const size_t i = deepestFirst ? count - 1 - k : k;
            path.clear();
            RenderGraphBuilder::BreakCycles(&chain[i], path);
        }
        benchmark::DoNotOptimize(chain.data());
        state.PauseTiming();
        chain.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BreakCyclesChain)
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Args({50000, 1})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One layer: its root node links the chain's head; every node at the same
// place of the node graph.
void BM_RebuildLongChain(benchmark::State& state)
{
    using namespace GraphTest;
    Tessarine::Core::SetLogCallback(&Quiet);
    RegisterSceneEffect();
    auto document = std::make_unique<Document>();
    document->Initialise();
    Document::SetCurrentDocument(document.get());
    Scene* scene = new Scene();
    document->AddScene(scene);
    scene->Release();
    Layer* layer = new Layer();
    layer->SetName("Chain");
    layer->NewGuid();
    scene->AddLayer(layer);
    auto add = [&](auto* node, int32_t top) {
        node->AssignNewGuid();
        node->SetGraphRect({0, top, 130, top + 22});
        auto* segment = new TimeSegment();
        segment->SetRange(0, 1000);
        node->GetTime().AddSegment(segment);
        layer->AddNode(node);
        node->Release();
        return node;
    };
    TestRootNode* root = add(new TestRootNode(), -100);
    const int32_t count = int32_t(state.range(0));
    const bool deepestFirst = state.range(1) != 0;
    std::vector<SceneEffect*> chain(size_t(count), nullptr);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = deepestFirst ? count - 1 - k : k;
        chain[size_t(index)] = add(new SceneEffect(), 0);
    }
    for (int32_t i = 0; i + 1 < count; ++i) chain[size_t(i)]->AddChildLink(chain[size_t(i + 1)]);
    root->AddChildLink(chain[0]);
    layer->RebuildNodeMaps();
    for (auto _ : state) root->RebuildGraph();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    document.reset();
    Document::SetCurrentDocument(nullptr);
}
BENCHMARK(BM_RebuildLongChain)
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Args({50000, 1})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond);

// A chain of plain nodes, each the only child of the one before, ready to
// render (every node in range, one instance each).
std::vector<SG::BaseNode> RenderableChain(size_t count)
{
    std::vector<SG::BaseNode> chain(count);
    for (SG::BaseNode& node : chain) {
        node.m_startTime = 0;
        node.m_endTime = 1000000;
    }
    for (size_t k = 0; k + 1 < count; ++k) chain[k].AddChild(&chain[k + 1]);
    chain[0].ResetInstanceCounts(nullptr);
    chain[0].Initialise(nullptr);
    return chain;
}

// One frame's update and render traversal of the chain: each node records
// its instance and the path above it in the context's registry.
void BM_TransformPathsChain(benchmark::State& state)
{
    Tessarine::Core::SetLogCallback(&Quiet);
    std::vector<SG::BaseNode> chain = RenderableChain(size_t(state.range(0)));
    SG::RenderContext context;
    for (auto _ : state) {
        context.BeginFrame();
        chain[0].Update(nullptr, &context, nullptr);
        chain[0].RenderHierarchy(nullptr, &context, nullptr);
        benchmark::DoNotOptimize(context.m_transformPaths.GetCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TransformPathsChain)->Arg(2048)->Unit(benchmark::kMillisecond);

// The same paths copied whole, one after another, as each instance's
// record held its own copy of the path before: n * (n + 1) / 2 nodes a frame.
void BM_CopiedTransformPaths(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    std::vector<SG::BaseNode> chain(static_cast<size_t>(count));
    Tessarine::DynamicArray<SG::BaseNode*> path;
    Tessarine::DynamicArray<SG::BaseNode*> copies;
    for (auto _ : state) {
        path.SetCount(0);
        copies.SetCount(0);
        for (int32_t level = 0; level < count; ++level) {
            for (SG::BaseNode* node : path) copies.PushBack(node);
            copies.PushBack(&chain[size_t(level)]);
            path.PushBack(&chain[size_t(level)]);
        }
        benchmark::DoNotOptimize(copies.GetItems());
    }
    state.counters["copied MB"] = double(copies.GetCount()) * sizeof(SG::BaseNode*) / 1e6;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopiedTransformPaths)->Arg(2048)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
