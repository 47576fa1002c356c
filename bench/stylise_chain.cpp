// The stylising post effects as a layer's chain at 1920 x 1080 RGBA8 on
// the machine's GPU (llvmpipe here): Pixellate (34 cells down, 60 across),
// Dither (ordered), VHS Scanlines and Sharpen, each node's
// ProcessColourBuffer on the buffer the one before handed on, waited for by
// a one-texel read-back. Each node alone as well, with the error-diffusion
// dither beside one full-screen pass (Invert): its five dispatches and
// output pass should cost at most ten such passes.
// Beside it ffmpeg's CPU chain "scale=60:34:flags=neighbor,
// scale=1920:1080:flags=neighbor,unsharp=7:7:1.0,noise=alls=10" over 100
// frames of its testsrc2 source, timed by its own -benchmark (real time)
// minus a run of the source alone, reported per frame (aim: ours within
// 2 x).
#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DitherPostProcessNode.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/postfx/StylisePostProcessNodes.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kFfmpegFrames = 100;

struct Bench : TessBench::BenchRenderer {
    Core::Ref<D3D11::Texture> staging;
    std::vector<uint8_t> picture;
    std::unique_ptr<Fwd::PixellatePostProcess> pixellate;
    std::unique_ptr<Fwd::DitherPostProcessNode> ordered;
    std::unique_ptr<Fwd::DitherPostProcessNode> diffusion;
    std::unique_ptr<Fwd::VHSScanlinePostProcess> scanlines;
    std::unique_ptr<Fwd::SharpenPostProcess> sharpen;
    std::unique_ptr<Fwd::InvertPostProcess> invert;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        context->m_frameWidth = int32_t(kWidth);
        context->m_frameHeight = int32_t(kHeight);
        device->SetViewportRect(0, 0, kWidth, kHeight);
        // A colour gradient across and down.
        picture.resize(size_t(kWidth) * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = &picture[(size_t(y) * kWidth + x) * 4];
                p[0] = uint8_t(x * 255 / kWidth);
                p[1] = uint8_t(y * 255 / kHeight);
                p[2] = uint8_t(255 - x * 128 / kWidth);
                p[3] = 255;
            }
        pixellate = std::make_unique<Fwd::PixellatePostProcess>();
        pixellate->m_resolution.SetValue(34.0f);
        pixellate->m_quantisationSteps.SetValue(32.0f);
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
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        return staging->CreateStaging(1, 1, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    ~Bench()
    {
        invert.reset();
        sharpen.reset();
        scanlines.reset();
        diffusion.reset();
        ordered.reset();
        pixellate.reset();
        ReleaseManager();
    }

    D3D11::RenderTargetCache& Cache() { return *device->GetRenderTargetCache(); }

    D3D11::RenderTarget* Buffer()
    {
        D3D11::RenderTarget* buffer =
            Cache().GetRenderTarget(int32_t(kWidth), int32_t(kHeight), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (buffer)
            D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(buffer->GetTexture()->GetTexture(), 0, nullptr,
                                                                    picture.data(), kWidth * 4, 0);
        return buffer;
    }

    // 0 pixellate, 1 ordered dither, 2 error diffusion, 3 scanlines, 4
    // sharpen, 5 invert (one full-screen pass).
    std::array<Fwd::BasePostProcessNode*, 6> Nodes()
    {
        return {pixellate.get(), ordered.get(), diffusion.get(), scanlines.get(), sharpen.get(), invert.get()};
    }
    void Chain(D3D11::RenderTarget*& buffer)
    {
        for (Fwd::BasePostProcessNode* node :
             {static_cast<Fwd::BasePostProcessNode*>(pixellate.get()), static_cast<Fwd::BasePostProcessNode*>(ordered.get()),
              static_cast<Fwd::BasePostProcessNode*>(scanlines.get()), static_cast<Fwd::BasePostProcessNode*>(sharpen.get())})
            node->ProcessColourBuffer(buffer, context.get());
    }
    void Finish(D3D11::RenderTarget* target) { TessBench::WaitForGpu(*staging, *target->GetTexture(), true); }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench&) {});
}

// The work once to warm up (the effects compile), then timed on a fresh
// buffer each iteration, waited for by a read-back.
template <class Work> void TimeOnFreshBuffers(benchmark::State& state, Bench* b, Work work)
{
    D3D11::RenderTarget* warm = b->Buffer();
    work(warm);
    b->Finish(warm);
    b->Cache().UnlockRenderTarget(warm);
    for (auto _ : state) {
        state.PauseTiming();
        D3D11::RenderTarget* buffer = b->Buffer();
        b->Finish(buffer);
        state.ResumeTiming();
        work(buffer);
        b->Finish(buffer);
        b->Cache().UnlockRenderTarget(buffer);
    }
}

void BM_StyliseChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    TimeOnFreshBuffers(state, b, [b](D3D11::RenderTarget*& buffer) { b->Chain(buffer); });
}

void BM_StyliseNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    Fwd::BasePostProcessNode* node = b->Nodes()[size_t(state.range(0))];
    TimeOnFreshBuffers(state, b,
                       [b, node](D3D11::RenderTarget*& buffer) { node->ProcessColourBuffer(buffer, b->context.get()); });
}

void BM_FfmpegChain(benchmark::State& state)
{
    const std::string filters =
            "scale=60:34:flags=neighbor,scale=1920:1080:flags=neighbor,unsharp=7:7:1.0,noise=alls=10";
    for (auto _ : state) {
        const double source = TessBench::FfmpegRealTime(kWidth, kHeight, kFfmpegFrames, "");
        const double chain = TessBench::FfmpegRealTime(kWidth, kHeight, kFfmpegFrames, filters);
        if (source < 0 || chain < 0) {
            state.SkipWithError("ffmpeg is not available");
            break;
        }
        state.SetIterationTime((chain - source) / kFfmpegFrames);
    }
}

BENCHMARK(BM_StyliseChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StyliseNode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }
