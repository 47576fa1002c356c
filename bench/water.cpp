// One step of the height-field water on a 1024² grid on llvmpipe against
// the floor of one copy pass over its state texture (RGBA32F, unordered
// access):
//   Floor  a cone of height 0 added: every cell read once and written once
//          into a new state texture, as a step's passes do;
//   Step   a step with normals: two velocity updates (nine-point stencil)
//          and the normal map.
// Each iteration is waited for with an event query; the aim reads: a step
// takes at most 3 x the floor's time of the same run.
#include "ComputeBenchDevice.h"
#include "fwd/fields/WaterGPUHeightfieldSolver.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Tessarine;

constexpr uint32_t kWaterBenchSize = 1024;

void BM_Water(benchmark::State& state)
{
    const bool step = state.range(0) != 0;
    TessBench::ComputeBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        Fwd::WaterGPUHeightfieldSolver solver;
        Fwd::RenderContext* context = device.m_context.get();
        context->m_time = 1.0f;
        solver.SetGridSize(kWaterBenchSize, kWaterBenchSize);
        solver.Step(context, 0.0f, true, nullptr, nullptr);
        if (!solver.GetStateTexture() || !solver.GetNormalMap()) {
            state.SkipWithError("no water textures or no effect");
            return;
        }
        solver.AddForcePosition(context, 0.0f, 0.0f, 0.1f, 1.0f);
        auto body = [&] {
            if (step) solver.Step(context, 1.0f / 60.0f, true, nullptr, nullptr);
            else solver.AddForcePosition(context, 0.0f, 0.0f, 0.1f, 0.0f);
        };
        body();
        device.Wait();
        for (auto _ : state) {
            body();
            if (!device.Wait()) {
                state.SkipWithError("the passes did not finish");
                break;
            }
        }
        solver.ReleaseTextures();
    }
    state.counters["passes"] = step ? 3 : 1;
}

BENCHMARK(BM_Water)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
