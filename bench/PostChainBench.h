#pragma once

// What the post-effect chain benchmarks share: a 1920 x 1080 RGBA8 picture
// loaded into a layer's buffer from the render-target cache, the one-texel
// read-back that waits for the GPU, and the timed body that runs a node or
// a chain on a freshly filled buffer each iteration.

#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace TessBench {

struct PostChainBench : BenchRenderer {
    static constexpr uint32_t kWidth = 1920;
    static constexpr uint32_t kHeight = 1080;
    static constexpr int kFfmpegFrames = 100;

    Tessarine::Core::Ref<Tessarine::D3D11::Texture> staging;
    std::vector<uint8_t> picture;

    // The renderer with a frame of kWidth x kHeight; false when no device
    // can be made.
    bool CreateChainRenderer()
    {
        if (!CreateRenderer()) return false;
        context->m_frameWidth = int32_t(kWidth);
        context->m_frameHeight = int32_t(kHeight);
        return true;
    }
    // The picture, each pixel's RGBA set by pixel(x, y, p).
    template <class Pixel> void FillPicture(Pixel pixel)
    {
        picture.resize(size_t(kWidth) * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) pixel(x, y, &picture[(size_t(y) * kWidth + x) * 4]);
    }
    // Gradients and a grid: structure at every scale.
    void FillGradientGrid()
    {
        FillPicture([](uint32_t x, uint32_t y, uint8_t* p) {
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            p[2] = ((x / 40 + y / 40) & 1) ? 220 : 30;
            p[3] = 255;
        });
    }
    // The one-texel staging texture Finish reads back through.
    bool CreateReadBack()
    {
        staging = Tessarine::Core::Ref<Tessarine::D3D11::Texture>(new Tessarine::D3D11::Texture());
        return staging->CreateStaging(1, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    Tessarine::D3D11::RenderTargetCache& Cache() { return *device->GetRenderTargetCache(); }

    // The layer's buffer, holding the picture.
    Tessarine::D3D11::RenderTarget* Buffer()
    {
        Tessarine::D3D11::RenderTarget* buffer = Cache().GetRenderTarget(
                int32_t(kWidth), int32_t(kHeight), Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (buffer)
            Tessarine::D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(
                    buffer->GetTexture()->GetTexture(), 0, nullptr, picture.data(), kWidth * 4, 0);
        return buffer;
    }
    void Finish(Tessarine::D3D11::RenderTarget* target) { WaitForGpu(*staging, *target->GetTexture(), true); }

    // The work on a fresh buffer, waited for, and the buffer handed back.
    template <class Work> void RunOnce(Work work)
    {
        Tessarine::D3D11::RenderTarget* buffer = Buffer();
        work(buffer);
        Finish(buffer);
        Cache().UnlockRenderTarget(buffer);
    }
};

// The body of a chain or node benchmark: with warm, the work once first
// (its effects compile outside the measured time); then each iteration a
// buffer filled and waited for outside the timing, the work on it, and the
// wait for the GPU. Returns the timed part of an iteration in milliseconds.
template <class Work> double TimeOnFreshBuffers(benchmark::State& state, PostChainBench& b, Work work, bool warm = true)
{
    if (warm) b.RunOnce(work);
    std::chrono::duration<double, std::milli> timed{0};
    for (auto _ : state) {
        state.PauseTiming();
        Tessarine::D3D11::RenderTarget* buffer = b.Buffer();
        b.Finish(buffer);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        work(buffer);
        b.Finish(buffer);
        timed += std::chrono::steady_clock::now() - start;
        b.Cache().UnlockRenderTarget(buffer);
    }
    return state.iterations() > 0 ? timed.count() / double(state.iterations()) : 0.0;
}

// TimeOnFreshBuffers for one node alone.
inline double TimeNodeOnFreshBuffers(benchmark::State& state, PostChainBench& b,
                                     Tessarine::Fwd::BasePostProcessNode* node, bool warm = true)
{
    return TimeOnFreshBuffers(
            state, b,
            [&b, node](Tessarine::D3D11::RenderTarget*& buffer) { node->ProcessColourBuffer(buffer, b.context.get()); },
            warm);
}

// Counters of a node or chain measured against the one-pass floor (the
// time of a single full-screen pass, measured before it in the same run):
// "taps", the texels its passes read for each pixel of the image as the
// effect is defined (a bilinear sample counted as one, smaller targets by
// their share of the area); "floors", its time in single passes; and
// "floors/tap". Where floors/tap is near 1 or below, the taps set the cost.
inline void CountAgainstFloor(benchmark::State& state, double ms, double floorMs, double taps)
{
    if (taps > 0.0) state.counters["taps"] = taps;
    if (floorMs <= 0.0) return;
    state.counters["floors"] = ms / floorMs;
    if (taps > 0.0) state.counters["floors/tap"] = ms / floorMs / taps;
}

} // namespace TessBench
