/*
 * Builds a 2D texture array on the GPU together with the views and targets that shaders and the
 * output stage use. Create, CreateDepth and CreateSolidCube each fill a description and pass it to
 * CreateFromDesc, which makes the texture, reads its real description back into m_desc and then
 * builds the shader views. Create and CreateDepth go on to add target views, taking slice and
 * level counts from m_desc. An object accepts one texture in its life, so a creation that fails
 * after that point keeps what was already built until the destructor releases it.
 */
#include "d3d11/TextureArray.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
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

constexpr const char* kSource = "TextureArray";

} // namespace

// The zero counts make an object without a texture describe itself as empty: with ArraySize 0,
// GetLevelSliceRenderTarget returns null for every slice.
TextureArray::TextureArray()
{
    m_desc.MipLevels = 0;
    m_desc.ArraySize = 0;
    m_desc.SampleDesc.Count = 0;
}

// Targets and views go first and the texture last, because a view can keep its resource
// referenced. The count returned by the final Release then reflects holders outside this object,
// and that is what the leak record reports.
TextureArray::~TextureArray()
{
    ReleaseAll(m_sliceDepthStencils);
    ReleaseAll(m_sliceRenderTargets);
    ReleaseAll(m_levelRenderTargetViews);
    ReleaseAll(m_levelSliceRenderTargets);
    ReleaseAll(m_levelShaderViews);
    ReleaseAll(m_levelArrayShaderViews);
    ReleaseAndClear(m_textureView);
    ReleaseAndClear(m_renderTargetView);
    ReleaseAndClear(m_depthStencilView);
    ReleaseAndClear(m_unorderedAccessView);
    ReleaseAndClear(m_renderTarget);
    ReleaseAndClear(m_depthStencil);
    if (m_texture) {
        const uint32_t numRefs = m_texture->Release();
        m_texture = nullptr;
        if (numRefs != 0) TESS_LOG(2, kSource, "numRefs == 0") << "Texture.MemoryLeak";
    }
}

RenderTarget* TextureArray::GetSliceRenderTarget(uint32_t slice) const { return Entry(m_sliceRenderTargets, slice); }
DepthStencil* TextureArray::GetSliceDepthStencil(uint32_t slice) const { return Entry(m_sliceDepthStencils, slice); }
RenderTarget* TextureArray::GetLevelRenderTarget(uint32_t level) const { return Entry(m_levelRenderTargetViews, level); }
RenderTarget* TextureArray::GetLevelSliceRenderTarget(uint32_t level, uint32_t slice) const
{
    // The list is flat, so a slice past the end would silently reach the next level. With 6
    // slices, level 0 and slice 7 would give index 7, which is slice 1 of level 1.
    if (slice >= m_desc.ArraySize) return nullptr;
    return Entry(m_levelSliceRenderTargets, level * m_desc.ArraySize + slice);
}

Gpu::ShaderResourceView* TextureArray::GetLevelShaderView(uint32_t level) const
{
    return Entry(m_levelShaderViews, level);
}

Gpu::ShaderResourceView* TextureArray::GetLevelArrayShaderView(uint32_t level) const
{
    return Entry(m_levelArrayShaderViews, level);
}

// The texture and target views use format, while viewFormat goes to the shader views alone. The
// array gets either one unordered access view or a set of render targets, never both, matching the
// bind flag chosen below.
bool TextureArray::Create(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t mipLevels, Format format,
                          Format viewFormat, bool cube, bool unorderedAccess, uint32_t miscFlags, uint32_t bindFlags)
{
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipLevels;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = miscFlags | (cube ? uint32_t(Gpu::RESOURCE_MISC_TEXTURECUBE) : 0u);
    desc.BindFlags = bindFlags | Gpu::BIND_SHADER_RESOURCE |
                     (unorderedAccess ? Gpu::BIND_UNORDERED_ACCESS : Gpu::BIND_RENDER_TARGET);
    if (!CreateFromDesc(desc, nullptr, 0, viewFormat)) return false;

    // CreateFromDesc fails when there is no device, so the pointer is used here without a further
    // check.
    Gpu::Device* device = GpuDevice();
    if (unorderedAccess) {
        Gpu::UnorderedAccessViewDesc viewDesc;
        viewDesc.Format = UnorderedAccessFormat(m_desc.Format);
        viewDesc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE2DARRAY;
        viewDesc.MipSlice = 0;
        viewDesc.FirstArraySlice = 0;
        viewDesc.ArraySize = m_desc.ArraySize;
        // A refused view does not fail the creation: the pointer stays null, and
        // ClearUnorderedAccessView then returns false.
        if (Gpu::FAILED(device->CreateUnorderedAccessView(m_texture, &viewDesc, &m_unorderedAccessView)))
            m_unorderedAccessView = nullptr;
        return true;
    }

    Gpu::RenderTargetViewDesc viewDesc;
    viewDesc.Format = format;
    viewDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE2DARRAY;
    viewDesc.MipSlice = 0;
    viewDesc.FirstArraySlice = 0;
    viewDesc.ArraySize = m_desc.ArraySize;
    if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, &viewDesc, &m_renderTargetView))) {
        m_renderTargetView = nullptr;
        return false;
    }
    m_renderTargetView->GetDesc(&m_renderTargetViewDesc);
    m_renderTarget = AdoptView<RenderTarget>(m_renderTargetView, desc);

    // One target per slice of level 0, appended in order so that the list index is the slice
    // number. viewDesc is reused, with just its slice range changed.
    for (uint32_t slice = 0; slice < m_desc.ArraySize; ++slice) {
        viewDesc.FirstArraySlice = slice;
        viewDesc.ArraySize = 1;
        Gpu::RenderTargetView* view = nullptr;
        if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, &viewDesc, &view))) return false;
        m_sliceRenderTargets.PushBack(AdoptView<RenderTarget>(view, desc));
        // The target holds its own reference to the view, so the local one is dropped here. The
        // whole-array view above keeps its reference in m_renderTargetView until destruction.
        view->Release();
    }
    // Arrays of one level leave both level lists empty, so GetLevelRenderTarget returns null even
    // for level 0; the slice targets cover that case.
    if (m_desc.MipLevels <= 1) return true;
    for (uint32_t level = 0; level < m_desc.MipLevels; ++level) {
        viewDesc.MipSlice = level;
        // The slice loops leave the range on a single slice, so it is widened to the whole array
        // again for each level.
        viewDesc.FirstArraySlice = 0;
        viewDesc.ArraySize = m_desc.ArraySize;
        Gpu::RenderTargetView* view = nullptr;
        if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, &viewDesc, &view))) return false;
        // The level's own size: never below one texel.
        Texture2DDesc levelDesc = m_desc;
        // For a 256x64 array, level 7 gives 256 >> 7 = 2 and 64 >> 7 = 0, which is raised to 1, so
        // the target is 2x1.
        levelDesc.Width = std::max(1u, m_desc.Width >> level);
        levelDesc.Height = std::max(1u, m_desc.Height >> level);
        m_levelRenderTargetViews.PushBack(AdoptView<RenderTarget>(view, levelDesc));
        view->Release();
        // And each slice of the level on its own.
        for (uint32_t slice = 0; slice < m_desc.ArraySize; ++slice) {
            viewDesc.FirstArraySlice = slice;
            viewDesc.ArraySize = 1;
            Gpu::RenderTargetView* one = nullptr;
            if (Gpu::FAILED(device->CreateRenderTargetView(m_texture, &viewDesc, &one))) return false;
            // Appending all slices of a level before the next level gives the order
            // GetLevelSliceRenderTarget computes: with 6 slices, level 2 and slice 3 sit at 2 * 6
            // + 3 = 15.
            m_levelSliceRenderTargets.PushBack(AdoptView<RenderTarget>(one, levelDesc));
            one->Release();
        }
    }
    return true;
}

// Three formats take part: format for the texture's storage, dsvFormat for the depth views and
// srvFormat for the shader views.
bool TextureArray::CreateDepth(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t, Format format,
                               Format dsvFormat, Format srvFormat, bool cube, uint32_t sampleCount)
{
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = sampleCount;
    desc.SampleDesc.Quality = 0;
    desc.Usage = Gpu::USAGE_DEFAULT;
    // Without the shader bind flag, CreateShaderResourceView returns early with success and no
    // view is made.
    desc.BindFlags = Gpu::BIND_DEPTH_STENCIL | (srvFormat != 0 ? uint32_t(Gpu::BIND_SHADER_RESOURCE) : 0u);
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = cube ? uint32_t(Gpu::RESOURCE_MISC_TEXTURECUBE) : 0u;
    if (!CreateFromDesc(desc, nullptr, 0, srvFormat)) return false;

    Gpu::Device* device = GpuDevice();
    Gpu::DepthStencilViewDesc viewDesc;
    viewDesc.Format = dsvFormat;
    // The view dimension has to match the texture's sample count, so multisampled arrays need the
    // multisample kind, here and in the per-slice views that reuse viewDesc.
    viewDesc.ViewDimension =
        m_desc.SampleDesc.Count == 1 ? Gpu::DSV_DIMENSION_TEXTURE2DARRAY : Gpu::DSV_DIMENSION_TEXTURE2DMSARRAY;
    viewDesc.Flags = 0;
    viewDesc.MipSlice = 0;
    viewDesc.FirstArraySlice = 0;
    viewDesc.ArraySize = m_desc.ArraySize;
    if (Gpu::FAILED(device->CreateDepthStencilView(m_texture, &viewDesc, &m_depthStencilView))) {
        m_depthStencilView = nullptr;
        return false;
    }
    m_depthStencilView->GetDesc(&m_depthStencilViewDesc);
    m_depthStencil = AdoptView<DepthStencil>(m_depthStencilView, desc);
    for (uint32_t slice = 0; slice < m_desc.ArraySize; ++slice) {
        viewDesc.FirstArraySlice = slice;
        viewDesc.ArraySize = 1;
        Gpu::DepthStencilView* view = nullptr;
        if (Gpu::FAILED(device->CreateDepthStencilView(m_texture, &viewDesc, &view))) return false;
        m_sliceDepthStencils.PushBack(AdoptView<DepthStencil>(view, desc));
        view->Release();
    }
    return true;
}

bool TextureArray::CreateSolidCube(uint32_t, uint32_t, uint32_t, uint32_t, Format, uint32_t,
                                   const void* initialData, uint32_t, Format viewFormat, uint32_t)
{
    Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 6;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    // An immutable texture must receive its contents at creation, so it is chosen only when data
    // is given.
    desc.Usage = initialData ? Gpu::USAGE_IMMUTABLE : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = Gpu::RESOURCE_MISC_TEXTURECUBE;
    // The row pitch of 4 is one texel of four 8-bit channels. All six faces are filled from the
    // same pointer.
    return CreateFromDesc(desc, initialData, 4, viewFormat);
}

// The common path of all creations. Its result tells whether the texture exists; a refused shader
// view does not change it and shows as a null GetShaderResourceView.
bool TextureArray::CreateFromDesc(const Texture2DDesc& desc, const void* initialData, uint32_t rowPitch,
                                  Format viewFormat)
{
    if (TextureSupport::RefuseSecondCreation(m_texture, kSource)) return false;
    if (desc.ArraySize == 0) TESS_LOG(2, kSource, "desc.ArraySize > 0");
    if (!TextureSupport::CreateTexture(GpuDevice(), m_texture, desc, initialData, rowPitch, rowPitch * desc.Height,
                                       desc.ArraySize, kSource))
        return false;
    TESS_LOG(0, kSource, "") << "Texture.Create " << desc.Width << "x" << desc.Height << ", fmt: "
                             << unsigned(desc.Format);
    // This must precede the view creation, which reads m_desc. A request for 0 levels comes back
    // as the real length of the full chain, and the level loops depend on that number.
    m_texture->GetDesc(&m_desc);
    CreateShaderResourceView(viewFormat);
    return true;
}

// Cube views need a single-sampled texture with the cube flag; anything else is described as a
// plain or multisampled 2D array.
void TextureArray::DescribeWholeView(Gpu::ShaderResourceViewDesc& desc) const
{
    const bool cube = (m_desc.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) != 0;
    const bool single = m_desc.SampleDesc.Count == 1;
    desc.MostDetailedMip = 0;
    desc.MipLevels = m_desc.MipLevels;
    desc.FirstArraySlice = 0;
    desc.ArraySize = m_desc.ArraySize;
    if (cube && single && m_desc.ArraySize >= 12) {
        desc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURECUBEARRAY;
        // Cube arrays are counted in cubes, not faces: 12 slices become 2, and 18 become 3.
        desc.ArraySize = m_desc.ArraySize / 6;
    } else if (cube && single) {
        desc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURECUBE;
    } else {
        desc.ViewDimension = single ? Gpu::SRV_DIMENSION_TEXTURE2DARRAY : Gpu::SRV_DIMENSION_TEXTURE2DMSARRAY;
    }
}

// Makes the whole view once, then the two views of each level. A view format of 0 falls back to
// the texture's own format.
bool TextureArray::CreateShaderResourceView(Format viewFormat)
{
    if (!m_texture) return false;
    if (m_textureView) {
        TESS_LOG(2, kSource, "m_textureView == 0") << "texture view already created";
        return false;
    }
    if (!(m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE)) return true;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat != 0 ? viewFormat : m_desc.Format;
    DescribeWholeView(viewDesc);
    // Stored before the device is asked, so the description is kept even when the view is refused.
    m_shaderResourceViewDesc = viewDesc;
    Gpu::Device* device = GpuDevice();
    if (!device || Gpu::FAILED(device->CreateShaderResourceView(m_texture, &viewDesc, &m_textureView))) {
        m_textureView = nullptr;
        return false;
    }
    for (uint32_t level = 0; level < m_desc.MipLevels; ++level) CreateLevelShaderViews(level, viewFormat);
    return true;
}

// Views are appended, not placed by level, so the list index equals the level only when calls come
// once per level in ascending order, as the loop in CreateShaderResourceView makes them.
bool TextureArray::CreateLevelShaderViews(uint32_t level, Format viewFormat)
{
    if (!m_texture) return false;
    if (!(m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE)) return true;
    Gpu::Device* device = GpuDevice();
    if (!device) return false;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat != 0 ? viewFormat : m_desc.Format;
    DescribeWholeView(viewDesc);
    // The whole view's kind and slice range are kept and the mip range is narrowed to this level,
    // so a cube stays a cube.
    viewDesc.MostDetailedMip = level;
    viewDesc.MipLevels = 1;
    Gpu::ShaderResourceView* view = nullptr;
    if (Gpu::SUCCEEDED(device->CreateShaderResourceView(m_texture, &viewDesc, &view)) && view)
        m_levelShaderViews.PushBack(view);

    // The second view shows the same level as plain slices, which lets a shader address cube faces
    // by index.
    viewDesc.ViewDimension =
        m_desc.SampleDesc.Count == 1 ? Gpu::SRV_DIMENSION_TEXTURE2DARRAY : Gpu::SRV_DIMENSION_TEXTURE2DMSARRAY;
    viewDesc.FirstArraySlice = 0;
    // Restores the count in slices, since DescribeWholeView may have left it in cubes: for 12
    // slices it goes from 2 back to 12.
    viewDesc.ArraySize = m_desc.ArraySize;
    // The list now owns the first view. Clearing the local keeps the null check below from passing
    // on that old pointer.
    view = nullptr;
    if (Gpu::FAILED(device->CreateShaderResourceView(m_texture, &viewDesc, &view)) || !view) return false;
    // The list takes over the reference from the device, so there is no Release here; ReleaseAll
    // in the destructor gives it back.
    m_levelArrayShaderViews.PushBack(view);
    return true;
}

// Writes the same integer to all four components across the view, which covers level 0 of every
// slice. Returns false without a context or an unordered access view.
bool TextureArray::ClearUnorderedAccessView(uint32_t value)
{
    Gpu::Context* context = GpuContext();
    if (!m_unorderedAccessView || !context) return false;
    const uint32_t values[4] = {value, value, value, value};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
    return true;
}

} // namespace Tessarine::D3D11
