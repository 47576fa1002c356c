#pragma once
// Internal helpers of the texture classes (Texture, VolumeTexture,
// TextureArray): the device and immediate context of the render device, the
// initial-data table handed to the device, and the release of views and
// targets.

#include "core/system/DynamicArray.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Tessarine::D3D11::TextureSupport {

// The render device's device and immediate context; null without a device.
inline Platform::Gpu::Device* GpuDevice()
{
    RenderDevice* device = RenderDevice::GetInstance();
    return device ? device->GetDevice() : nullptr;
}

inline Platform::Gpu::Context* GpuContext()
{
    RenderDevice* device = RenderDevice::GetInstance();
    return device ? device->GetContext() : nullptr;
}

// The level count a description asks for once 0 (a full chain) is resolved.
inline uint32_t ResolvedLevels(uint32_t mipLevels, uint32_t width, uint32_t height, uint32_t depth = 1)
{
    uint32_t full = 1;
    for (uint32_t size = width | height | depth; size > 1; size >>= 1) ++full;
    return mipLevels == 0 || mipLevels > full ? full : mipLevels;
}

// The format an unordered-access view of a texture in `format` writes
// through, for every texture kind: typeless formats through an unsigned
// integer format of the same texel size (a typeless view cannot be made),
// BC1 blocks as one 64-bit integer texel each, every other format as it is.
inline Platform::Gpu::Format UnorderedAccessFormat(Platform::Gpu::Format format)
{
    namespace Gpu = Platform::Gpu;
    switch (format) {
    case Gpu::FORMAT_R10G10B10A2_TYPELESS:
    case Gpu::FORMAT_R8G8B8A8_TYPELESS:
    case Gpu::FORMAT_R16G16_TYPELESS:
    case Gpu::FORMAT_R32_TYPELESS: return Gpu::FORMAT_R32_UINT;
    case Gpu::FORMAT_R16_TYPELESS: return Gpu::FORMAT_R16_UINT;
    case Gpu::FORMAT_R16G16B16A16_TYPELESS:
    case Gpu::FORMAT_BC1_UNORM: return Gpu::FORMAT_R32G32_UINT;
    default: return format;
    }
}

// One entry per subresource (levels of each slice), so that the device
// never reads past the table: the top level of every slice gets the same
// bytes, every other level none.
inline std::vector<Platform::Gpu::SubresourceData> TopLevelData(const void* data, uint32_t rowPitch,
                                                                uint32_t slicePitch, uint32_t levels,
                                                                uint32_t slices)
{
    std::vector<Platform::Gpu::SubresourceData> table(size_t(levels) * slices);
    for (uint32_t slice = 0; slice < slices; ++slice) {
        Platform::Gpu::SubresourceData& top = table[size_t(slice) * levels];
        top.pSysMem = data;
        top.SysMemPitch = rowPitch;
        top.SysMemSlicePitch = slicePitch;
    }
    return table;
}

// Refuses a second creation of a texture object, as every kind words it.
template <class GpuTexture>
bool RefuseSecondCreation(const GpuTexture* texture, const char* source)
{
    if (!texture) return false;
    TESS_LOG(2, source, "m_texture == 0") << "texture already created";
    return true;
}

inline uint32_t DepthOf(const Platform::Gpu::Texture2DDesc&) { return 1; }
inline uint32_t DepthOf(const Platform::Gpu::Texture3DDesc& desc) { return desc.Depth; }

// The device texture behind every texture kind (2D, array, volume): made
// from the description on the given device, with `initialData` as the top
// level of each of `slices` slices (none when null or 0). A device that is
// missing or refuses writes the kind's "unable to create texture" record and
// leaves `texture` null.
template <class GpuTexture, class Desc>
bool CreateTexture(Platform::Gpu::Device* device, GpuTexture*& texture, const Desc& desc, const void* initialData,
                   uint32_t rowPitch, uint32_t slicePitch, uint32_t slices, const char* source)
{
    std::vector<Platform::Gpu::SubresourceData> data;
    if (initialData && slices != 0)
        data = TopLevelData(initialData, rowPitch, slicePitch,
                            ResolvedLevels(desc.MipLevels, desc.Width, desc.Height, DepthOf(desc)), slices);
    const Platform::Gpu::SubresourceData* table = data.empty() ? nullptr : data.data();
    Platform::Gpu::HRESULT result = Platform::Gpu::E_FAIL;
    if (device) {
        if constexpr (std::is_same_v<Desc, Platform::Gpu::Texture3DDesc>)
            result = device->CreateTexture3D(&desc, table, &texture);
        else
            result = device->CreateTexture2D(&desc, table, &texture);
    }
    if (Platform::Gpu::FAILED(result)) {
        texture = nullptr;
        TESS_LOG(2, source, "false") << "unable to create texture " << desc.Width << "x" << desc.Height
                                     << ", fmt: " << unsigned(desc.Format);
        return false;
    }
    return true;
}

// The shader view of one mip level into its slot of a level-view list, with
// the refusals the texture classes share (logged under their own source).
template <class TextureType, class Desc>
bool CreateLevelShaderViewIn(DynamicArray<Platform::Gpu::ShaderResourceView*>& views, TextureType* texture,
                             const Desc& desc, uint32_t dimension, uint32_t level, uint32_t viewFormat,
                             const char* source)
{
    if (!texture) return false;
    if (!(desc.BindFlags & Platform::Gpu::BIND_SHADER_RESOURCE)) return true;
    if (level >= desc.MipLevels) {
        TESS_LOG(1, source, "") << "Invalid mip level for shader view.";
        return false;
    }
    if (level >= uint32_t(views.GetCount())) {
        TESS_LOG(2, source, "level < m_levelShaderViews.size()");
        return false;
    }
    Platform::Gpu::ShaderResourceView*& slot = views[int32_t(level)];
    if (slot) {
        TESS_LOG(2, source, "m_levelShaderViews[level] == 0") << "texture view already created";
        return false;
    }
    Platform::Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat != 0 ? decltype(viewDesc.Format)(viewFormat) : desc.Format;
    viewDesc.ViewDimension = decltype(viewDesc.ViewDimension)(dimension);
    viewDesc.MostDetailedMip = level;
    viewDesc.MipLevels = 1;
    Platform::Gpu::ShaderResourceView* view = nullptr;
    Platform::Gpu::Device* device = GpuDevice();
    if (!device || Platform::Gpu::FAILED(device->CreateShaderResourceView(texture, &viewDesc, &view)) || !view)
        return false;
    slot = view;
    return true;
}

template <class T>
void ReleaseAndClear(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Releases every entry and empties the list (keeping its block).
template <class T>
void ReleaseAll(DynamicArray<T*>& list)
{
    for (T*& entry : list) ReleaseAndClear(entry);
    list.SetCount(0);
}

// The entry, or null for an index out of range.
template <class T>
T* Entry(const DynamicArray<T*>& list, uint32_t index)
{
    return index < uint32_t(list.GetCount()) ? list[int32_t(index)] : nullptr;
}

// A new render target or depth stencil over one of a resource's own views
// (it adds its own reference to the view). Such targets do not follow the
// device themselves.
template <class Target, class View, class Desc>
Target* AdoptView(View* view, const Desc& desc)
{
    auto* target = new Target();
    if (RenderDevice* device = RenderDevice::GetInstance()) device->RemoveListener(target);
    target->Create(view, desc);
    return target;
}

} // namespace Tessarine::D3D11::TextureSupport
