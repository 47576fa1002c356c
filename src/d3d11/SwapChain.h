#pragma once
// The swap chain of one output window: the platform swap chain handed over
// by the render device, the output the window goes full screen on, the back
// buffer wrapped as a render target (also readable by shaders) and the
// viewport that covers it. The device makes, resets, presents and releases
// its swap chains; a swap chain never makes its own platform object.
// Reference-counted; main thread only.

#include "core/renderer/BaseSwapChain.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class Output;
class SwapChain;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class RenderTarget;

class SwapChain : public Core::BaseSwapChain {
public:
    static constexpr uint32_t kMinSize = 16;
    static constexpr uint32_t kMaxSize = 16384;

    SwapChain();
    ~SwapChain() override;

    // Takes over the reference to the platform swap chain and adds one to
    // the output (which may be null); keeps a copy of the description.
    void Attach(Platform::Gpu::SwapChain* swapChain, const Platform::Gpu::SwapChainDesc& desc,
                Core::Window* window, Platform::Gpu::Output* output);

    // Resizes the buffers to rect.width x rect.height (clamped to
    // 16..16384) when that differs from the current size; x and y are not
    // read.
    void Resize(Core::SwapChainRect rect) override;
    // False only when the device was lost.
    bool Present(uint32_t syncInterval) override;

    // Wraps the back buffer as a render target; false without a platform
    // swap chain or back buffer.
    bool ResetStep();
    void ReleaseBackBuffer();
    // Full screen on the swap chain's output, or windowed.
    Platform::Gpu::HRESULT SetFullscreen(bool fullscreen);

    void SetViewport(const Platform::Gpu::Viewport& viewport) { m_viewport = viewport; }
    const Platform::Gpu::Viewport& GetViewport() const { return m_viewport; }
    Platform::Gpu::SwapChain* GetSwapChain() const { return m_swapChain; }
    Platform::Gpu::Output* GetOutput() const { return m_output; }
    RenderTarget* GetBackBuffer() const { return m_backBuffer; }
    const Platform::Gpu::SwapChainDesc& GetDesc() const { return m_desc; }

private:
    Platform::Gpu::SwapChain* m_swapChain = nullptr;
    Platform::Gpu::Output* m_output = nullptr;
    RenderTarget* m_backBuffer = nullptr;
    Platform::Gpu::SwapChainDesc m_desc;
    Platform::Gpu::Viewport m_viewport;
};

} // namespace Tessarine::D3D11
