// Voxel global illumination on llvmpipe.
//   Frame/R        a deferred frame of 640 x 360 inside a closed box of
//                  twelve quads (a red and a green wall) lit by a point
//                  light, its "Triangle Octree" kept (built once) with a
//                  light cache, and "Voxel Global Illumination" at
//                  resolution R; the frame's sections (GPU timer, per
//                  frame) as counters: the node's whole pass
//                  ("SampleLightImportanceMap"), its injection, sweeps,
//                  gathers, blend and output, and the light cache's two
//                  passes; the cost the node's counts imply at the
//                  per-element cost of a plain compute pass of the same
//                  run (implied_*_ms, floor_ns; see BM_Frame)
//   NoGI           the same frame without the node
//   LitCells       the same frame without the node, its light moved a
//                  little every frame, so that the octree lights its
//                  cells again each time (sections as in Frame; its
//                  cell G-buffer keeps); the cost of the octree's two
//                  cell passes at one floor element a cell
//                  (implied_gbuffer_ms) and a cell and light
//                  (implied_lit_ms), beside Frame's implied_gbuffer_ms
//   Propagation/R  the sweeps of the six axis volumes alone (R
//                  dispatches, a step of all six each) from injected
//                  volumes of one occupied voxel layer
// Each iteration waits for the GPU (a read-back).
#include "GiBenchScenes.h"
#include "d3d11/Query.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
using namespace TessBench;
namespace Gpu = Platform::Gpu;
using VGI = Fwd::VoxelGlobalIlluminationNode;

constexpr uint32_t kWidth = 640, kHeight = 360;

struct Bench : BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    BenchSurface quads[12];
    std::unique_ptr<Fwd::TriangleOctreeNode> octree;
    std::unique_ptr<VGI> gi;
    Core::Ref<D3D11::Texture> staging;
    float time = 0.0f;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Scenegraph::BaseCameraNode>();
        camera->m_view.SetLookAt(Core::Vector3(-0.5f, -0.3f, 0.7f), Core::Vector3(0.3f, 0.1f, -0.6f),
                                 Core::Vector3(0, 1, 0));
        camera->m_projection.SetPerspectiveFovLH(1.2f, float(kWidth) / float(kHeight), 0.02f, 10.0f);
        layer = std::make_unique<Fwd::RenderLayer>();
        // Each face of the box in two halves, facing in: -x red, +x green.
        const float h = 0.8f;
        int q = 0;
        for (int a = 0; a < 3; ++a)
            for (int side : {-1, 1}) {
                const int b = (a + 1) % 3, c = (a + 2) % 3;
                float normal[3] = {0, 0, 0}, colour[3] = {0.9f, 0.9f, 0.9f};
                normal[a] = -float(side);
                if (a == 0) colour[0] = side < 0 ? 0.9f : 0.1f, colour[1] = side < 0 ? 0.1f : 0.9f, colour[2] = 0.1f;
                for (float lo : {-h, 0.0f}) {
                    const float span[4][2] = {{lo, -h}, {lo + h, -h}, {lo + h, h}, {lo, h}};
                    std::vector<float> corners;
                    for (const auto& s : span) {
                        float p[4] = {0, 0, 0, 1};
                        p[a] = float(side) * h, p[b] = s[0], p[c] = s[1];
                        corners.insert(corners.end(), p, p + 4);
                    }
                    quads[q++].Make(corners, normal, colour);
                }
            }
        octree = std::make_unique<Fwd::TriangleOctreeNode>();
        octree->m_hasLightCache = true;
        octree->m_dynamic = false;
        gi = std::make_unique<VGI>();
        gi->m_triangleOctree.AddLink(octree.get());
        for (Scenegraph::Envelope* e : {&gi->m_previousFrameBlend, &gi->m_emissiveSurfaceIntensityScale,
                                        &gi->m_indirectIlluminationScale, &gi->m_directIlluminationScale})
            e->SetValue(e->GetDefaultValue());
        staging.Reset(new D3D11::Texture());
        return staging->CreateStaging(kWidth, kHeight, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    ~Bench()
    {
        ReleaseManager();
        if (gi) {
            gi->m_triangleOctree.RemoveLink(octree.get());
            gi->ReleaseFrameResources();
        }
        if (octree) octree->ReleaseFrameResources();
        gi.reset();
        octree.reset();
        layer.reset();
        for (BenchSurface& quad : quads) quad.Release();
        staging.Reset();
        if (device) device->Close();
    }

    // The light-cache texels that hold a cell (world position's w set).
    uint64_t LiveCells()
    {
        D3D11::RenderTarget* positions = octree->GetLightCacheLayer().m_worldPositionTarget;
        if (!positions) return 0;
        Core::Ref<D3D11::Texture> read(new D3D11::Texture());
        if (!read->CreateStaging(positions->GetWidth(), positions->GetHeight(), Gpu::FORMAT_R32G32B32A32_FLOAT))
            return 0;
        D3D11::RenderDevice::GetGpuContext()->CopyResource(read->GetTexture(), positions->GetTexture()->GetTexture());
        void* data = nullptr;
        uint32_t pitch = 0;
        uint64_t live = 0;
        if (!read->LockRead(0, &data, &pitch, true)) return 0;
        for (uint32_t y = 0; y < positions->GetHeight(); ++y) {
            const float* row = reinterpret_cast<const float*>(static_cast<const uint8_t*>(data) + size_t(y) * pitch);
            for (uint32_t x = 0; x < positions->GetWidth(); ++x) live += row[x * 4 + 3] >= 0.5f ? 1 : 0;
        }
        read->Unlock(0);
        return live;
    }

    uint32_t frames = 0;

    void Frame(uint32_t resolution, bool bounce, bool moveLight = false)
    {
        BeginDeferredFrame(*this, *camera, *layer, Core::Vector3(0.3f, 0.1f, -0.6f), kWidth, kHeight);
        // Past the first frames the octree stays as it was built.
        context->m_time = time;
        time += 0.05f;
        Scenegraph::LightRecord light;
        light.kind = Scenegraph::kLightOmni;
        light.position = Core::Vector3(moveLight && (++frames & 1) ? 0.11f : 0.1f, 0.5f, 0.05f);
        light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 1;
        context->m_lights.PushBack(light);
        for (BenchSurface& quad : quads) {
            context->m_currentNode = &quad.node;
            manager->AddMeshRenderElement(context.get(), &quad.mesh);
        }
        context->m_currentNode = nullptr;
        octree->Render(context.get(), manager);
        gi->m_requestedResolution = resolution;
        if (bounce) gi->Render(context.get(), manager);
        RunDeferredFrame(*this);
        if (D3D11::RenderTarget* composed = layer->GetCompositionBuffer())
            WaitForGpu(*staging, *composed->GetTexture());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return GetShared(g_bench, state, [](Bench& b) {
        for (int i = 0; i < 3; ++i) b.Frame(64, true); // effects compiled, the octree settled
    });
}

void BM_Frame(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const uint32_t r = uint32_t(state.range(0));
    b->Frame(r, true); // volumes of this size
    static const std::set<std::string> kSections = {
        "SampleLightImportanceMap",  "GenerateVoxelIlluminationTexture", "AdvectVoxelIllumination",
        "SampleVoxelIlluminationAxisMap", "BlendVoxelIllumination", "OutputVoxelIllumination",
        "GenerateCellGBuffers",      "LightCells", "MarkCellOrdinals", "MarkCellTexels", "CarryCellBounce"};
    const double floor = 1e-6 * ProfiledFramesAndFloor(
            state, *b->context, [&] { b->Frame(r, true); },
            [](const std::string& name) { return kSections.count(name) > 0; });
    b->manager->ResetFrame();
    // The node's sections: its pass, the cell mask and the carry before
    // it, the blend and the output.
    double node = 0.0;
    for (const char* name : {"SampleLightImportanceMap", "MarkCellTexels", "CarryCellBounce", "BlendVoxelIllumination",
                             "OutputVoxelIllumination"})
        if (auto it = state.counters.find(std::string(name) + "_ms"); it != state.counters.end()) node += it->second;
    state.counters["node_ms"] = node;
    // The node's work by its own counts, each part as elements of a plain
    // pass of the same run (floor_ns, ms an element here): the injection writes the six
    // directions' R^3 voxels; a sweep step blurs each voxel of its layer
    // sideways and up (two elements a voxel and direction; taps: 7 + 7
    // and the voxel's injected light); the gathers read each direction's
    // volume once (one filtered read) at every screen pixel and every
    // light-cache texel; the blend runs over the light cache, the output
    // over the screen. The *_cells_* figures count the light cache's
    // cells (the texels that hold one, cache_cells) in place of every
    // texel of its atlas (cache_texels).
    const D3D11::RenderTarget* cells = b->octree->GetLightCacheLayer().m_worldPositionTarget;
    const double voxels = double(r) * r * r * VGI::kDirections, pixels = double(kWidth) * kHeight,
                 texels = cells ? double(cells->GetWidth()) * cells->GetHeight() : 0.0, live = double(b->LiveCells());
    const double gathers = VGI::kDirections * (pixels + texels), cellGathers = VGI::kDirections * (pixels + live);
    state.counters["cache_texels"] = texels;
    state.counters["cache_cells"] = live;
    // The octree's cell G-buffer, when it is drawn: one element a cell
    // (each reads its cell's maps, triangle and material and writes five
    // targets).
    state.counters["implied_gbuffer_ms"] = live * floor;
    state.counters["implied_cells_gather_ms"] = cellGathers * floor;
    state.counters["implied_cells_taps_ms"] = (16.0 * voxels + cellGathers + live + pixels) * floor;
    state.counters["implied_inject_ms"] = voxels * floor;
    state.counters["implied_sweep_ms"] = 2.0 * voxels * floor;
    state.counters["implied_sweep_taps_ms"] = 15.0 * voxels * floor;
    state.counters["implied_gather_ms"] = gathers * floor;
    state.counters["implied_ms"] = (3.0 * voxels + gathers + texels + pixels) * floor;
    state.counters["implied_taps_ms"] = (16.0 * voxels + gathers + texels + pixels) * floor;
}

void BM_NoGI(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) b->Frame(64, false);
    b->manager->ResetFrame();
}

void BM_LitCells(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const double floor = 1e-6 * ProfiledFramesAndFloor(
            state, *b->context, [&] { b->Frame(64, false, true); },
            [](const std::string& name) {
                return name == "GenerateCellGBuffers" || name == "LightCells" || name == "MarkCellOrdinals";
            });
    b->manager->ResetFrame();
    // A lower bound: a cell and light is a ray through the octree, here
    // counted as one floor element.
    const double live = double(b->LiveCells());
    state.counters["cache_cells"] = live;
    state.counters["implied_gbuffer_ms"] = live * floor;
    state.counters["implied_lit_ms"] = live * floor;
}

void BM_Propagation(benchmark::State& state)
{
    Bench* b = GetBench(state);
    const uint32_t r = uint32_t(state.range(0));
    auto y = Fwd::BaseShader::CreateFromEmbedded(VGI::kAdvectYEffectName);
    // The six directions' injections stacked along z, the middle layer of
    // each emitting.
    const size_t layer = size_t(r) * r;
    std::vector<float> voxels(layer * r * VGI::kDirections * 4, 0.0f);
    for (size_t k = 0; k < size_t(VGI::kDirections); ++k)
        for (size_t i = 0; i < layer; ++i)
            for (int c = 0; c < 4; ++c) voxels[((k * r + r / 2) * layer + i) * 4 + c] = 1.0f;
    Core::Ref<D3D11::VolumeTexture> injection(new D3D11::VolumeTexture());
    const bool made = injection->Create(r, r, r * VGI::kDirections, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0,
                                        voxels.data(), r * 16, Gpu::FORMAT_R32G32B32A32_FLOAT, false);
    if (!y || !made) {
        state.SkipWithError("no effect or volume");
        return;
    }
    D3D11::Query done;
    done.Create(Gpu::QUERY_EVENT);
    for (auto _ : state) {
        D3D11::VolumeTexture* out[VGI::kDirections] = {};
        const bool swept = VGI::PropagateAll(b->context.get(), y.Get(), injection.Get(), r, out);
        for (D3D11::VolumeTexture*& volume : out) Fwd::ReturnFieldVolume(volume);
        done.End();
        if (!swept || !done.GetResult()) {
            state.SkipWithError("the sweep did not run");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_Frame)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoGI)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LitCells)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Propagation)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

static int RunSuite(int argc, char** argv) { return RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
