// A 640 x 480 depth image (a tilted plane) meshed every iteration with a
// smooth and an extrude modifier under the mesh node:
//   KinectMeshCpu   the CPU side alone (the passes issued, not waited for):
//                   the main thread's CPU time; with the GPU layer's worker
//                   context the passes are recorded here and issued there,
//                   and the real time is the worker's (each frame waits for
//                   the one before);
//   KinectMeshGpu   the same waited for with an event query (llvmpipe runs
//                   the passes on the CPU's cores): the GPU time.
// Aim: the CPU side under 0.5 ms a frame, with no read-back and nothing
// allocated after the first frame (the buffers come back from the cache).
#include "ComputeBenchDevice.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/geometry/KinectMeshModifierNodes.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Tessarine;

class KmBenchSource : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_colour.Get(); }
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_depth.Get(); }
    Core::Ref<D3D11::Texture> m_colour, m_depth;
};

constexpr uint32_t kKmWidth = 640, kKmHeight = 480;

bool KmBenchTextures(KmBenchSource& source)
{
    std::vector<uint8_t> colour(kKmWidth * kKmHeight * 4, 255);
    std::vector<float> depth(kKmWidth * kKmHeight);
    for (uint32_t y = 0; y < kKmHeight; ++y)
        for (uint32_t x = 0; x < kKmWidth; ++x) depth[y * kKmWidth + x] = 0.2f + 0.0002f * float(x);
    source.m_colour = Core::Ref<D3D11::Texture>(new D3D11::Texture());
    source.m_depth = Core::Ref<D3D11::Texture>(new D3D11::Texture());
    namespace Gpu = Platform::Gpu;
    return source.m_colour->Create(kKmWidth, kKmHeight, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, colour.data(),
                                   kKmWidth * 4, Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN) &&
           source.m_depth->Create(kKmWidth, kKmHeight, 1, Gpu::FORMAT_R32_FLOAT, false, depth.data(), kKmWidth * 4,
                                  Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN);
}

void KmBench(benchmark::State& state, bool wait)
{
    TessBench::ComputeBenchDevice device;
    if (!device.Create()) {
        state.SkipWithError("no device");
        return;
    }
    device.m_context->m_time = 1.0f;
    KmBenchSource source;
    if (!KmBenchTextures(source)) {
        state.SkipWithError("no textures");
        return;
    }
    {
        Fwd::KinectMeshNode node;
        node.m_maxEdgeLength.SetValue(1.0f);
        node.m_meshResolutionScale.SetValue(1.0f);
        node.m_colourImageNode.AddLink(&source);
        Fwd::KinectMeshSmoothNode smooth;
        smooth.m_iterations.SetValue(1.0f);
        Fwd::KinectMeshExtrudeNode extrude;
        extrude.m_extrudeDistance.SetValue(0.05f);
        node.AddChild(&smooth);
        node.AddChild(&extrude);
        node.GenerateMesh(device.m_context.get(), device.m_manager);
        device.Wait();
        // Whether the passes went to the GPU layer's worker context, and the
        // times a frame the main thread waited for it while recording.
        Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        const Platform::Gpu::Context::WorkerCounts before =
                gpu ? gpu->GetWorkerCounts() : Platform::Gpu::Context::WorkerCounts{};
        for (auto _ : state) {
            node.GenerateMesh(device.m_context.get(), device.m_manager);
            if (wait) device.Wait();
        }
        device.Wait();
        if (gpu) {
            const Platform::Gpu::Context::WorkerCounts& after = gpu->GetWorkerCounts();
            const double frames = double(std::max<int64_t>(state.iterations(), 1));
            state.counters["worker_batches"] = double(after.batches - before.batches) / frames;
            state.counters["worker_waits"] = double(after.waitsWhileRecording - before.waitsWhileRecording) / frames;
            state.counters["worker_commands"] = double(after.commands - before.commands) / frames;
        }
        node.RemoveChild(&extrude);
        node.RemoveChild(&smooth);
    }
}

void BM_KinectMeshCpu(benchmark::State& state) { KmBench(state, false); }
void BM_KinectMeshGpu(benchmark::State& state) { KmBench(state, true); }
BENCHMARK(BM_KinectMeshCpu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KinectMeshGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
