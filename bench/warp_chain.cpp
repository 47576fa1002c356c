// The image warps at 1920 x 1080 RGBA8 on the machine's GPU (llvmpipe
// here), each node's ProcessColourBuffer on a layer's buffer waited for by
// a one-texel read-back: one full-screen pass ("Invert": a load and a
// store per pixel) as the unit, then Sine, Twirl, Transform Image, Bezier
// warp (64 x 64 cells), Mirror, Bump Map, Stretch, Randomise Tiles and
// Turbulence alone (aim: each single-pass warp within 2 full-screen
// passes), and the
// chain of tests/data/player/warp-chain.script (Transform Image, Twirl,
// Mirror, Four Point Warp). Beside it ffmpeg's CPU chain
// "rotate=0.3,lenscorrection=k1=0.2:k2=0.05,hflip" over 100 frames of its
// testsrc2 source, timed by its own -benchmark (real time) minus a run of
// the source alone, reported per frame (aim: ours within 1.5 x).
#include "FfmpegBench.h"
#include "PostChainBench.h"
#include "fwd/postfx/BumpMapWarpNode.h"
#include "fwd/postfx/ControlPointImageWarpNodes.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/postfx/MirrorPostProcess.h"
#include "fwd/postfx/RandomTilePostProcess.h"
#include "fwd/postfx/SineRippleImageWarpNodes.h"
#include "fwd/postfx/StretchPostProcessNode.h"
#include "fwd/postfx/TurbulenceImageWarpNode.h"
#include "fwd/postfx/TwirlImageWarpNode.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;

constexpr const char* kFfmpegChain = "rotate=0.3,lenscorrection=k1=0.2:k2=0.05,hflip";

struct Bench : TessBench::PostChainBench {
    std::vector<std::unique_ptr<Fwd::BasePostProcessNode>> nodes; // as BM_WarpNode numbers them
    std::unique_ptr<Fwd::TransformPostEffectNode> chainTransform;
    std::unique_ptr<Fwd::TwirlImageWarpNode> chainTwirl;
    std::unique_ptr<Fwd::MirrorPostProcess> chainMirror;
    std::unique_ptr<Fwd::FourPointImageWarpNode> chainFourPoint;

    // Every envelope of the node at its default.
    static void Defaults(Fwd::BasePostProcessNode& node)
    {
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
    }
    template <class T> T* Add(std::unique_ptr<T> node)
    {
        Defaults(*node);
        T* raw = node.get();
        nodes.push_back(std::move(node));
        return raw;
    }

    bool Create()
    {
        if (!CreateChainRenderer()) return false;
        FillGradientGrid();
        Add(std::make_unique<Fwd::InvertPostProcess>());
        Fwd::SineImageWarpNode* sine = Add(std::make_unique<Fwd::SineImageWarpNode>());
        sine->m_displacementAmount.SetValue(0.05f);
        sine->m_falloffRange.SetValue(1000.0f);
        Add(std::make_unique<Fwd::TwirlImageWarpNode>());
        Fwd::TransformPostEffectNode* transform = Add(std::make_unique<Fwd::TransformPostEffectNode>());
        transform->m_rotation.SetValue(0.3f);
        transform->m_scaleX.SetValue(0.8f);
        transform->m_scaleY.SetValue(0.8f);
        Add(std::make_unique<Fwd::BezierImageWarpNode>());
        Add(std::make_unique<Fwd::MirrorPostProcess>());
        Fwd::BumpMapWarpNode* bump = Add(std::make_unique<Fwd::BumpMapWarpNode>());
        bump->m_falloffRange.SetValue(1000.0f);
        Fwd::StretchPostProcessNode* stretch = Add(std::make_unique<Fwd::StretchPostProcessNode>());
        stretch->m_amount.SetValue(0.3f);
        Fwd::RandomTilePostProcess* tiles = Add(std::make_unique<Fwd::RandomTilePostProcess>());
        tiles->m_tileSizeX.SetValue(16.0f);
        tiles->m_tileSizeY.SetValue(16.0f);
        Fwd::TurbulenceImageWarpNode* turbulence = Add(std::make_unique<Fwd::TurbulenceImageWarpNode>());
        turbulence->m_displacementAmount.SetValue(0.05f);
        turbulence->m_falloffRange.SetValue(1000.0f);

        chainTransform = std::make_unique<Fwd::TransformPostEffectNode>();
        Defaults(*chainTransform);
        chainTransform->m_rotation.SetValue(0.3f);
        chainTransform->m_scaleX.SetValue(0.8f);
        chainTransform->m_scaleY.SetValue(0.8f);
        chainTwirl = std::make_unique<Fwd::TwirlImageWarpNode>();
        Defaults(*chainTwirl);
        chainMirror = std::make_unique<Fwd::MirrorPostProcess>();
        Defaults(*chainMirror);
        chainMirror->m_positionX.SetValue(-1.0f);
        chainFourPoint = std::make_unique<Fwd::FourPointImageWarpNode>();
        Defaults(*chainFourPoint);
        const float corners[8] = {0.05f, 0.08f, 0.95f, 0.02f, 0.1f, 0.92f, 0.9f, 0.98f};
        for (int i = 0; i < 8; ++i) chainFourPoint->m_points[i].SetValue(corners[i]);
        return CreateReadBack();
    }

    ~Bench()
    {
        chainFourPoint.reset();
        chainMirror.reset();
        chainTwirl.reset();
        chainTransform.reset();
        nodes.clear();
        ReleaseManager();
    }

    void Chain(D3D11::RenderTarget*& buffer)
    {
        for (Fwd::BasePostProcessNode* node : std::array<Fwd::BasePostProcessNode*, 4>{
                     chainTransform.get(), chainTwirl.get(), chainMirror.get(), chainFourPoint.get()})
            node->ProcessColourBuffer(buffer, context.get());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Compiles every effect outside the measured time.
        b.RunOnce([&b](D3D11::RenderTarget*& warm) {
            for (auto& node : b.nodes) node->ProcessColourBuffer(warm, b.context.get());
            b.Chain(warm);
        });
    });
}

// One node alone: 0 the full-screen pass (Invert), 1 Sine, 2 Twirl, 3
// Transform Image, 4 Bezier, 5 Mirror, 6 Bump Map, 7 Stretch, 8 Randomise
// Tiles, 9 Turbulence (its noise at half size, then the warp). Each
// iteration also times one full-screen pass right before the node, so that
// "passes" (the node's time in full-screen passes) holds under a changing
// load.
void BM_WarpNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    Fwd::BasePostProcessNode* unit = b->nodes[0].get();
    Fwd::BasePostProcessNode* node = b->nodes[size_t(state.range(0))].get();
    double nodeSeconds = 0, unitSeconds = 0;
    auto timed = [b](Fwd::BasePostProcessNode* n) {
        D3D11::RenderTarget* buffer = b->Buffer();
        b->Finish(buffer);
        const auto start = std::chrono::steady_clock::now();
        n->ProcessColourBuffer(buffer, b->context.get());
        b->Finish(buffer);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        b->Cache().UnlockRenderTarget(buffer);
        return took.count();
    };
    for (auto _ : state) {
        unitSeconds += timed(unit);
        const double seconds = timed(node);
        nodeSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    if (unitSeconds > 0) state.counters["passes"] = nodeSeconds / unitSeconds;
}

// The document's chain on a buffer filled before the timing starts.
void BM_WarpChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    TessBench::TimeOnFreshBuffers(state, *b, [b](D3D11::RenderTarget*& buffer) { b->Chain(buffer); }, false);
}

// One iteration: ffmpeg's chain per frame, its source's time taken away.
void BM_FfmpegWarpChain(benchmark::State& state)
{
    TessBench::RunFfmpegChain(state, Bench::kWidth, Bench::kHeight, Bench::kFfmpegFrames, kFfmpegChain);
}

BENCHMARK(BM_WarpNode)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WarpChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegWarpChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
