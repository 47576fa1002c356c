// The scene check's cycle walk on node hierarchies of 100,000, 300,000 and 1,000,000 nodes, as one chain (every
// node the only child of the one before: the deepest walk) and as a tree of eight children per node; the walk keeps
// its own stack and one state per node, so the time should grow linearly with the node count. "Cold" walks follow
// a property write, which drops every node's kept child answers, as after loading a file; "warm" walks repeat on
// the kept answers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneCheck.h"

using namespace Tessarine::fbx;

namespace {

struct Hierarchy {
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;

    Hierarchy(int64_t count, bool chain)
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "bench");
        FbxNode* root = scene->GetRootNode();
        std::vector<FbxNode*> nodes;
        nodes.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            FbxNode* node = FbxNode::CreateIn(scene, "n");
            FbxNode* parent =
                    chain ? (i == 0 ? root : nodes.back()) : (i < 8 ? root : nodes[static_cast<size_t>(i / 8 - 1)]);
            // Straight onto the parent: AddChild's ancestor test would make a deep chain quadratic to build.
            parent->RootProperty().ConnectSrcObject(node);
            nodes.push_back(node);
        }
    }
    ~Hierarchy() { manager->Destroy(); }
};

Hierarchy& HierarchyOf(int64_t count, bool chain)
{
    // One hierarchy at a time: the largest takes a few hundred megabytes. The last one is left to the process's
    // end, which must not run a manager's destruction after the library's own statics are gone.
    static auto* built = new std::map<std::pair<int64_t, bool>, std::unique_ptr<Hierarchy>>();
    const std::pair<int64_t, bool> key{count, chain};
    if (built->find(key) == built->end()) {
        built->clear();
        built->emplace(key, std::make_unique<Hierarchy>(count, chain));
    }
    return *built->at(key);
}

void RunCycleCheck(benchmark::State& state, bool chain, bool cold)
{
    Hierarchy& hierarchy = HierarchyOf(state.range(0), chain);
    FbxNode* root = hierarchy.scene->GetRootNode();
    {
        FbxSceneCheck first(hierarchy.scene);
        first.HasCycles();
    }
    bool show = true;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            show = !show;
            root->Show.Set(show);
            state.ResumeTiming();
        }
        FbxSceneCheck check(hierarchy.scene);
        benchmark::DoNotOptimize(check.HasCycles());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CycleCheckChainWarm(benchmark::State& state) { RunCycleCheck(state, true, false); }
void BM_CycleCheckChainCold(benchmark::State& state) { RunCycleCheck(state, true, true); }
void BM_CycleCheckTreeWarm(benchmark::State& state) { RunCycleCheck(state, false, false); }
void BM_CycleCheckTreeCold(benchmark::State& state) { RunCycleCheck(state, false, true); }

BENCHMARK(BM_CycleCheckChainWarm)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleCheckChainCold)->Arg(100000)->Arg(300000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleCheckTreeWarm)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleCheckTreeCold)->Arg(100000)->Arg(300000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
