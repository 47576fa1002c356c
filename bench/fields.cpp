// One update of a grid fluid on llvmpipe against the floor of one copy pass
// over the same grid:
//   Floor3D   one pass reading and writing every cell of a 128³ RGBA16F
//             volume (the damping pass with a factor of 1);
//   Update3D  what a field update with a fluid affector runs on 128³: the
//             projection (divergence, 20 Jacobi iterations, gradient), the
//             velocity's self-advection, vorticity confinement (two passes)
//             and the MacCormack advection of the density (three passes):
//             28 full-grid passes;
//   Floor2D   the same copy pass over a 1024² RGBA32F target;
//   Step2D    a 1024² step: projection (divergence, 16 iterations,
//             gradient), vorticity (two passes), the velocity's and the
//             dye's advection: 22 full-grid passes.
//   Water  a step of the height-field water on a 1024² grid (two velocity
//          updates with the nine-point stencil and the normal map: 3
//          passes) against its floor, a cone of height 0 added (every
//          RGBA32F cell read once and written once into a new state
//          texture); the aim: a step within 3 x the floor's time.
// Each iteration is waited for with an event query; the counter "passes"
// is the number of full-grid passes, so the aim reads: an update's time is
// at most 1.5 x passes x its floor's time of the same run. Each case also
// times its floor in the same process ("floor_ms") and prints the update
// as floors beside the floors its passes imply (FieldBenchRun); the GPU
// timer's sections of the update come as counters too.
#include "ComputeBenchDevice.h"
#include "GpuSections.h"
#include "d3d11/Query.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/fields/WaterGPUHeightfieldSolver.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/GpuTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kVolumeSize = 128;
constexpr uint32_t kTargetSize = 1024;

using FieldBenchDevice = TessBench::ComputeBenchDevice;

// Seconds of the body, waited for, averaged over the benchmark's
// iterations, with the GPU timer's sections of each as counters. With a
// floor of the same run (its median of five) beside it: "floor_ms", the
// cost the update's full-grid passes imply at the floor a pass
// ("implied_ms"), and the median iteration and the implied cost in floors
// ("floors", "implied_floors").
template <class Body, class Floor>
void FieldBenchRun(benchmark::State& state, FieldBenchDevice& device, Body body, Floor floor, double passes)
{
    body();
    device.Wait();
    const std::vector<double> ms = device.ProfiledFrames(state, body);
    state.counters["passes"] = passes;
    const double floorMs = device.MedianMs(floor);
    if (ms.empty() || !(floorMs > 0)) return;
    state.counters["floor_ms"] = floorMs;
    state.counters["implied_ms"] = passes * floorMs;
    state.counters["floors"] = ms[ms.size() / 2] / floorMs;
    state.counters["implied_floors"] = passes;
}

// part 0: the floor; 1: the whole update; 2: the projection alone (22
// passes); 3: self-advection and vorticity (3 passes); 4: the MacCormack
// advection (3 passes).
void BM_Field3D(benchmark::State& state)
{
    const int64_t part = state.range(0);
    FieldBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        Fwd::Fluid3DSolver solver;
        solver.SetGridSize(kVolumeSize, kVolumeSize, kVolumeSize, 0, 0, 0);
        D3D11::VolumeTexture* velocity =
                Fwd::FluidPass::BorrowVolume(kVolumeSize, kVolumeSize, kVolumeSize, Gpu::FORMAT_R16G16B16A16_FLOAT);
        D3D11::VolumeTexture* density =
                Fwd::FluidPass::BorrowVolume(kVolumeSize, kVolumeSize, kVolumeSize, Gpu::FORMAT_R16G16B16A16_FLOAT);
        if (!velocity || !density || !solver.GetClassShader()) {
            state.SkipWithError("no volumes or no effect");
            return;
        }
        velocity->ClearUnorderedAccessView(0);
        density->ClearUnorderedAccessView(0);
        Fwd::RenderContext* context = device.m_context.get();
        const float fades[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        const int64_t passes[] = {1, 28, 22, 3, 3};
        FieldBenchRun(
                state, device,
                [&] {
                    if (part == 0) solver.DampenVelocities(0.0f, &velocity, context);
                    if (part == 1 || part == 2) solver.Project(&velocity, context);
                    if (part == 1 || part == 3) {
                        solver.Advect(&velocity, velocity, context, false);
                        solver.ApplyVorticityConfinement(&velocity, context);
                    }
                    if (part == 1 || part == 4) solver.AdvectMacCormack(&density, velocity, context, fades);
                },
                [&] { solver.DampenVelocities(0.0f, &velocity, context); },
                double(passes[std::clamp<int64_t>(part, 0, 4)]));
        Fwd::FluidPass::ReturnVolume(velocity);
        Fwd::FluidPass::ReturnVolume(density);
        solver.ReleaseFrameResources();
        solver.Release();
    }
}

void BM_Field2D(benchmark::State& state)
{
    const bool step = state.range(0) != 0;
    FieldBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        Fwd::Fluid2DSolver solver;
        solver.m_width = solver.m_height = kTargetSize;
        solver.CreateTargets();
        if (!solver.m_velocity || !solver.m_density || !solver.GetClassShader()) {
            state.SkipWithError("no targets or no effect");
            return;
        }
        Fwd::RenderContext* context = device.m_context.get();
        const auto floor = [&] { solver.DampenVelocities(0.0f, &solver.m_velocity, context); };
        FieldBenchRun(
                state, device,
                [&] {
                    if (!step) {
                        floor();
                        return;
                    }
                    solver.Project(&solver.m_velocity, context);
                    solver.ApplyVorticity(&solver.m_velocity, context);
                    solver.Advect(&solver.m_velocity, solver.m_velocity, context, true);
                    solver.Advect(&solver.m_density, solver.m_velocity, context, true);
                },
                floor, step ? 22 : 1);
        solver.ReleaseTargets();
        solver.Release();
    }
}

void BM_Water(benchmark::State& state)
{
    const bool step = state.range(0) != 0;
    FieldBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        Fwd::WaterGPUHeightfieldSolver solver;
        Fwd::RenderContext* context = device.m_context.get();
        context->m_time = 1.0f;
        solver.SetGridSize(kTargetSize, kTargetSize);
        solver.Step(context, 0.0f, true, nullptr, nullptr);
        if (!solver.GetStateTexture() || !solver.GetNormalMap()) {
            state.SkipWithError("no water textures or no effect");
            return;
        }
        solver.AddForcePosition(context, 0.0f, 0.0f, 0.1f, 1.0f);
        const auto floor = [&] { solver.AddForcePosition(context, 0.0f, 0.0f, 0.1f, 0.0f); };
        FieldBenchRun(
                state, device,
                [&] {
                    if (step) solver.Step(context, 1.0f / 60.0f, true, nullptr, nullptr);
                    else floor();
                },
                floor, step ? 3 : 1);
        solver.ReleaseTextures();
    }
}

BENCHMARK(BM_Field3D)->ArgName("part")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Field2D)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Water)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
