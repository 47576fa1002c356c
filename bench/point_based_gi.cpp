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
// Each iteration waits for the GPU (a read-back of the composed image);
// sections_ms sums the outermost sections, untimed_ms is the rest of the
// frame's wall time.
// The first frames (the cache alone, then the bounce until its four frames
// of history exist) are timed one by one before the measured frames:
// first_N_ms and the memory the render-target cache grew by (first_N_MB),
// with first_sections_ms and first_untimed_ms over them.
// The bounce's least cost by its own counts ("implied_ms"): the frame's
// samples S (read back) each rasterise into an M x M micro-buffer that is
// cleared, dilated and reduced (3 S M^2 texel passes) after a coarsest
// level of 8^3 cell tests (S 512) and, for every cell a level refines
// (read back from the node's counts, "refined_k" from the coarsest level,
// "refined_finest" those whose points are drawn), tests of its eight
// children ("cell_visits" in all); each such element costs what an element
// of a plain compute pass costs (a pass of 16,777,216 elements reading two
// buffers and writing one, measured in the same run, "floor_ns"). The
// finest cells' points are left out, so this is a lower bound;
// "implied_corners_ms" counts each visit as its eight projected corners.
#include "GiBenchScenes.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/raytrace/PointBasedGINode.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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
        gi->m_countRefinedCells = true;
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

    // The first frames one by one: wall time and the cache's growth.
    struct FirstFrame {
        double ms, newMB;
    };
    std::vector<FirstFrame> firstFrames;
    std::unique_ptr<TessBench::GpuSections> firstSections;
    void TimedFrame(bool bounce)
    {
        if (!firstSections) firstSections = std::make_unique<TessBench::GpuSections>();
        firstSections->BeginFrame();
        D3D11::RenderTargetCache* targets = device->GetRenderTargetCache();
        const double before = targets ? double(targets->GetMemoryUsed()) : 0.0;
        const auto start = std::chrono::steady_clock::now();
        Frame(bounce);
        Finish();
        firstSections->EndFrame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double after = targets ? double(targets->GetMemoryUsed()) : 0.0;
        firstFrames.push_back({ms, (after - before) / 1024.0});
    }

    // The samples of the bounce's newest frame.
    uint32_t SampleCount()
    {
        D3D11::RawBuffer* count = gi->GetSampleCount(0);
        const std::vector<uint32_t> words = count ? ReadWords(count->GetBuffer()) : std::vector<uint32_t>();
        return words.empty() ? 0 : words[0];
    }
    // The cells each hierarchy level refined in the newest frame, over
    // every micro-buffer pass, the coarsest level first.
    std::vector<double> RefinedCells()
    {
        constexpr uint32_t kLevels = Fwd::PointBasedGINode::kTopLevel + 1;
        D3D11::RawBuffer* counts = gi->GetRefineCounts();
        const std::vector<uint32_t> words = counts ? ReadWords(counts->GetBuffer()) : std::vector<uint32_t>();
        std::vector<double> levels(kLevels, 0.0);
        for (size_t i = 0; i < words.size(); ++i) levels[i % kLevels] += words[i];
        return levels;
    }
    std::vector<uint32_t> ReadWords(Gpu::Buffer* buffer)
    {
        Gpu::BufferDesc desc;
        buffer->GetDesc(&desc);
        Gpu::BufferDesc stagingDesc;
        stagingDesc.ByteWidth = desc.ByteWidth;
        stagingDesc.Usage = Gpu::USAGE_STAGING;
        stagingDesc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Platform::Ref<Gpu::Buffer> copy;
        if (device->GetDevice()->CreateBuffer(&stagingDesc, nullptr, copy.Put()) != Gpu::S_OK || !copy) return {};
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        gpu->CopyResource(copy, buffer);
        Gpu::MappedSubresource mapped;
        std::vector<uint32_t> words(desc.ByteWidth / 4);
        if (gpu->Map(copy, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            std::memcpy(words.data(), mapped.pData, words.size() * 4);
            gpu->Unmap(copy, 0);
        } else {
            words.clear();
        }
        return words;
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Effects compiled and every buffer of the history made outside the
        // measured frames.
        b.TimedFrame(false);
        for (uint32_t i = 0; i <= Fwd::PointBasedGINode::kHistoryFrames; ++i) b.TimedFrame(true);
        if (b.firstSections) b.firstSections->Flush();
    });
}

// Frames under the GPU timer: the sections whose names pass the filter,
// per frame, as counters, and the plain pass's cost an element around them.
template <typename Filter>
double ProfiledFrames(benchmark::State& state, bool bounce, Filter keep)
{
    Bench* b = GetBench(state);
    const double floor = TessBench::ProfiledFramesAndFloor(
            state, *b->context,
            [&] {
                b->Frame(bounce);
                b->Finish();
            },
            keep);
    b->manager->ResetFrame();
    return floor;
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
    const double floor = ProfiledFrames(state, true, [](const std::string& name) {
        return name.rfind("PBGI", 0) == 0 || name == "ClearMicroBuffers" || name == "DilateAoSamples"
               || name == "ReduceAoSamples";
    });
    Bench* b = GetBench(state);
    // The first frames' sections and the rest of their wall time.
    if (b->firstSections) b->firstSections->Report(state, [](const std::string&) { return false; }, "first_");
    for (size_t i = 0; i < b->firstFrames.size(); ++i) {
        state.counters["first_" + std::to_string(i) + "_ms"] = b->firstFrames[i].ms;
        state.counters["first_" + std::to_string(i) + "_MB"] = b->firstFrames[i].newMB;
    }
    const double samples = b->SampleCount(), edge = Fwd::PointBasedGINode::MicroBufferEdge(b->gi->m_tileSize);
    // Each cell refined at a level has its eight children visited at the
    // next; those refined at the finest level have their points drawn.
    const std::vector<double> refined = b->RefinedCells();
    double visits = samples * 512.0;
    for (size_t k = 0; k + 1 < refined.size(); ++k) {
        state.counters["refined_" + std::to_string(k)] = refined[k];
        visits += 8.0 * refined[k];
    }
    if (!refined.empty()) state.counters["refined_finest"] = refined.back();
    state.counters["samples"] = samples;
    state.counters["cell_visits"] = visits;
    state.counters["implied_ms"] = (3.0 * samples * edge * edge + visits) * floor * 1e-6;
    // The same with each visit counted as its eight projected corners.
    state.counters["implied_corners_ms"] = (3.0 * samples * edge * edge + 8.0 * visits) * floor * 1e-6;
}

} // namespace

BENCHMARK(BM_PointCacheFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointBasedGIFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
