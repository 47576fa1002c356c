// The deferred pass's post chain on one 1920 x 1080 deferred frame
// (DeferredPostBench.h: a floor filling the view with two raised slabs,
// orthographic camera; its material lit, reflective and environment
// mapped), each step run inside the G-buffer pass while the tiles exist and
// followed by the floor it is judged against, one full-screen RGBA16F copy
// pass:
//   Copy             the floor alone
//   ScreenSpaceAO    "Screen Space Ambient Occlusion" (36 samples)
//   HDAO             "HD Ambient Occlusion" (twenty mirrored block pairs)
//   Reflections      "Screen Space Reflections" (lit colour, march, filter)
//   EnvironmentMap   "Environment Map"'s apply; its still 64 x 32
//                    equirectangular image is prefiltered once, in the
//                    warm-up (the "prefilters" counter says how often)
//   Grid             "Grid" on the G-buffer colour target
//   Chain            the five in a row
// Each iteration waits for the GPU (a read-back of one texel). Each step
// prints the taps a pixel its definition reads ("taps"), its own time in
// copies ("floors", the copy after it taken off) and their ratio.
#include "DeferredPostBench.h"
#include "fwd/postfx/EnvironmentMapNode.h"
#include "fwd/postfx/GridPostProcessNode.h"
#include "fwd/postfx/ScreenSpaceReflectionNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

struct Bench : TessBench::DeferredPostBench {
    TessBench::AmbientOcclusionNodes occlusion;
    std::unique_ptr<Fwd::ScreenSpaceReflectionNode> reflections;
    std::unique_ptr<Fwd::EnvironmentMapNode> envmap;
    std::unique_ptr<Fwd::GridPostProcessNode> grid;
    Core::Ref<D3D11::Texture> sky;

    bool Create()
    {
        if (!CreateFrame()) return false;
        material.m_reflections = 1;
        material.m_environmentMaps = 1;
        material.m_roughness = 0.3f;
        material.m_specularity = 0.5f;
        for (int i = 0; i < 4; ++i) material.m_specularColour[i] = 1.0f;
        manager->m_deferredShading = true;

        if (!occlusion.Create()) return false;
        reflections = std::make_unique<Fwd::ScreenSpaceReflectionNode>();
        reflections->m_stepSize.SetValue(3.0f);
        reflections->m_envmapBrightness.SetValue(1.0f);
        grid = std::make_unique<Fwd::GridPostProcessNode>();
        grid->m_lineWidth.SetValue(0.1f);
        grid->m_contrast.SetValue(0.5f);

        // The sky: blue above the horizon, grey below.
        constexpr uint32_t w = 64, h = 32;
        std::vector<float> texels(size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                float* t = &texels[(size_t(y) * w + x) * 4];
                const bool above = y < h / 2;
                t[0] = above ? 0.2f : 0.4f;
                t[1] = above ? 0.4f : 0.4f;
                t[2] = above ? 1.0f : 0.4f;
                t[3] = 1.0f;
            }
        sky.Reset(new D3D11::Texture());
        if (!sky->Create(w, h, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(), w * 16, Gpu::FORMAT_UNKNOWN,
                         false, Gpu::FORMAT_UNKNOWN))
            return false;
        envmap = std::make_unique<Fwd::EnvironmentMapNode>();
        envmap->m_brightness.SetValue(1.0f);
        envmap->m_sampleQuality.SetValue(0.05f);
        envmap->SetSourceTexture(sky.Get());
        return envmap->CurrentEffect();
    }

    ~Bench()
    {
        occlusion.Release();
        reflections.reset();
        envmap.reset();
        grid.reset();
        sky.Reset();
        ReleaseFrame();
    }

    void Chain(Fwd::RenderContext* c, Fwd::RenderManager* m)
    {
        grid->ApplyPostProcess(c, m);
        occlusion.ssao->ApplyPostProcess(c, m);
        occlusion.hdao->ApplyPostProcess(c, m);
        reflections->ApplyPostProcess(c, m);
        envmap->ApplyEnvironmentMap(c, m);
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        b.Frame([&b](Fwd::RenderContext* c, Fwd::RenderManager* m) { // effects compiled, cube made outside
            b.Copy(c);
            b.Chain(c, m);
            b.Wait();
        });
    });
}

// The copy's time an iteration (BM_Copy runs first): the floor the other
// steps are counted in, the mean of its runs (repetitions included).
double g_copyMs = 0.0;
double g_copySumMs = 0.0;
int g_copyRuns = 0;

// Times the work; taps is what the step's own definition reads for each
// pixel (texels of its samples and gathers, bilinear samples counted as
// one), printed with the copies the step took ("floors") and their ratio.
// The copy reads one texel a pixel, so "floors/tap" near 1 or below says
// the step costs what its taps imply.
template <class Work>
void Time(benchmark::State& state, double taps, Work work)
{
    Bench* b = GetBench(state);
    const double ms = b->RunInFrame(state, [&](Fwd::RenderContext* c, Fwd::RenderManager* m) { work(*b, c, m); });
    if (b->envmap) state.counters["prefilters"] = double(b->envmap->GetPrefilterCount());
    if (taps == 0.0) g_copyMs = (g_copySumMs += ms) / ++g_copyRuns;
    state.counters["taps"] = taps;
    if (g_copyMs > 0.0 && taps > 0.0) {
        // The step's own time: the iteration less the copy that follows it.
        const double floors = std::max(ms - g_copyMs, 0.0) / g_copyMs;
        state.counters["floors"] = floors;
        state.counters["floors/tap"] = floors / taps;
    }
}

// Taps a pixel, as the steps are defined: the screen-space occlusion's 36
// hemisphere samples (its half-size depth image, a quarter of a read a
// pixel); the HD occlusion's 20 offsets, each a 2 x 2 block on either side
// (160 depths) and the four neighbour-normal pairs (8); the reflections'
// 64 filter taps, each a colour and a weight read, and the trace's
// colour-and-depth image at half size (its march takes no step here: the
// rays leave towards the eye); the environment map's two trilinear cube
// reads (irradiance and reflection, two levels each) and the slot's
// surface (depth, normal, colour, material record); the grid's one read.
constexpr double kScreenSpaceAOTaps = 36 + 0.25;
constexpr double kHDAOTaps = 160 + 8;
constexpr double kReflectionTaps = 2 * 64 + 0.25;
constexpr double kEnvironmentMapTaps = 2 * 2 + 4;
constexpr double kGridTaps = 1;

void BM_Copy(benchmark::State& state)
{
    Time(state, 0.0, [](Bench&, Fwd::RenderContext*, Fwd::RenderManager*) {});
}

void BM_ScreenSpaceAO(benchmark::State& state)
{
    Time(state, kScreenSpaceAOTaps,
         [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) { b.occlusion.ssao->ApplyPostProcess(c, m); });
}

void BM_HDAO(benchmark::State& state)
{
    Time(state, kHDAOTaps,
         [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) { b.occlusion.hdao->ApplyPostProcess(c, m); });
}

void BM_Reflections(benchmark::State& state)
{
    Time(state, kReflectionTaps,
         [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) { b.reflections->ApplyPostProcess(c, m); });
}

void BM_EnvironmentMap(benchmark::State& state)
{
    Time(state, kEnvironmentMapTaps,
         [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) { b.envmap->ApplyEnvironmentMap(c, m); });
}

void BM_Grid(benchmark::State& state)
{
    Time(state, kGridTaps,
         [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) { b.grid->ApplyPostProcess(c, m); });
}

void BM_Chain(benchmark::State& state)
{
    Time(state, kScreenSpaceAOTaps + kHDAOTaps + kReflectionTaps + kEnvironmentMapTaps + kGridTaps,
         [](Bench& b, Fwd::RenderContext* c, Fwd::RenderManager* m) { b.Chain(c, m); });
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScreenSpaceAO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HDAO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reflections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvironmentMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Chain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
