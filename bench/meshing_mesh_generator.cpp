// One sphere (radius 0.6 in a grid box of -1..1) meshed at 128^3 and 256^3
// voxels (the argument: blocks of 16 an axis),
// waited for with an event query (llvmpipe runs the passes on the CPU's
// cores):
//   MeshGenerator      the mesh generator root's whole pre job: three
//                      levels of refinement (only blocks and sub-blocks
//                      near the surface are evaluated), shared-edge
//                      vertices, triangles and mesh normals;
//   MarchingCubesRoot  the marching-cubes root's pre job on the same tree
//                      (the full field sampled, with its coarse pass, then
//                      extracted, indexed and given normals).
// Aim: the mesh generator in at most half the marching-cubes root's time.
#include "ComputeBenchDevice.h"

#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/meshing/MeshingMeshGeneratorNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "scenegraph/Envelope.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Tessarine;

// The sphere under a root, its envelopes at their defaults.
std::unique_ptr<Fwd::MeshingPrimitiveNode> MgBenchSphere(Scenegraph::BaseNode& root)
{
    auto sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
    sphere->SetEndTime(100000);
    sphere->m_primitiveType = Fwd::MeshingPrimitiveNode::kSphere;
    sphere->m_csgMode = 1;
    Scenegraph::EnvelopeList envelopes;
    sphere->GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    sphere->m_sphereRadius.SetValue(0.6f);
    root.AddChild(sphere.get());
    return sphere;
}

void MgBenchDefaults(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
}

void BM_MeshGeneratorSphere(benchmark::State& state)
{
    TessBench::ComputeBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no device");
        return;
    }
    device.m_context->m_time = 1.0f;
    {
        Fwd::MeshingMeshGeneratorNode node;
        MgBenchDefaults(node);
        node.m_gridWidth = node.m_gridHeight = node.m_gridDepth = int32_t(state.range(0));
        auto sphere = MgBenchSphere(node);
        if (!node.PrepareGeneratedShader(false, true)) {
            state.SkipWithError("the generated effect did not compile");
            return;
        }
        for (auto _ : state) {
            node.GenerateDistanceFieldMesh(device.m_context.get(), nullptr);
            device.Wait();
        }
        node.ReleaseFrameResources();
        node.RemoveChild(sphere.get());
    }
}
BENCHMARK(BM_MeshGeneratorSphere)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Arg(8)->Arg(16);

void BM_MarchingCubesRootSphere(benchmark::State& state)
{
    TessBench::ComputeBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no device");
        return;
    }
    device.m_context->m_time = 1.0f;
    {
        Fwd::MarchingCubesMeshingNode node;
        MgBenchDefaults(node);
        node.m_gridWidth = node.m_gridHeight = node.m_gridDepth = uint32_t(state.range(0)) * 16;
        auto sphere = MgBenchSphere(node);
        if (!node.PrepareGeneratedShader(false, false)) {
            state.SkipWithError("the generated effect did not compile");
            return;
        }
        for (auto _ : state) {
            node.RunPreJob(device.m_context.get(), device.m_manager);
            device.Wait();
            node.RunPostJob(device.m_context.get());
        }
        node.ReleaseFrameResources();
        node.RemoveChild(sphere.get());
    }
}
BENCHMARK(BM_MarchingCubesRootSphere)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Arg(8)->Arg(16);

} // namespace

BENCHMARK_MAIN();
