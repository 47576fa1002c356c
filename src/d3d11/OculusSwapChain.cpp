/*
 * Wraps one headset swap chain: Create asks the runtime for the chain and makes a view per buffer,
 * GetCurrentTarget picks the view that matches the runtime's current index, and Release undoes
 * both. All three go through the stored session, so Release has to run while that session still
 * exists; no destructor does it.
 */
#include "d3d11/OculusSwapChain.h"

#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;

bool OculusSwapChain::Create(OVRSession session, uint32_t width, uint32_t height)
{
    m_session = session;
    m_width = width;
    m_height = height;
    OVRSwapChainDesc desc;
    desc.type = 0;   // 2D
    desc.format = 5; // 8-bit RGBA, sRGB
    desc.arraySize = 1;
    desc.width = int32_t(width);
    desc.height = int32_t(height);
    desc.mipLevels = 1;
    desc.sampleCount = 1;
    desc.staticImage = false;
    desc.miscFlags = 1; // typeless
    desc.bindFlags = 1; // render target
    Gpu::Device* device = GetGpuDevice();
    if (ovr_CreateTextureSwapChainDX(session, device, &desc, &m_chain) < 0 || !device) return false;
    int32_t length = 0;
    ovr_GetTextureSwapChainLength(session, m_chain, &length);
    for (int32_t i = 0; i < length; ++i) {
        void* buffer = nullptr;
        ovr_GetTextureSwapChainBufferDX(session, m_chain, i, kOVRTexture2DInterface, &buffer);
        auto* texture = static_cast<Gpu::Texture2D*>(buffer);
        Gpu::RenderTargetViewDesc viewDesc;
        // The chain is typeless, so a plain UNORM view can sit on its sRGB buffers; shader output
        // is then stored without sRGB encoding.
        viewDesc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        viewDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE2D;
        Gpu::RenderTargetView* view = nullptr;
        if (texture) device->CreateRenderTargetView(texture, &viewDesc, &view);
        // A null view is stored too, so that TexRtv stays indexed by the runtime's buffer number.
        TexRtv.PushBack(view);
        // The view keeps its own reference to the texture.
        if (texture) texture->Release();
    }
    return true;
}

Gpu::RenderTargetView* OculusSwapChain::GetCurrentTarget()
{
    int32_t index = 0;
    ovr_GetTextureSwapChainCurrentIndex(m_session, m_chain, &index);
    if (index < 0 || index >= TexRtv.GetCount()) {
        TESS_LOG(2, "OculusRift", "index < (int)TexRtv.size()");
        return nullptr;
    }
    return TexRtv[index];
}

void OculusSwapChain::Release()
{
    for (Gpu::RenderTargetView* view : TexRtv)
        if (view) view->Release();
    TexRtv.SetCount(0);
    if (m_chain) ovr_DestroyTextureSwapChain(m_session, m_chain);
    m_chain = nullptr;
}

} // namespace Tessarine::D3D11
