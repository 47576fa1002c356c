// "Optical Flow" at 640 x 360 on the machine's GPU (llvmpipe here): the
// run-time node's ProcessImage on alternating frames of a smooth pattern
// moved by (3, 2) pixels (three pyramid levels, eight dilation passes, the
// blend with the previous flow), waited for by a one-texel read-back; and
// the pyramid flow operation alone. Beside it OpenCV's dense Farneback flow
// (cv2.calcOpticalFlowFarneback, its usual parameters) on the same frames,
// timed by Python per call (aim: the node within 5 x of it).
#include "BenchRenderer.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/video/VideoOpticalFlowNode.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;

constexpr uint32_t kFlowWidth = 640, kFlowHeight = 360;

struct Bench : TessBench::BenchRenderer {
    D3D11::RenderTarget* frames[2] = {nullptr, nullptr};
    std::unique_ptr<Fwd::VideoOpticalFlowNode> node;
    std::unique_ptr<Fwd::VisionProcessingUtils> utils;
    Core::Ref<D3D11::Texture> staging;

    // The same pattern as the OpenCV script's.
    static std::vector<uint8_t> Frame(double dx, double dy)
    {
        std::vector<uint8_t> bytes(size_t(kFlowWidth) * kFlowHeight * 4);
        for (uint32_t y = 0; y < kFlowHeight; ++y)
            for (uint32_t x = 0; x < kFlowWidth; ++x) {
                const double u = x - dx, v = y - dy;
                const double g = 0.5 + 0.2 * std::sin(u * 0.11 + v * 0.07) + 0.15 * std::cos(v * 0.13 - u * 0.05) +
                                 0.1 * std::sin((u + 2 * v) * 0.09);
                uint8_t* p = &bytes[(size_t(y) * kFlowWidth + x) * 4];
                p[0] = p[1] = p[2] = uint8_t(std::fmin(std::fmax(g * 255.0 + 0.5, 0.0), 255.0));
                p[3] = 255;
            }
        return bytes;
    }

    bool Create()
    {
        if (!CreateRenderer()) return false;
        D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
        for (int i = 0; i < 2; ++i) {
            frames[i] = cache->GetRenderTarget(kFlowWidth, kFlowHeight, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
            if (!frames[i]) return false;
            const std::vector<uint8_t> bytes = Frame(3.0 * i, 2.0 * i);
            D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(frames[i]->GetTexture()->GetTexture(), 0, nullptr,
                                                                     bytes.data(), kFlowWidth * 4, 0);
        }
        node = std::make_unique<Fwd::VideoOpticalFlowNode>();
        utils = std::make_unique<Fwd::VisionProcessingUtils>();
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        return staging->CreateStaging(1, 1, Fwd::VisionProcessingUtils::kFlowFormat);
    }

    void Wait(D3D11::RenderTarget* target)
    {
        if (target) TessBench::WaitForGpu(*staging, *target->GetTexture(), true);
    }

    ~Bench()
    {
        node.reset();
        utils.reset();
        if (device)
            for (D3D11::RenderTarget* frame : frames)
                if (frame) device->GetRenderTargetCache()->UnlockRenderTarget(frame);
        staging.Reset();
        ReleaseManager();
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench& b) {
        // Effects compiled and the history filled outside the timing.
        for (int i = 0; i < 2; ++i) {
            D3D11::RenderTarget* out = nullptr;
            b.node->ProcessImage(b.context.get(), out, b.frames[i]);
            if (out) b.device->GetRenderTargetCache()->UnlockRenderTarget(out);
        }
    });
}

void BM_OpticalFlowNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    int i = 0;
    for (auto _ : state) {
        D3D11::RenderTarget* out = nullptr;
        b->node->ProcessImage(b->context.get(), out, b->frames[i++ & 1]);
        b->Wait(out);
        if (out) b->device->GetRenderTargetCache()->UnlockRenderTarget(out);
    }
}

void BM_OpticalFlowTrack(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    for (auto _ : state) {
        D3D11::RenderTarget* flow = b->utils->OpticalFlowTrack(b->frames[1]->GetTexture(), b->frames[0]->GetTexture(),
                                                               3, b->context.get());
        b->Wait(flow);
        if (flow) b->device->GetRenderTargetCache()->UnlockRenderTarget(flow);
    }
}

// OpenCV's Farneback flow per call, timed by the script.
void BM_OpenCVFarneback(benchmark::State& state)
{
    for (auto _ : state) {
        double seconds = 0.0;
        const std::string command = "/usr/bin/python3 " + TessTest::SourceDir() + "/bench/optical_flow_peer.py 10";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0.0;
            pclose(pipe);
        }
        if (!(seconds > 0.0)) {
            state.SkipWithError("python3 with cv2 not available");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_OpticalFlowNode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpticalFlowTrack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVFarneback)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
