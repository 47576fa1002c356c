#pragma once
// A swap chain presents one window: its back buffer is an ordinary texture
// (render target, and shader input when the description asks for it) that
// Present copies into the window and swaps.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

class Output;
class Texture2D;

class SwapChain final : public GpuObject {
public:
    // index must be 0; adds a reference.
    HRESULT GetBuffer(uint32_t index, Texture2D** buffer);
    // S_OK, or the device-removed reason once the context is lost.
    HRESULT Present(uint32_t syncInterval, uint32_t flags);
    // A width or height of 0 takes the window's drawable size; FORMAT_UNKNOWN
    // keeps the format. Release every reference to the old back buffer first.
    HRESULT ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, Format format, uint32_t flags);
    HRESULT SetFullscreenState(bool fullscreen, Output* target);
    HRESULT GetFullscreenState(bool* fullscreen, Output** target);
    void GetDesc(SwapChainDesc* desc) const { *desc = m_desc; }

    // Layer internals.
    SwapChain(Device* device, const SwapChainDesc& desc);
    HRESULT CreateBackBuffer();

private:
    ~SwapChain() override;

    Device* m_device;
    SwapChainDesc m_desc;
    Texture2D* m_backBuffer = nullptr;
    Texture2D* m_resolved = nullptr; // single-sample copy of a multisampled back buffer
    bool m_fullscreen = false;
};

} // namespace Tessarine::Platform::Gpu
