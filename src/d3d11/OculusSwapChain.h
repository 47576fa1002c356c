#pragma once
// One texture swap chain of the headset runtime with a render-target view
// of each of its buffers (8-bit RGBA). Plain record of OculusRift.

#include "core/system/DynamicArray.h"
#include "d3d11/ovr/OVRRuntime.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class RenderTargetView;
}

namespace Tessarine::D3D11 {

struct OculusSwapChain {
    OVRTextureSwapChain m_chain = nullptr;
    DynamicArray<Platform::Gpu::RenderTargetView*> TexRtv;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    OVRSession m_session = nullptr;

    OculusSwapChain() = default;
    OculusSwapChain(const OculusSwapChain&) = delete;
    OculusSwapChain& operator=(const OculusSwapChain&) = delete;

    // Creates the chain on the render device and a view per buffer.
    bool Create(OVRSession session, uint32_t width, uint32_t height);
    // The view of the buffer the runtime expects next; null when the
    // runtime names a buffer that has no view.
    Platform::Gpu::RenderTargetView* GetCurrentTarget();
    void Release();
};

} // namespace Tessarine::D3D11
