// Voxel cone tracing of a 640 x 360 deferred frame: a room of three quads
// (floor, back wall, side wall) seen by an orthographic camera, lit only by
// the voxel cone raytracer. Argument: the grid resolution (64, 128, 256).
//   Frame/AO        the whole frame in mode 0: G-buffer, voxelisation, the
//                   occlusion tree, the occlusion cones, composition; with
//                   several iterations the generator's and the tracer's
//                   sections (GPU timer, per frame) as counters; mode 0
//                   also prints the cost its cone reads imply at the
//                   per-element cost of a plain compute pass (implied_ms)
//   Frame/Diffuse   the same in mode 2: six colour trees, the diffuse cones
//                   (and the cost their reads imply, likewise)
//   NoTracer        the frame without the tracer (the deferred frame alone)
//   Voxelise        the voxelisation pass alone
//   OcclusionTree   voxelisation and the occlusion tree
//   ColourTrees     voxelisation and the six colour trees
// Each iteration waits for the GPU (a read-back).
#include "GiBenchScenes.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/raytrace/VoxelConeRaytraceNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 640, kHeight = 360;

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> buffers;
    std::vector<Core::Ref<Fwd::BaseGeometry>> quads;
    std::vector<Fwd::MeshRenderData> meshes;
    Fwd::MaterialShadingState material;
    std::unique_ptr<Fwd::VoxelConeRaytraceNode> node;
    Scenegraph::Node grid;
    D3D11::Texture* staging = nullptr;

    D3D11::StructuredBuffer* Make(const std::vector<float>& v, uint32_t stride)
    {
        auto* b = new D3D11::StructuredBuffer();
        b->Create(uint32_t(v.size() * 4 / stride), stride, false, false, v.data());
        buffers.emplace_back(b);
        return b;
    }

    void AddQuad(const std::vector<float>& corners, const float normal[3])
    {
        Core::Ref<Fwd::BaseGeometry> quad(new Fwd::BaseGeometry());
        quad->m_positions = Make(corners, 16);
        std::vector<float> normals;
        for (int i = 0; i < 4; ++i) normals.insert(normals.end(), {normal[0], normal[1], normal[2], 0});
        quad->m_normals = Make(normals, 16);
        const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
        auto* ib = new D3D11::StructuredBuffer();
        ib->Create(6, 4, false, false, indices);
        buffers.emplace_back(ib);
        quad->m_indices = ib;
        quad->m_vertexCount = 4;
        quad->m_indexCount = 6;
        const float lo[3] = {-2, -2, 0}, hi[3] = {2, 2, 2};
        quad->SetBounds(lo, hi);
        quads.push_back(quad);
    }

    bool Create()
    {
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Scenegraph::BaseCameraNode>();
        camera->m_projection.m[2][2] = 0.1f;
        camera->m_projection.m[0][0] = 0.5625f; // 16:9
        layer = std::make_unique<Fwd::RenderLayer>();
        const float back[3] = {0, 0, -1}, floor[3] = {0, 1, 0}, side[3] = {1, 0, 0};
        AddQuad({-1.8f, 1, 1, 1, 1.8f, 1, 1, 1, -1.8f, -1, 1, 1, 1.8f, -1, 1, 1}, back);
        AddQuad({-1.8f, -0.8f, 0.2f, 1, 1.8f, -0.8f, 0.2f, 1, -1.8f, -0.8f, 1, 1, 1.8f, -0.8f, 1, 1}, floor);
        AddQuad({-1.2f, 1, 0.2f, 1, -1.2f, 1, 1, 1, -1.2f, -1, 0.2f, 1, -1.2f, -1, 1, 1}, side);
        material.Reset();
        material.m_lit = 1;
        for (int c = 0; c < 4; ++c) material.m_colour[c] = 0.8f;
        for (auto& quad : quads) {
            Fwd::MeshRenderData mesh;
            mesh.m_geometry = quad.Get();
            mesh.m_material = &material;
            meshes.push_back(mesh);
        }
        node = std::make_unique<Fwd::VoxelConeRaytraceNode>();
        grid.m_worldMatrix.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0.6f, 1);
        node->m_boundingBox.AddLink(&grid);
        return true;
    }

    ~Bench()
    {
        if (node) {
            node->m_boundingBox.RemoveLink(&grid);
            node->ReleaseFrameResources();
        }
        node.reset();
        ReleaseManager();
        layer.reset();
        meshes.clear();
        quads.clear();
        buffers.clear();
        if (staging) staging->Release();
        if (device) device->Close();
    }

    void Begin()
    {
        TessBench::BeginDeferredFrame(*this, *camera, *layer, Core::Vector3(0, 0, -5), kWidth, kHeight);
        for (auto& mesh : meshes) manager->AddMeshRenderElement(context.get(), &mesh);
    }

    void Frame(int32_t mode, uint32_t resolution, bool traced)
    {
        Begin();
        node->m_mode = mode;
        node->m_gridResolution = resolution;
        if (traced) node->Render(context.get(), manager);
        TessBench::RunDeferredFrame(*this);
        TessBench::WaitForLayer(*layer, staging, kWidth, kHeight);
        node->ReleaseFrameResources();
    }

    // The generator's steps outside a frame; waits through a read-back of
    // the result's first texel.
    void Steps(int32_t mode, uint32_t resolution, bool trees)
    {
        Begin();
        node->m_mode = mode;
        node->m_gridResolution = resolution;
        node->SetEffect(nullptr);
        node->Render(context.get(), manager);
        manager->PrepareFrame(context.get());
        D3D11::VolumeTexture* result = nullptr;
        if (trees) {
            node->GenerateVoxelTrees(context.get(), manager);
            result = node->GetOcclusionTree() ? node->GetOcclusionTree() : node->GetColourTree(0);
        } else {
            D3D11::VolumeTexture* colours = nullptr;
            result = node->GenerateVoxelConeBuffer(colours, context.get(), manager, resolution);
            Fwd::MeshingPass::GiveBack(colours);
        }
        if (result) {
            Core::Ref<D3D11::Texture> first(new D3D11::Texture());
            first->CreateStaging(1, 1, Gpu::Format(result->GetDesc().Format));
            Gpu::Box box;
            box.right = box.bottom = box.back = 1;
            Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
            gpu->CopySubresourceRegion(first->GetTexture(), 0, 0, 0, 0, result->GetTexture(), 0, &box);
            void* data = nullptr;
            uint32_t pitch = 0;
            if (first->LockRead(0, &data, &pitch, true)) first->Unlock(0);
        }
        if (!trees) Fwd::MeshingPass::GiveBack(result);
        node->ReleaseFrameResources();
        manager->ResetFrame();
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Effects compiled outside the measured frames.
        b.Frame(0, 64, true);
        b.Frame(2, 64, true);
    });
}

// The cones a sample of normal n marches over the six axis directions:
// those of the ten in the normal's frame whose direction has a weight
// above 0.05 along the axis, counted once for each axis they point along.
double DiffuseConesAlongAxes(const Core::Vector3& n)
{
    const Core::Vector3 up = std::fabs(n.y) > 0.9f ? Core::Vector3(0, 0, 1) : Core::Vector3(0, 1, 0);
    const Core::Vector3 t = Core::Cross(n, up).Normalised(), b = Core::Cross(n, t).Normalised();
    float cones[10][4];
    Fwd::VoxelConeRaytraceNode::MakeConeVectors(cones);
    double marched = 0;
    for (const float* c : cones) {
        const Core::Vector3 d = (c[0] * t + c[1] * n + c[2] * b).Normalised();
        for (float component : {d.x, d.y, d.z}) marched += (component > 0.05f) + (-component > 0.05f);
    }
    return marched;
}

// The frame under the GPU timer: the generator's and the tracer's sections,
// per frame, as counters.
void BM_Frame(benchmark::State& state, int32_t mode)
{
    Bench* b = GetBench(state);
    const double floor = TessBench::ProfiledFramesAndFloor(
            state, *b->context, [&] { b->Frame(mode, uint32_t(state.range(0)), true); },
            [](const std::string& name) {
                return name.rfind("GenerateVoxel", 0) == 0 || name.rfind("Trace", 0) == 0;
            });
    b->manager->ResetFrame();
    if (mode == 0) {
        // The occlusion's reads by its own counts: the back wall fills the
        // view, so every pixel is a sample, each of six cones of 20 steps
        // one filtered read, at the plain pass's cost an element.
        const double reads = double(kWidth) * kHeight * 6 * 20;
        state.counters["cone_reads"] = reads;
        state.counters["implied_ms"] = reads * floor * 1e-6;
    } else if (mode == 2) {
        // The diffuse bounce's reads by its own counts: every pixel is the
        // back wall's (normal -z); for each of the six axis directions the
        // cones of its frame that point along the axis (weight above 0.05)
        // march 12 steps, one filtered read a step.
        const double cones = DiffuseConesAlongAxes(Core::Vector3(0, 0, -1));
        const double reads = double(kWidth) * kHeight * cones * 12;
        state.counters["cones_marched"] = cones;
        state.counters["cone_reads"] = reads;
        state.counters["implied_ms"] = reads * floor * 1e-6;
    }
}

void BM_NoTracer(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) b->Frame(0, 64, false);
    b->manager->ResetFrame();
}

void BM_Step(benchmark::State& state, int32_t mode, bool trees)
{
    Bench* b = GetBench(state);
    TessBench::ProfiledFrames(
        state, [&] { b->Steps(mode, uint32_t(state.range(0)), trees); },
        [](const std::string& name) { return name.rfind("GenerateVoxel", 0) == 0; });
}

BENCHMARK_CAPTURE(BM_Frame, AO, 0)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, Diffuse, 2)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoTracer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Step, Voxelise, 0, false)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Step, OcclusionTree, 0, true)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Step, ColourTrees, 2, true)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
