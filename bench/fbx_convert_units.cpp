// Axis and unit conversion of whole scenes of 12,500 to 100,000 nodes: a tenth of the nodes at the top level,
// each with a chain of nine below it, a camera and a light every hundred nodes. Each iteration converts the scene
// there and back (Z up to Y up and back; centimetres to metres and back). The time per node should stay flat as
// the scene grows (the complexity fit should be linear).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUnitScale.h"

using namespace Tessarine::fbx;

namespace {

struct ConvertScene {
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;

    explicit ConvertScene(int64_t nodes)
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        FbxNode* parent = nullptr;
        for (int64_t i = 0; i < nodes; ++i) {
            FbxNode* node = FbxNode::Create(manager, ("n" + std::to_string(i)).c_str());
            const double translation[3] = {1.0 + i % 7, 2.0, 3.0};
            node->LclTranslation.Set(translation);
            if (i % 10 == 0) scene->GetRootNode()->AddChild(node);
            else parent->AddChild(node);
            if (i % 100 == 5) node->SetNodeAttribute(FbxCamera::Create(manager, "camera"));
            if (i % 100 == 55) node->SetNodeAttribute(FbxLight::Create(manager, "light"));
            parent = node;
        }
    }
    ~ConvertScene() { manager->Destroy(); }
};

void BM_AxisConversion(benchmark::State& state)
{
    ConvertScene built(state.range(0));
    const FbxAxisConvention zUp = FbxAxisConvention::FromPreset(0);
    const FbxAxisConvention yUp = FbxAxisConvention::FromPreset(1);
    built.scene->GetGlobalSettings()->WriteAxisConvention(zUp);
    for (auto _ : state) {
        yUp.ConvertScene(built.scene);
        zUp.ConvertScene(built.scene);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_UnitConversion(benchmark::State& state)
{
    ConvertScene built(state.range(0));
    built.scene->GetGlobalSettings()->WriteSystemUnit(1.0);
    const FbxUnitScale metre(100.0);
    const FbxUnitScale centimetre(1.0);
    for (auto _ : state) {
        metre.ConvertScene(built.scene);
        centimetre.ConvertScene(built.scene);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

} // namespace

BENCHMARK(BM_AxisConversion)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_UnitConversion)->RangeMultiplier(2)->Range(12500, 100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
