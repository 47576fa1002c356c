// Point-based global illumination on llvmpipe: a deferred frame of 640 x 360
// seen from above a white floor beside a red wall under a sun, both
// captured by a lit point cache ("Point Density" 1, a grid of 256 cells).
//   PointCacheFrame      the frame with the point cache (capture, cell
//                        sort, lighting, hierarchy) and no bounce; the
//                        cache's sections (GPU timer, per frame) as
//                        counters
//   PointBasedGIFrame    the same frame with the point-based bounce; the
//                        bounce's own sections (GPU timer, per frame) are
//                        reported as counters: the whole bounce, the eight
//                        micro-buffer passes, their hierarchy levels and
//                        points, dilation and reduction
// Each iteration waits for the GPU (a read-back of the composed image).
#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/geometry/BaseGeometry.h"
#include "fwd/raytrace/PointBasedGINode.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/Node.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 640, kHeight = 360;

struct Surface {
    Core::Ref<Fwd::BaseGeometry> geometry{new Fwd::BaseGeometry()};
    Fwd::MaterialShadingState material;
    Fwd::MeshRenderData mesh;
    Scenegraph::Node node;
};

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> buffers;
    Surface floor, wall;
    std::unique_ptr<Fwd::PointCacheNode> cache;
    std::unique_ptr<Fwd::PointBasedGINode> gi;
    Core::Ref<D3D11::Texture> staging;

    void MakeQuad(Surface& s, const std::vector<float>& corners, const float normal[3], const float colour[3])
    {
        auto make = [&](const void* data, uint32_t count, uint32_t stride) {
            auto* b = new D3D11::StructuredBuffer();
            b->Create(count, stride, false, false, data);
            buffers.emplace_back(b);
            return b;
        };
        std::vector<float> normals;
        for (int i = 0; i < 4; ++i) normals.insert(normals.end(), {normal[0], normal[1], normal[2], 0.0f});
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        s.geometry->m_positions = make(corners.data(), 4, 16);
        s.geometry->m_normals = make(normals.data(), 4, 16);
        s.geometry->m_indices = make(indices, 6, 4);
        s.geometry->m_vertexCount = 4;
        s.geometry->m_indexCount = 6;
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        s.geometry->SetBounds(lo, hi);
        s.material.m_lit = 1;
        s.material.m_roughness = 1.0f;
        for (int i = 0; i < 3; ++i) s.material.m_colour[i] = colour[i];
        s.mesh.m_geometry = s.geometry.Get();
        s.mesh.m_material = &s.material;
        s.node.SetEndTime(100000);
    }

    bool Create()
    {
        if (!CreateRenderer()) return false;
        camera = std::make_unique<Scenegraph::BaseCameraNode>();
        // Looking straight down from y = 2 (orthographic, x over the width).
        camera->m_view.SetRows(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 2, 1);
        camera->m_projection.m[0][0] = float(kHeight) / float(kWidth);
        camera->m_projection.m[2][2] = 0.1f;
        layer = std::make_unique<Fwd::RenderLayer>();
        const float up[3] = {0, 1, 0}, side[3] = {1, 0, 0}, white[3] = {1, 1, 1}, red[3] = {1, 0.1f, 0.1f};
        MakeQuad(floor, {-0.9f, -0.5f, -0.9f, 1, -0.9f, -0.5f, 0.9f, 1, 0.9f, -0.5f, 0.9f, 1, 0.9f, -0.5f, -0.9f, 1}, up,
                 white);
        MakeQuad(wall, {-0.5f, -0.5f, -0.9f, 1, -0.5f, 0.7f, -0.9f, 1, -0.5f, 0.7f, 0.9f, 1, -0.5f, -0.5f, 0.9f, 1}, side,
                 red);
        cache = std::make_unique<Fwd::PointCacheNode>();
        cache->m_applyLighting = true;
        cache->m_pointDensity.SetValue(1.0f);
        cache->m_objects.AddLink(&floor.node);
        cache->m_objects.AddLink(&wall.node);
        gi = std::make_unique<Fwd::PointBasedGINode>();
        gi->m_pointCache.AddLink(cache.get());
        gi->m_maxSampleDistance.SetValue(3.0f);
        staging.Reset(new D3D11::Texture());
        return staging->CreateStaging(kWidth, kHeight, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    ~Bench()
    {
        ReleaseManager();
        if (gi) gi->ReleaseFrameResources();
        if (cache) cache->ReleaseFrameResources();
        gi.reset();
        cache.reset();
        layer.reset();
        buffers.clear();
        floor.geometry.Reset();
        wall.geometry.Reset();
        staging.Reset();
        if (device) device->Close();
    }

    void Frame(bool bounce)
    {
        context->BeginFrame();
        context->m_frameWidth = kWidth;
        context->m_frameHeight = kHeight;
        context->m_renderManager = manager;
        context->m_camera = camera.get();
        context->m_view = camera->m_view;
        context->m_projection = camera->m_projection;
        context->m_cameraPosition = Core::Vector3(0, 2, 0);
        context->UpdateViewMatrices();
        manager->ResetFrame();
        for (int32_t type : {-5, 1}) {
            Fwd::RenderPass* pass = manager->GetOrCreateRenderPass(type);
            pass->m_allLayers = 1;
            pass->m_clearFlags = type == -5 ? 7 : 0;
        }
        layer->m_ownDepthBuffer = true;
        layer->m_deferred = true;
        manager->AddRenderLayer(layer.get());
        context->m_currentRenderLayer = layer.get();
        Scenegraph::LightRecord sun;
        sun.kind = 0;
        sun.direction = Core::Vector3(-0.8f, -0.6f, 0.0f);
        sun.colour[0] = sun.colour[1] = sun.colour[2] = sun.colour[3] = 1;
        context->m_lights.PushBack(sun);
        for (Surface* s : {&floor, &wall}) {
            context->m_currentNode = &s->node;
            manager->AddMeshRenderElement(context.get(), &s->mesh);
        }
        context->m_currentNode = nullptr;
        cache->Render(context.get(), manager);
        if (bounce) gi->Render(context.get(), manager);
        manager->PrepareFrame(context.get());
        manager->RenderPreRenderOperations(context.get());
        manager->ExecuteRenderPasses(context.get());
        manager->RenderPostRenderOperations(context.get());
    }

    void Finish()
    {
        D3D11::RenderTarget* composed = layer->GetCompositionBuffer();
        if (composed) TessBench::WaitForGpu(*staging, *composed->GetTexture());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        for (bool bounce : {false, true}) { // effects compiled outside the measured frames
            b.Frame(bounce);
            b.Finish();
        }
    });
}

// Frames under the GPU timer: the sections whose names pass the filter,
// per frame, as counters.
template <typename Filter>
void ProfiledFrames(benchmark::State& state, bool bounce, Filter keep)
{
    Bench* b = GetBench(state);
    D3D11::GPUTimer* timer = D3D11::GPUTimer::m_instance;
    if (timer) timer->SetProfiling(true);
    std::map<std::string, double> totals;
    uint32_t captured = 0, lastFrame = ~0u;
    for (auto _ : state) {
        if (timer) timer->BeginFrame();
        b->Frame(bounce);
        b->Finish();
        if (!timer) continue;
        timer->EndFrame();
        // The capture of a frame some frames back, each counted once.
        const Core::ProfilerCapture& capture = timer->GetCapture();
        if (capture.GetEntries().GetCount() == 0 || capture.GetFrameNumber() == lastFrame) continue;
        lastFrame = capture.GetFrameNumber();
        ++captured;
        for (int32_t i = 0; i < int32_t(capture.GetEntries().GetCount()); ++i) {
            const Core::ProfilerCaptureEntry& e = capture.GetEntries()[i];
            if (keep(e.m_name)) totals[e.m_name] += e.m_gpuMilliseconds;
        }
    }
    if (timer) timer->SetProfiling(false);
    for (const auto& [name, ms] : totals)
        if (captured) state.counters[name + "_ms"] = ms / double(captured);
    b->manager->ResetFrame();
}

// The point cache's own sections: capture, cells, lighting, hierarchy.
void BM_PointCacheFrame(benchmark::State& state)
{
    ProfiledFrames(state, false, [](const std::string& name) {
        return name.rfind("PBGI", 0) == 0 || name == "GenerateFieldMeshVoxels" || name == "GenerateLightingBuffer";
    });
}

void BM_PointBasedGIFrame(benchmark::State& state)
{
    ProfiledFrames(state, true, [](const std::string& name) {
        return name.rfind("PBGI", 0) == 0 || name == "DilateAoSamples" || name == "ReduceAoSamples";
    });
}

} // namespace

BENCHMARK(BM_PointCacheFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointBasedGIFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }
