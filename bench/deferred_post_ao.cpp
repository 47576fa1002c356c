// The two ambient occlusions of the deferred pass over a 1920 x 1080 frame
// (DeferredPostBench.h: a floor filling the view with two raised slabs,
// orthographic camera), each run alone inside the G-buffer pass of one
// frame while the tiles exist, beside the floor they are judged against:
//   Copy                 one full-screen RGBA16F pass reading one texture
//                        and writing another
//   ScreenSpaceAO        the half-resolution depth, the tile list and the
//                        36-sample occlusion of every slot (and one copy)
//   HDAO                 the twenty mirrored block pairs of every slot (and
//                        one copy)
// Each iteration waits for the GPU (a read-back of one texel).
#include "DeferredPostBench.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Tessarine;

struct Bench : TessBench::DeferredPostBench {
    TessBench::AmbientOcclusionNodes occlusion;

    bool Create() { return CreateFrame() && occlusion.Create(); }

    ~Bench()
    {
        occlusion.Release();
        ReleaseFrame();
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        b.Frame([&b](Fwd::RenderContext* c, Fwd::RenderManager* m) { // effects compiled outside the measure
            b.Copy(c);
            b.occlusion.ssao->ApplyPostProcess(c, m);
            b.occlusion.hdao->ApplyPostProcess(c, m);
            b.Wait();
        });
    });
}

void BM_Copy(benchmark::State& state)
{
    GetBench(state)->RunInFrame(state, [](Fwd::RenderContext*, Fwd::RenderManager*) {});
}

void BM_ScreenSpaceAO(benchmark::State& state)
{
    Bench* b = GetBench(state);
    b->RunInFrame(state,
                  [b](Fwd::RenderContext* c, Fwd::RenderManager* m) { b->occlusion.ssao->ApplyPostProcess(c, m); });
}

void BM_HDAO(benchmark::State& state)
{
    Bench* b = GetBench(state);
    b->RunInFrame(state,
                  [b](Fwd::RenderContext* c, Fwd::RenderManager* m) { b->occlusion.hdao->ApplyPostProcess(c, m); });
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScreenSpaceAO)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HDAO)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
