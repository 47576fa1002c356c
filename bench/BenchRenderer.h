#pragma once

// What the benchmarks that draw through the render manager share: the
// device, the render manager and a render context, made and let go
// together, and the wait for the GPU through a read-back.

#include "BenchDevice.h"
#include "FfmpegBench.h"
#include "d3d11/Texture.h"
#include "d3d11/RenderTarget.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace TessBench {

struct BenchRenderer {
    std::unique_ptr<Tessarine::D3D11::RenderDevice> device;
    Tessarine::Fwd::RenderManager* manager = nullptr;
    std::unique_ptr<Tessarine::Fwd::RenderContext> context;

    // False when no device can be made (nothing else is made then).
    bool CreateRenderer()
    {
        device = std::make_unique<Tessarine::D3D11::RenderDevice>();
        if (!CreateBenchRenderDevice(*device)) return false;
        manager = Tessarine::Fwd::RenderManager::Acquire();
        context = std::make_unique<Tessarine::Fwd::RenderContext>();
        return true;
    }
    // Empties the manager's frame and lets the manager go; called before
    // the layers and buffers the frame may still point at go.
    void ReleaseManager()
    {
        if (!manager) return;
        manager->ResetFrame();
        manager->Release();
        manager = nullptr;
    }
};

// Waits until the GPU has written source: copies it (only its first texel
// with firstTexel) into staging, a staging texture of source's size and
// format (1 x 1 with firstTexel), and maps the copy.
inline void WaitForGpu(Tessarine::D3D11::Texture& staging, Tessarine::D3D11::Texture& source, bool firstTexel = false)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    Gpu::Context* gpu = Tessarine::D3D11::RenderDevice::GetGpuContext();
    if (firstTexel) {
        Gpu::Box box;
        box.right = box.bottom = box.back = 1;
        gpu->CopySubresourceRegion(staging.GetTexture(), 0, 0, 0, 0, source.GetTexture(), 0, &box);
    } else {
        gpu->CopyResource(staging.GetTexture(), source.GetTexture());
    }
    void* data = nullptr;
    uint32_t pitch = 0;
    if (staging.LockRead(0, &data, &pitch, true)) staging.Unlock(0);
}

// Waits until the GPU has composed the layer (width x height, RGBA8),
// through a staging texture made on first use and kept in staging.
inline void WaitForLayer(Tessarine::Fwd::RenderLayer& layer, Tessarine::D3D11::Texture*& staging, uint32_t width,
                         uint32_t height)
{
    Tessarine::D3D11::RenderTarget* composed = layer.GetCompositionBuffer();
    if (!composed) return;
    if (!staging) {
        staging = new Tessarine::D3D11::Texture();
        staging->CreateStaging(width, height, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    }
    WaitForGpu(*staging, *composed->GetTexture());
}

// The set-up the benchmarks of a program share, made on first use: Create,
// then warm (effects compiled outside the measured time); the state skips
// with "no GPU device" when Create fails.
template <class Shared, class Warm>
Shared* GetShared(Shared*& shared, benchmark::State& state, Warm warm)
{
    if (!shared) {
        shared = new Shared();
        if (!shared->Create()) state.SkipWithError("no GPU device");
        else warm(*shared);
    }
    return shared;
}

// The body of a main whose benchmarks share one set-up made on first use:
// runs the benchmarks the command line selects, then deletes the set-up
// (before the device goes at exit).
template <class Shared>
int RunBenchmarks(int argc, char** argv, Shared*& shared)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete shared;
    shared = nullptr;
    benchmark::Shutdown();
    return 0;
}

} // namespace TessBench
