/*
 * Builds a depth texture with two depth views over it, or takes over a view made elsewhere, and
 * clears through the writable view. The texture comes first, since both views are made on it; the
 * writable view's description is then reused for the read-only one. Registration with the render
 * device is paired between constructor and destructor.
 */
#include "d3d11/DepthStencil.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

namespace Tessarine::D3D11 {

using namespace Platform::Gpu;

namespace {
const char* const kDepthStencilSource = "DepthStencil";
} // namespace

DepthStencil::DepthStencil() { RenderDevice::Follow(this); }

DepthStencil::~DepthStencil()
{
    // Unfollowing first keeps the device from calling a listener whose views are already gone.
    RenderDevice::Unfollow(this);
    SafeRelease(m_view);
    SafeRelease(m_readOnlyView);
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
}

bool DepthStencil::Create(uint32_t width, uint32_t height, Format depthFormat, uint32_t sampleCount)
{
    if (m_view || m_readOnlyView || m_texture) {
        TESS_LOG(2, kDepthStencilSource, "false") << "DepthStencil.Create: already created";
        return false;
    }
    const bool withStencil = depthFormat == FORMAT_D24_UNORM_S8_UINT;
    // A texture created with a depth format cannot also have a shader-resource view, so the
    // storage is typeless and the views name their own interpretation of the bits.
    const Format textureFormat = withStencil ? FORMAT_R24G8_TYPELESS : FORMAT_R32_TYPELESS;
    const Format shaderFormat = withStencil ? FORMAT_R24_UNORM_X8_TYPELESS : FORMAT_R32_FLOAT;

    const Texture2DDesc desc = RenderTarget::TargetTextureDesc(width, height, textureFormat, sampleCount,
                                                               BIND_SHADER_RESOURCE | BIND_DEPTH_STENCIL);
    m_texture = new Texture();
    if (!m_texture->CreateFromDesc(desc, nullptr, 0, shaderFormat)) return false;
    m_desc = m_texture->GetDesc();

    m_viewDesc = DepthStencilViewDesc{};
    m_viewDesc.Format = depthFormat;
    // A multisampled texture needs the MS dimension: 1 sample gives TEXTURE2D, 4 give TEXTURE2DMS.
    m_viewDesc.ViewDimension = sampleCount == 1 ? DSV_DIMENSION_TEXTURE2D : DSV_DIMENSION_TEXTURE2DMS;
    m_viewDesc.Flags = 0;
    m_viewDesc.MipSlice = 0;
    Device* device = RenderDevice::GetGpuDevice();
    if (!device || FAILED(device->CreateDepthStencilView(m_texture->GetTexture(), &m_viewDesc, &m_view))) {
        m_view = nullptr;
        return false;
    }
    DepthStencilViewDesc readOnlyDesc = m_viewDesc;
    readOnlyDesc.Flags = DSV_READ_ONLY_DEPTH;
    if (FAILED(device->CreateDepthStencilView(m_texture->GetTexture(), &readOnlyDesc, &m_readOnlyView))) {
        m_readOnlyView = nullptr;
        return false;
    }
    TESS_LOG(0, kDepthStencilSource, "") << "DepthStencil.Create " << width << "x" << height << ", fmt: " << unsigned(depthFormat)
                             << ", multisample: " << sampleCount;
    return true;
}

bool DepthStencil::Create(DepthStencilView* view, const Texture2DDesc& desc)
{
    // The description is stored even for a null view, which still counts as success; with no view
    // held, Clear does nothing.
    m_desc = desc;
    if (!view) return true;
    view->GetDesc(&m_viewDesc);
    AssignRef(m_view, view);
    return true;
}

void DepthStencil::Clear(float depth)
{
    Context* context = RenderDevice::GetGpuContext();
    if (!context || !m_view) return;
    context->ClearDepthStencilView(m_view, CLEAR_DEPTH | CLEAR_STENCIL, depth, 0);
}

} // namespace Tessarine::D3D11
