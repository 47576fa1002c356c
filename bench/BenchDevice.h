#pragma once

// The render device the GPU benchmarks draw with: one over a fresh device of
// the default adapter.

#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

namespace TessBench {

// Makes device's GPU device and context; false when none can be made.
inline bool CreateBenchRenderDevice(Tessarine::D3D11::RenderDevice& device)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    Gpu::Device* gpu = nullptr;
    Gpu::Context* gpuContext = nullptr;
    if (Gpu::CreateDevice(nullptr, &gpu, nullptr, &gpuContext) != Gpu::S_OK) return false;
    const bool made = device.CreateFromDevice(gpu, gpuContext);
    gpuContext->Release();
    gpu->Release();
    return made;
}

} // namespace TessBench
