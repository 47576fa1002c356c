// The stylising post effects as a layer's chain at 1920 x 1080 RGBA8 on
// the machine's GPU (llvmpipe here): Pixellate (34 cells down, 60 across),
// Dither (ordered), VHS Scanlines and Sharpen, each node's
// ProcessColourBuffer on the buffer the one before handed on, waited for by
// a one-texel read-back. Each node alone as well, with the error-diffusion
// dither beside one full-screen pass (Invert): its five dispatches and
// output pass should cost at most ten such passes. The chain's argument 1
// and node 6 draw the pixellate through the pass that reads every setting
// (its form before each setting had a pass of its own). Each node and the chain
// print the texels their passes read a pixel ("taps") and their time in
// single passes ("floors").
// Beside it ffmpeg's CPU chain "scale=60:34:flags=neighbor,
// scale=1920:1080:flags=neighbor,unsharp=7:7:1.0,noise=alls=10" over 100
// frames of its testsrc2 source, timed by its own -benchmark (real time)
// minus a run of the source alone, reported per frame (aim: ours within
// 2 x).
#include "FfmpegBench.h"
#include "PostChainBench.h"
#include "fwd/postfx/DitherPostProcessNode.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/postfx/StylisePostProcessNodes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace Tessarine;

struct Bench : TessBench::PostChainBench {
    std::unique_ptr<Fwd::PixellatePostProcess> pixellate;
    std::unique_ptr<Fwd::PixellatePostProcess> pixellateGeneral;
    std::unique_ptr<Fwd::DitherPostProcessNode> ordered;
    std::unique_ptr<Fwd::DitherPostProcessNode> diffusion;
    std::unique_ptr<Fwd::VHSScanlinePostProcess> scanlines;
    std::unique_ptr<Fwd::SharpenPostProcess> sharpen;
    std::unique_ptr<Fwd::InvertPostProcess> invert;

    bool Create()
    {
        if (!CreateChainRenderer()) return false;
        device->SetViewportRect(0, 0, kWidth, kHeight);
        // A colour gradient across and down.
        FillPicture([](uint32_t x, uint32_t y, uint8_t* p) {
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            p[2] = uint8_t(255 - x * 128 / kWidth);
            p[3] = 255;
        });
        pixellate = std::make_unique<Fwd::PixellatePostProcess>();
        pixellate->m_resolution.SetValue(34.0f);
        pixellate->m_quantisationSteps.SetValue(32.0f);
        // The same, through the one pass that reads every setting.
        pixellateGeneral = std::make_unique<Fwd::PixellatePostProcess>();
        pixellateGeneral->m_resolution.SetValue(34.0f);
        pixellateGeneral->m_quantisationSteps.SetValue(32.0f);
        pixellateGeneral->m_passPerSetting = false;
        ordered = std::make_unique<Fwd::DitherPostProcessNode>();
        diffusion = std::make_unique<Fwd::DitherPostProcessNode>();
        diffusion->m_mode = Fwd::DitherPostProcessNode::kModeErrorDiffusion;
        scanlines = std::make_unique<Fwd::VHSScanlinePostProcess>();
        scanlines->m_amount.SetValue(1.0f);
        scanlines->m_intensity.SetValue(1.5f);
        scanlines->m_scaleX.SetValue(0.5f);
        scanlines->m_scaleY.SetValue(0.5f);
        sharpen = std::make_unique<Fwd::SharpenPostProcess>();
        sharpen->m_amount.SetValue(1.0f);
        sharpen->m_radius.SetValue(1.0f);
        invert = std::make_unique<Fwd::InvertPostProcess>();
        return CreateReadBack();
    }

    ~Bench()
    {
        invert.reset();
        sharpen.reset();
        scanlines.reset();
        diffusion.reset();
        ordered.reset();
        pixellateGeneral.reset();
        pixellate.reset();
        ReleaseManager();
    }

    // 0 pixellate, 1 ordered dither, 2 error diffusion, 3 scanlines, 4
    // sharpen, 5 invert (one full-screen pass), 6 pixellate through the
    // pass that reads every setting (the same pixels).
    std::array<Fwd::BasePostProcessNode*, 7> Nodes()
    {
        return {pixellate.get(), ordered.get(),  diffusion.get(),       scanlines.get(),
                sharpen.get(),   invert.get(),   pixellateGeneral.get()};
    }
    // The chain; general: its pixellate through the pass that reads every
    // setting.
    void Chain(D3D11::RenderTarget*& buffer, bool general = false)
    {
        Fwd::PixellatePostProcess* first = general ? pixellateGeneral.get() : pixellate.get();
        for (Fwd::BasePostProcessNode* node :
             {static_cast<Fwd::BasePostProcessNode*>(first), static_cast<Fwd::BasePostProcessNode*>(ordered.get()),
              static_cast<Fwd::BasePostProcessNode*>(scanlines.get()), static_cast<Fwd::BasePostProcessNode*>(sharpen.get())})
            node->ProcessColourBuffer(buffer, context.get());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench&) {});
}

// The texels each node's passes read for a pixel, as the effects are
// defined: pixellate the pixel and its cell's sample; ordered dither and
// scanlines the pixel; sharpen two iterations of 7 + 7 blur taps and the
// apply's two reads; invert 1. The error diffusion's dispatches are not
// counted (0).
constexpr std::array<double, 7> kNodeTaps = {2, 1, 0, 1, 2 * 14 + 2, 1, 2};

// One full-screen pass (the invert), measured first: the floor, the mean
// of its runs (repetitions included).
double g_passMs = 0.0;
double g_passSumMs = 0.0;
int g_passRuns = 0;

void BM_StyliseChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    const bool general = state.range(0) != 0;
    const double ms = TessBench::TimeOnFreshBuffers(
            state, *b, [b, general](D3D11::RenderTarget*& buffer) { b->Chain(buffer, general); });
    TessBench::CountAgainstFloor(state, ms, g_passMs, kNodeTaps[0] + kNodeTaps[1] + kNodeTaps[3] + kNodeTaps[4]);
}

void BM_StyliseNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    const size_t node = size_t(state.range(0));
    const double ms = TessBench::TimeNodeOnFreshBuffers(state, *b, b->Nodes()[node]);
    if (node == 5) g_passMs = (g_passSumMs += ms) / ++g_passRuns;
    TessBench::CountAgainstFloor(state, ms, g_passMs, kNodeTaps[node]);
}

void BM_FfmpegChain(benchmark::State& state)
{
    const std::string filters =
            "scale=60:34:flags=neighbor,scale=1920:1080:flags=neighbor,unsharp=7:7:1.0,noise=alls=10";
    TessBench::RunFfmpegChain(state, Bench::kWidth, Bench::kHeight, Bench::kFfmpegFrames, filters);
}

BENCHMARK(BM_StyliseNode)->Arg(5)->DenseRange(0, 4)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StyliseChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
