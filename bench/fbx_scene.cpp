// Node trees of the FBX scene model: walking a 100,000-node tree (child
// counts, children, default attributes) beside the same shape held in a
// std::vector tree; building and destroying trees of 10,000 and 100,000
// nodes (the time should grow linearly); and the heap a node at its
// defaults takes (bytes_per_node).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectPool.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"

using namespace Tessarine::fbx;

namespace {

constexpr int kFanOut = 8;

// Builds a tree of `count` nodes breadth first, each with kFanOut children; every fourth node carries an attribute.
FbxNode* BuildScene(FbxManager* manager, int count, bool attributes)
{
    std::vector<FbxNode*> nodes;
    nodes.reserve(count);
    nodes.push_back(FbxNode::Create(manager, "root"));
    for (int i = 1; i < count; ++i) {
        FbxNode* node = FbxNode::Create(manager, "n");
        nodes[(i - 1) / kFanOut]->AddChild(node);
        if (attributes && i % 4 == 0) node->SetNodeAttribute(FbxNodeAttribute::Create(manager, "a"));
        nodes.push_back(node);
    }
    return nodes[0];
}

struct PlainNode {
    std::vector<PlainNode*> children;
    void* attribute = nullptr;
};

std::vector<PlainNode> BuildPlain(int count)
{
    std::vector<PlainNode> nodes(count);
    for (int i = 1; i < count; ++i) {
        nodes[(i - 1) / kFanOut].children.push_back(&nodes[i]);
        if (i % 4 == 0) nodes[i].attribute = &nodes[i];
    }
    return nodes;
}

void BM_WalkFbxScene(benchmark::State& state)
{
    FbxManager* manager = FbxManager::Create();
    FbxNode* root = BuildScene(manager, 100000, true);
    std::vector<FbxNode*> stack;
    for (auto _ : state) {
        int64_t withAttribute = 0;
        stack.assign(1, root);
        while (!stack.empty()) {
            FbxNode* node = stack.back();
            stack.pop_back();
            if (node->GetNodeAttribute()) ++withAttribute;
            const int32_t count = node->GetChildCount();
            for (int32_t i = 0; i < count; ++i) stack.push_back(node->GetChild(i));
        }
        benchmark::DoNotOptimize(withAttribute);
    }
    manager->Destroy();
}
BENCHMARK(BM_WalkFbxScene)->Unit(benchmark::kMillisecond);

void BM_WalkVectorTree(benchmark::State& state)
{
    std::vector<PlainNode> nodes = BuildPlain(100000);
    std::vector<PlainNode*> stack;
    for (auto _ : state) {
        int64_t withAttribute = 0;
        stack.assign(1, &nodes[0]);
        while (!stack.empty()) {
            PlainNode* node = stack.back();
            stack.pop_back();
            if (node->attribute) ++withAttribute;
            const size_t count = node->children.size();
            for (size_t i = 0; i < count; ++i) stack.push_back(node->children[i]);
        }
        benchmark::DoNotOptimize(withAttribute);
    }
}
BENCHMARK(BM_WalkVectorTree)->Unit(benchmark::kMillisecond);

void BM_BuildAndDestroy(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FbxManager* manager = FbxManager::Create();
        FbxNode* root = BuildScene(manager, count, false);
        benchmark::DoNotOptimize(root);
        manager->Destroy();
    }
    state.counters["ns_per_node"] = benchmark::Counter(
            static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildAndDestroy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BytesPerDefaultNode(benchmark::State& state)
{
    constexpr int kCount = 20000;
    for (auto _ : state) {
        FbxManager* manager = FbxManager::Create();
        FbxNode::Create(manager, "warm-up");
        malloc_trim(0);
        // The heap's blocks and the object pool's slots.
        const auto used = [] { return mallinfo2().uordblks + ObjectBlockBytesInUse(); };
        const size_t before = used();
        std::vector<FbxNode*> nodes;
        nodes.reserve(kCount);
        const size_t vectorBytes = used() - before;
        for (int i = 0; i < kCount; ++i) nodes.push_back(FbxNode::Create(manager, "n"));
        const size_t after = used();
        const double perNode = static_cast<double>(after - before - vectorBytes) / kCount;
        state.counters["bytes_per_node"] = perNode;
        // What a node takes beyond its own object: property-table storage, no local values at the defaults.
        state.counters["bytes_beyond_object"] = perNode - static_cast<double>(sizeof(FbxNode));
        manager->Destroy();
    }
}
BENCHMARK(BM_BytesPerDefaultNode)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
