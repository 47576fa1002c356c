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
#include "GiBenchScenes.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/raytrace/PointBasedGINode.h"
#include "fwd/raytrace/PointCacheNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 640, kHeight = 360;

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Scenegraph::BaseCameraNode> camera;
    std::unique_ptr<Fwd::RenderLayer> layer;
    TessBench::BenchSurface floor, wall;
    std::unique_ptr<Fwd::PointCacheNode> cache;
    std::unique_ptr<Fwd::PointBasedGINode> gi;
    Core::Ref<D3D11::Texture> staging;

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
        floor.Make({-0.9f, -0.5f, -0.9f, 1, -0.9f, -0.5f, 0.9f, 1, 0.9f, -0.5f, 0.9f, 1, 0.9f, -0.5f, -0.9f, 1}, up,
                 white);
        wall.Make({-0.5f, -0.5f, -0.9f, 1, -0.5f, 0.7f, -0.9f, 1, -0.5f, 0.7f, 0.9f, 1, -0.5f, -0.5f, 0.9f, 1}, side,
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
        floor.Release();
        wall.Release();
        staging.Reset();
        if (device) device->Close();
    }

    void Frame(bool bounce)
    {
        TessBench::BeginDeferredFrame(*this, *camera, *layer, Core::Vector3(0, 2, 0), kWidth, kHeight);
        Scenegraph::LightRecord sun;
        sun.kind = 0;
        sun.direction = Core::Vector3(-0.8f, -0.6f, 0.0f);
        sun.colour[0] = sun.colour[1] = sun.colour[2] = sun.colour[3] = 1;
        context->m_lights.PushBack(sun);
        for (TessBench::BenchSurface* s : {&floor, &wall}) {
            context->m_currentNode = &s->node;
            manager->AddMeshRenderElement(context.get(), &s->mesh);
        }
        context->m_currentNode = nullptr;
        cache->Render(context.get(), manager);
        if (bounce) gi->Render(context.get(), manager);
        TessBench::RunDeferredFrame(*this);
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
    TessBench::ProfiledFrames(
        state,
        [&] {
            b->Frame(bounce);
            b->Finish();
        },
        keep);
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
