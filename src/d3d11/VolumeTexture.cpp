#include "d3d11/VolumeTexture.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/TextureSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <vector>

namespace Tessarine::D3D11 {

namespace Gpu = Platform::Gpu;
using TextureSupport::AdoptView;
using TextureSupport::Entry;
using TextureSupport::GpuContext;
using TextureSupport::GpuDevice;
using TextureSupport::ReleaseAll;
using TextureSupport::ReleaseAndClear;
using TextureSupport::UnorderedAccessFormat;

namespace {

constexpr const char* kVolumeTextureSource = "VolumeTexture";

} // namespace

VolumeTexture::VolumeTexture()
{
    m_desc.MipLevels = 0;
}

VolumeTexture::~VolumeTexture()
{
    ReleaseAll(m_levelShaderViews);
    ReleaseAll(m_levelUnorderedAccessViews);
    ReleaseAll(m_levelRenderTargetViews);
    ReleaseAndClear(m_unorderedAccessView);
    ReleaseAndClear(m_textureView);
    ReleaseAndClear(m_renderTargetView);
    ReleaseAndClear(m_renderTarget);
    if (m_texture) {
        const uint32_t numRefs = m_texture->Release();
        m_texture = nullptr;
        if (numRefs != 0) TESS_LOG(2, kVolumeTextureSource, "numRefs == 0") << "Texture.MemoryLeak";
    }
}

Gpu::ShaderResourceView* VolumeTexture::GetLevelShaderView(uint32_t level) const
{
    return Entry(m_levelShaderViews, level);
}

Gpu::UnorderedAccessView* VolumeTexture::GetLevelUnorderedAccessView(uint32_t level) const
{
    return Entry(m_levelUnorderedAccessViews, level);
}

RenderTarget* VolumeTexture::GetLevelRenderTarget(uint32_t level) const
{
    return Entry(m_levelRenderTargetViews, level);
}

bool VolumeTexture::Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, Format format,
                           uint32_t, const void* initialData, uint32_t rowPitch, Format viewFormat,
                           bool unorderedAccess)
{
    Texture3DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.MipLevels = mipLevels;
    desc.Format = format;
    const bool immutableData = initialData && rowPitch != 0;
    desc.Usage = immutableData ? Gpu::USAGE_DEFAULT : Gpu::USAGE_DYNAMIC;
    desc.CPUAccessFlags = immutableData ? 0u : uint32_t(Gpu::CPU_ACCESS_WRITE);
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    if (unorderedAccess) {
        desc.BindFlags |= Gpu::BIND_UNORDERED_ACCESS;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.CPUAccessFlags = 0;
    }
    desc.MiscFlags = 0;
    if (!CreateFromDesc(desc, initialData, rowPitch, viewFormat)) return false;
    if (!unorderedAccess) return true;

    Gpu::Device* device = GpuDevice();
    Gpu::UnorderedAccessViewDesc viewDesc;
    viewDesc.Format = UnorderedAccessFormat(m_desc.Format);
    viewDesc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE3D;
    viewDesc.MipSlice = 0;
    viewDesc.FirstArraySlice = 0;
    viewDesc.ArraySize = uint32_t(-1);
    if (Gpu::FAILED(device->CreateUnorderedAccessView(m_texture, &viewDesc, &m_unorderedAccessView)))
        m_unorderedAccessView = nullptr;
    for (uint32_t level = 0; level < m_desc.MipLevels; ++level) {
        viewDesc.MipSlice = level;
        // Every level holds at least one slice, however deep the chain.
        viewDesc.ArraySize = std::max(1u, m_desc.Depth >> level);
        Gpu::UnorderedAccessView* view = nullptr;
        if (Gpu::FAILED(device->CreateUnorderedAccessView(m_texture, &viewDesc, &view)) || !view) {
            TESS_LOG(2, kVolumeTextureSource, "0");
            continue;
        }
        m_levelUnorderedAccessViews.PushBack(view);
    }
    return true;
}

bool VolumeTexture::CreateWithRenderTargets(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                                            Format format, Format viewFormat)
{
    Texture3DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.MipLevels = mipLevels;
    desc.Format = format;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    if (!CreateFromDesc(desc, nullptr, 0, viewFormat)) return false;

    Gpu::Device* device = GpuDevice();
    if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, nullptr, &m_renderTargetView))) {
        m_renderTargetView = nullptr;
        return false;
    }
    m_renderTargetView->GetDesc(&m_renderTargetViewDesc);
    m_renderTarget = AdoptView<RenderTarget>(m_renderTargetView, desc);

    if (m_desc.MipLevels <= 1) return true;
    for (uint32_t level = 0; level < m_desc.MipLevels; ++level) {
        Gpu::RenderTargetViewDesc viewDesc;
        viewDesc.Format = format;
        viewDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE3D;
        viewDesc.MipSlice = level;
        viewDesc.FirstArraySlice = 0;
        viewDesc.ArraySize = uint32_t(-1);
        Gpu::RenderTargetView* view = nullptr;
        if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, &viewDesc, &view))) return false;
        m_levelRenderTargetViews.PushBack(AdoptView<RenderTarget>(view, m_desc));
        view->Release();
    }
    return true;
}

bool VolumeTexture::CreateFromDesc(const Texture3DDesc& desc, const void* initialData, uint32_t rowPitch,
                                   Format viewFormat)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kVolumeTextureSource)) return false;
    if (!TextureSupport::CreateTexture(GpuDevice(), m_texture, desc, initialData, rowPitch, rowPitch * desc.Height, 1,
                                       kVolumeTextureSource))
        return false;
    TESS_LOG(0, kVolumeTextureSource, "") << "Texture.Create " << desc.Width << "x" << desc.Height << ", fmt: "
                             << unsigned(desc.Format);
    m_texture->GetDesc(&m_desc);
    SetName("");
    CreateShaderResourceView(viewFormat);
    if (m_desc.MipLevels > 1) {
        m_levelShaderViews.Reserve(m_desc.MipLevels);
        for (uint32_t level = 0; level < m_desc.MipLevels; ++level) m_levelShaderViews.PushBack(nullptr);
        for (uint32_t level = 0; level < m_desc.MipLevels; ++level) CreateLevelShaderView(level, viewFormat);
    }
    return true;
}

bool VolumeTexture::CreateShaderResourceView(Format viewFormat)
{
    if (!m_texture) return false;
    if (m_textureView) {
        TESS_LOG(2, kVolumeTextureSource, "m_textureView == 0") << "texture view already created";
        return false;
    }
    if (!(m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE)) return true;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat != 0 ? viewFormat : m_desc.Format;
    viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE3D;
    viewDesc.MostDetailedMip = 0;
    viewDesc.MipLevels = m_desc.MipLevels;
    Gpu::Device* device = GpuDevice();
    if (!device || Gpu::FAILED(device->CreateShaderResourceView(m_texture, &viewDesc, &m_textureView))) {
        m_textureView = nullptr;
        return false;
    }
    return true;
}

bool VolumeTexture::CreateLevelShaderView(uint32_t level, Format viewFormat)
{
    return TextureSupport::CreateLevelShaderViewIn(m_levelShaderViews, m_texture, m_desc, Gpu::SRV_DIMENSION_TEXTURE3D, level,
                                                   viewFormat, kVolumeTextureSource);
}

void VolumeTexture::ClearUnorderedAccessView(uint32_t value)
{
    Gpu::Context* context = GpuContext();
    if (!context) return;
    if (m_unorderedAccessView) {
        const uint32_t values[4] = {value, value, value, value};
        context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
    } else if (m_renderTarget) {
        m_renderTarget->Clear(value);
    }
}

void VolumeTexture::ClearUnorderedAccessViewFloat(float value)
{
    Gpu::Context* context = GpuContext();
    if (!context) return;
    const float values[4] = {value, value, value, value};
    if (m_unorderedAccessView)
        context->ClearUnorderedAccessViewFloat(m_unorderedAccessView, values);
    else if (m_renderTarget)
        context->ClearRenderTargetView(m_renderTarget->GetView(), values);
}

} // namespace Tessarine::D3D11
