// Global transforms of 10,000 nodes (1,000 chains ten deep) at 1,000 times through the scene's evaluator, beside a
// plain loop that composes the same translation, rotation and scaling matrices down the same chains. The evaluator
// should stay within 3x of the plain loop: nodes whose values do not move with the time keep their results from one
// time to the next while nothing in the scene changes. A third run writes a property at every time, so that every
// node is evaluated afresh (the cost of a scene being edited), over 100 times. A repeated request at one time is a
// single lookup.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

using namespace Tessarine::fbx;

namespace {

constexpr int kChains = 1000;
constexpr int kDepth = 10;
constexpr int kTimes = 1000;
constexpr int64_t kStep = FbxTickTime::kTicksPerSecond / 30; // one frame at 30 frames per second

struct Forest {
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    std::vector<FbxNode*> nodes; // chain after chain, parents first
    std::vector<FbxVec4d> t, r, s;

    Forest()
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "forest");
        for (int c = 0; c < kChains; ++c) {
            FbxNode* parent = scene->GetRootNode();
            for (int d = 0; d < kDepth; ++d) {
                FbxNode* node = FbxNode::CreateIn(scene, "n");
                parent->AddChild(node);
                const int i = c * kDepth + d;
                const FbxVec4d tv(1.0 + i % 7, 0.5 * (i % 3), -0.25 * (i % 5), 1.0);
                const FbxVec4d rv(3.0 * (i % 11), 5.0 * (i % 13), 7.0 * (i % 17), 0.0);
                const FbxVec4d sv(1.0 + 0.01 * (i % 3), 1.0, 1.0 - 0.01 * (i % 2), 1.0);
                const double tt[3] = {tv.x, tv.y, tv.z}, rr[3] = {rv.x, rv.y, rv.z}, ss[3] = {sv.x, sv.y, sv.z};
                node->LclTranslation.Set(tt);
                node->LclRotation.Set(rr);
                node->LclScaling.Set(ss);
                nodes.push_back(node);
                t.push_back(tv);
                r.push_back(rv);
                s.push_back(sv);
                parent = node;
            }
        }
    }
    ~Forest() { manager->Destroy(); }
};

Forest& TheForest()
{
    static Forest forest;
    return forest;
}

void BM_EvaluatorGlobalTransforms(benchmark::State& state)
{
    Forest& forest = TheForest();
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kTimes; ++k) {
            const FbxTickTime time(k * kStep);
            for (FbxNode* node : forest.nodes) sum += node->EvaluateGlobalTransform(time).ElementAt(3, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTimes * kChains * kDepth);
}

void BM_EvaluatorAfterAWriteEachTime(benchmark::State& state)
{
    Forest& forest = TheForest();
    constexpr int kWrittenTimes = 100;
    FbxNode* written = forest.nodes.back();
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kWrittenTimes; ++k) {
            written->Visibility.Set(k % 2 == 0 ? 1.0 : 0.5);
            const FbxTickTime time(k * kStep);
            for (FbxNode* node : forest.nodes) sum += node->EvaluateGlobalTransform(time).ElementAt(3, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWrittenTimes * kChains * kDepth);
}

void BM_PlainTrsLoop(benchmark::State& state)
{
    Forest& forest = TheForest();
    std::vector<FbxAffineMatrix> globals(forest.nodes.size());
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kTimes; ++k) {
            for (int c = 0; c < kChains; ++c) {
                for (int d = 0; d < kDepth; ++d) {
                    const int i = c * kDepth + d;
                    const FbxAffineMatrix local(forest.t[i], forest.r[i], forest.s[i]);
                    globals[i] = d == 0 ? local : globals[i - 1].Multiply(local);
                    sum += globals[i].ElementAt(3, 0);
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTimes * kChains * kDepth);
}

// The same request again at one time: answered from the cached record.
void BM_RepeatedRequest(benchmark::State& state)
{
    Forest& forest = TheForest();
    FbxNode* node = forest.nodes[kDepth - 1];
    const FbxTickTime time(7 * kStep);
    node->EvaluateGlobalTransform(time);
    for (auto _ : state) benchmark::DoNotOptimize(node->EvaluateGlobalTransform(time).ElementAt(3, 0));
}

} // namespace

BENCHMARK(BM_EvaluatorGlobalTransforms)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainTrsLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EvaluatorAfterAWriteEachTime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RepeatedRequest);

BENCHMARK_MAIN();
