/*
 * Builds a render-target view over a texture made here, or around a texture or view handed in, and
 * keeps copies of the descriptions for the getters. The constructor zeroes those descriptions and
 * joins the render device's followers. One of the Create overloads then fills in texture, view and
 * descriptions, once IsCreated has found the object still empty. Clear works on whatever view was
 * stored, and the destructor leaves the followers before it gives back the view and the texture.
 */
#include "d3d11/RenderTarget.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <cstring>

namespace Tessarine::D3D11 {

using namespace Platform::Gpu;

namespace {
const char* const kRenderTargetSource = "RenderTarget";

template <class T>
void Zero(T& desc)
{
    std::memset(static_cast<void*>(&desc), 0, sizeof(desc));
}

RenderTargetViewDesc WholeTargetViewDesc(Format format, uint32_t sampleCount)
{
    RenderTargetViewDesc desc;
    desc.Format = format;
    // One sample takes the plain 2D dimension and other counts the multisampled one, so a count of
    // 4 gives RTV_DIMENSION_TEXTURE2DMS. Direct3D refuses a view whose dimension does not agree
    // with the texture's sample count.
    desc.ViewDimension = sampleCount == 1 ? RTV_DIMENSION_TEXTURE2D : RTV_DIMENSION_TEXTURE2DMS;
    desc.MipSlice = 0;
    return desc;
}
} // namespace

void ColourFromARGB(uint32_t argb, float colour[4])
{
    // Very nearly 1/255, so that a byte of 255 lands on 1.0. For 0x80FF0000 red is 255 * scale =
    // 1.0, green and blue are 0, and alpha is 128 * scale, about 0.502.
    const float scale = 0.003921569f;
    colour[0] = float((argb >> 16) & 0xFF) * scale;
    colour[1] = float((argb >> 8) & 0xFF) * scale;
    colour[2] = float(argb & 0xFF) * scale;
    colour[3] = float((argb >> 24) & 0xFF) * scale;
}

RenderTarget::RenderTarget()
{
    Zero(m_desc);
    Zero(m_volumeDesc);
    Zero(m_viewDesc);
    RenderDevice::Follow(this);
}

RenderTarget::~RenderTarget()
{
    RenderDevice::Unfollow(this);
    SafeRelease(m_view);
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
}

Texture2DDesc RenderTarget::TargetTextureDesc(uint32_t width, uint32_t height, Format format, uint32_t sampleCount,
                                              uint32_t bindFlags)
{
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = sampleCount;
    desc.SampleDesc.Quality = 0;
    desc.Usage = USAGE_DEFAULT;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    return desc;
}

bool RenderTarget::IsCreated() const
{
    // Either pointer counts, since a target around a volume view has a view but no texture.
    if (!m_view && !m_texture) return false;
    TESS_LOG(2, kRenderTargetSource, "false") << "RenderTarget.Create: already created";
    return true;
}

bool RenderTarget::Create(uint32_t width, uint32_t height, Format format, uint32_t sampleCount)
{
    if (IsCreated()) return false;
    if (sampleCount == 0) return false;
    if (width < 1) width = 1;
    if (height < 1) height = 1;

    const Texture2DDesc desc =
        TargetTextureDesc(width, height, format, sampleCount, BIND_SHADER_RESOURCE | BIND_RENDER_TARGET);
    m_texture = new Texture();
    if (!m_texture->CreateFromDesc(desc, nullptr, 0, FORMAT_UNKNOWN)) return false;
    m_desc = m_texture->GetDesc();

    m_viewDesc = WholeTargetViewDesc(format, sampleCount);
    Device* device = RenderDevice::GetGpuDevice();
    if (!device || FAILED(device->CreateRenderTargetView(m_texture->GetTexture(), &m_viewDesc, &m_view))) {
        m_view = nullptr;
        return false;
    }
    TESS_LOG(0, kRenderTargetSource, "") << "RenderTarget.Create " << width << "x" << height << ", fmt: " << unsigned(format)
                             << ", multisample: " << sampleCount;
    return true;
}

bool RenderTarget::Create(Texture2D* texture)
{
    if (IsCreated()) return false;
    m_texture = new Texture();
    m_texture->CreateFromResource(texture);
    m_desc = m_texture->GetDesc();
    m_viewDesc = WholeTargetViewDesc(m_desc.Format, m_desc.SampleDesc.Count);
    Device* device = RenderDevice::GetGpuDevice();
    // The null description asks Direct3D for its default view of the texture; m_viewDesc is filled
    // in above so that GetViewDesc still has an answer.
    if (!device || !texture || FAILED(device->CreateRenderTargetView(texture, nullptr, &m_view))) {
        m_view = nullptr;
        return false;
    }
    return true;
}

bool RenderTarget::Create(RenderTargetView* view, const Texture2DDesc& desc)
{
    if (IsCreated()) return false;
    m_desc = desc;
    // Without a view just the description is recorded, and IsCreated goes on answering false.
    if (!view) return true;
    view->GetDesc(&m_viewDesc);
    m_view = view;
    m_view->AddRef();
    // GetResource hands out a reference. For a 2D texture it passes to the new Texture; for other
    // kinds of resource it is released below.
    Resource* resource = nullptr;
    view->GetResource(&resource);
    if (resource && resource->GetType() == RESOURCE_DIMENSION_TEXTURE2D) {
        m_texture = new Texture();
        m_texture->CreateFromResource(static_cast<Texture2D*>(resource));
    } else if (resource) {
        resource->Release();
    }
    return true;
}

bool RenderTarget::Create(RenderTargetView* view, const Texture3DDesc& desc)
{
    if (IsCreated()) return false;
    m_volumeDesc = desc;
    // Copied so that GetWidth, GetHeight and GetFormat answer for a volume too; the depth is kept
    // in m_volumeDesc alone.
    m_desc.Width = desc.Width;
    m_desc.Height = desc.Height;
    m_desc.Format = desc.Format;
    if (!view) return true;
    view->GetDesc(&m_viewDesc);
    m_view = view;
    m_view->AddRef();
    return true;
}

void RenderTarget::Clear(float red, float green, float blue, float alpha)
{
    Context* context = RenderDevice::GetGpuContext();
    if (!context || !m_view) return;
    const float colour[4] = {red, green, blue, alpha};
    context->ClearRenderTargetView(m_view, colour);
}

void RenderTarget::Clear(uint32_t argb)
{
    float colour[4];
    ColourFromARGB(argb, colour);
    Clear(colour[0], colour[1], colour[2], colour[3]);
}

} // namespace Tessarine::D3D11
