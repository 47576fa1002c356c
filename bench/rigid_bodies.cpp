// One 1/60 s frame of 8,192 rigid boxes on llvmpipe (four substeps) against
// the floor of one pass per substep that copies the 104-byte records:
//   Floor    four copies of the body buffer (one per substep);
//   Apart    boxes on a lattice 2 units apart, none touching another;
//   Stacked  boxes in columns 1 unit apart resting on each other and
//            their side neighbours (about six neighbours each).
// Each iteration is waited for with an event query; the solver's sections
// (each substep's grid build and its solve) come from the GPU timer. The aim reads: Apart
// takes at most 5 x Floor; Stacked is reported.
#include "ComputeBenchDevice.h"
#include "GpuSections.h"
#include "core/system/Ref.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/objects/ObjectComputePass.h"
#include "fwd/shaders/fields/RigidBodyShared.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Tessarine;

constexpr uint32_t kBodies = 8192;

std::vector<Fwd::ShaderShared::RigidBody> MakeBodies(bool stacked)
{
    std::vector<Fwd::ShaderShared::RigidBody> bodies(kBodies);
    for (uint32_t i = 0; i < kBodies; ++i) {
        Fwd::ShaderShared::RigidBody& b = bodies[i];
        const uint32_t x = i % 32, z = (i / 32) % 32, y = i / 1024;
        const float spacing = stacked ? 0.999f : 2.0f;
        b.m_position = {float(x) * spacing - 16.0f, 0.5f + float(y) * (stacked ? 1.0f : 2.0f),
                        float(z) * spacing - 16.0f};
        b.m_rotQuat = {0, 0, 0, 1};
        b.m_size = {0.5f, 0.5f, 0.5f};
        b.m_radius = 0.866025388f;
        b.m_torque = {0.00001f, 0.00001f, 0.00001f};
        b.m_id = i;
    }
    return bodies;
}

// range(0): 0 the floor, 1 apart, 2 stacked.
void BM_RigidBodyFrame(benchmark::State& state)
{
    TessBench::ComputeBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no render device");
        return;
    }
    {
        const int64_t part = state.range(0);
        const auto bodies = MakeBodies(part == 2);
        Core::Ref<D3D11::StructuredBuffer> start(
            Fwd::ObjectCompute::Make(kBodies, sizeof(bodies[0]), bodies.data(), true));
        Core::Ref<D3D11::StructuredBuffer> copy(Fwd::ObjectCompute::Make(kBodies, sizeof(bodies[0]), bodies.data(), true));
        Fwd::RigidBodySolverShader solver;
        if (!start || !copy || !solver.Effect()) {
            state.SkipWithError("no buffers or no effect");
            return;
        }
        const auto frame = [&] {
            if (part == 0) {
                for (int i = 0; i < 4; ++i) Fwd::ObjectCompute::Copy(copy.Get(), start.Get());
                return;
            }
            solver.SetBodies(start.Get(), kBodies);
            solver.Step(device.m_context.get(), nullptr, nullptr, nullptr);
        };
        frame();
        device.Wait();
        TessBench::GpuSections sections;
        for (auto _ : state) {
            sections.BeginFrame();
            frame();
            if (!device.Wait()) {
                state.SkipWithError("the passes did not finish");
                break;
            }
            sections.EndFrame();
        }
        sections.Report(state, [](const std::string&) { return true; });
        state.counters["substeps"] = 4;
    }
}
BENCHMARK(BM_RigidBodyFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
