// One 1/60 s frame of 8,192 rigid boxes on llvmpipe (four substeps) against
// the floor of one plain compute pass per substep over the bytes of the
// 104-byte records:
//   Floor    four plain passes over 53,248 16-byte elements (one a substep);
//   Apart    boxes on a lattice 2 units apart, none touching another;
//   Stacked  boxes in columns 1 unit apart resting on each other and
//            their side neighbours (about six neighbours each).
// Each iteration is waited for with an event query; the solver's sections
// (each substep's grid build and its solve, and each pass within them)
// come from the GPU timer. The aim reads: Apart takes at most 5 x Floor;
// Stacked is reported.
//
// Beside the measured frame, the cost its own counts imply
// ("implied_ms"): each substep six passes over the bodies (counted at the
// floor's pass, "floor_ms" of the same run), one over the 64^3 grid cells,
// and the surface samples the solver must test, 384 for each box whose
// lowest point is within reach of the ground and 384 for each contact pair
// of the neighbour lists ("pairs", counted on the CPU as the grid finds
// them), each cell and sample at the per-element cost of a plain compute
// pass ("element_ns"). "floors" and "implied_floors" give the median frame
// and the implied cost as floors of the same run; "measured_ms" is the
// median frame and "implied_x" it over "implied_ms". "implied_floor_ms"
// counts the six passes over the bodies at the plain pass's cost an
// element too (a 16-byte element of the records each), without the fixed
// cost of a small pass that the floor frame holds.
#include "ComputeBenchDevice.h"
#include "GiBenchScenes.h"
#include "GpuSections.h"
#include "core/system/Ref.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/RigidBodySolverShader.h"
#include "fwd/familybase/ObjectComputePass.h"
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

// Contact pairs of the neighbour lists the grid gives the bodies as they
// start (unturned boxes): bounding spheres that overlap and cell ranges
// that meet, at most RIGID_BODY_MAX_NEIGHBOURS a body.
double ContactPairs(const std::vector<Fwd::ShaderShared::RigidBody>& bodies)
{
    const auto cells = [](const Fwd::ShaderShared::RigidBody& b, int axis, int& lo, int& hi) {
        const float p = (&b.m_position.x)[axis], h = (&b.m_size.x)[axis];
        lo = int(p - h);
        hi = int(p + h);
    };
    double pairs = 0;
    for (const auto& b : bodies) {
        uint32_t found = 0;
        for (const auto& o : bodies) {
            if (&o == &b) continue;
            const float dx = b.m_position.x - o.m_position.x, dy = b.m_position.y - o.m_position.y,
                        dz = b.m_position.z - o.m_position.z;
            if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < b.m_radius + o.m_radius)) continue;
            bool meet = true;
            for (int axis = 0; axis < 3; ++axis) {
                int blo, bhi, olo, ohi;
                cells(b, axis, blo, bhi);
                cells(o, axis, olo, ohi);
                meet = meet && blo <= ohi && olo <= bhi;
            }
            found += meet ? 1 : 0;
        }
        pairs += std::min<uint32_t>(found, RIGID_BODY_MAX_NEIGHBOURS);
    }
    return pairs;
}

// Boxes whose lowest point is within reach of the ground (their samples
// are tested against it).
double NearGround(const std::vector<Fwd::ShaderShared::RigidBody>& bodies)
{
    return double(std::count_if(bodies.begin(), bodies.end(), [](const auto& b) {
        return b.m_position.y - b.m_size.y <= 0.011f;
    }));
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
        TessBench::PlainPass floorPass;
        Fwd::RigidBodySolverShader solver;
        if (!start || !floorPass.Create(kBodies * sizeof(bodies[0]) / 16) || !solver.Effect()) {
            state.SkipWithError("no buffers or no effect");
            return;
        }
        const auto floorFrame = [&] {
            for (int i = 0; i < 4; ++i) floorPass.Dispatch(*device.m_context);
        };
        const auto frame = [&] {
            if (part == 0) {
                floorFrame();
                return;
            }
            solver.SetBodies(start.Get(), kBodies);
            solver.Step(device.m_context.get(), nullptr, nullptr, nullptr);
        };
        frame();
        device.Wait();
        const std::vector<double> frameMs = device.ProfiledFrames(state, frame);
        state.counters["substeps"] = 4;
        if (part != 0) {
            // The floor of this run: the median of five floor frames.
            const double floorMs = device.MedianMs(floorFrame), ns = TessBench::PlainPassNanoseconds(*device.m_context);
            const double pairs = ContactPairs(bodies), samples = RIGID_BODY_SAMPLES * (NearGround(bodies) + pairs);
            const double implied = 6 * floorMs + 4 * (RIGID_BODY_GRID_CELLS + samples) * ns * 1e-6;
            state.counters["floor_ms"] = floorMs;
            state.counters["element_ns"] = ns;
            state.counters["pairs"] = pairs;
            state.counters["samples"] = samples;
            state.counters["implied_ms"] = implied;
            // Measured (the median frame) and implied, each in floors.
            if (!frameMs.empty() && floorMs > 0) {
                const double measured = frameMs[frameMs.size() / 2];
                state.counters["floors"] = measured / floorMs;
                state.counters["implied_floors"] = implied / floorMs;
                state.counters["measured_ms"] = measured;
                state.counters["implied_x"] = measured / implied;
            }
            const double recordElements = double(kBodies) * sizeof(bodies[0]) / 16;
            state.counters["implied_floor_ms"] =
                4 * (6 * recordElements + RIGID_BODY_GRID_CELLS + samples) * ns * 1e-6;
        }
    }
}
BENCHMARK(BM_RigidBodyFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
