#pragma once
// The engine's two-dimensional GPU texture: one device 2D texture with its
// shader-resource view (all levels), a multisample view, an unordered-access
// view of level 0 and one view per mip level. Textures are made from
// parameters, from a full description, as readable staging copies, around an
// existing device texture, from an image file in memory or from a file found
// through the file stream (search folders, or the project archive while one
// is current).
//
// Lifecycle shared by the resource classes of this library: construction
// makes no device call and holds one reference; a create operation makes the
// device objects and refuses a second creation with a record; the last
// Release destroys the object. Textures never register as device listeners
// and keep their device objects through device loss and reset.
//
// Main thread only; the device and its immediate context come from the
// render device.

#include "core/renderer/BaseTexture.h"
#include "core/system/DynamicArray.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class MemStream;
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::Platform::Gpu {
class ShaderResourceView;
class Texture2D;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class GenerateMipMaps;
class RenderTarget;

class Texture : public Core::BaseTexture {
public:
    using Format = Platform::Gpu::Format;
    using Texture2DDesc = Platform::Gpu::Texture2DDesc;

    Texture();
    ~Texture() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}
    int32_t GetDimensionKind() override { return kDimension2D; }

    // ---- creation (each refuses a texture that already exists)
    // Dynamic: DYNAMIC usage with CPU write access, unless unordered access
    // is asked for, which forces DEFAULT usage. The UAV takes uavFormat, or
    // the view format when that is 0 (0 everywhere: the texture's format).
    bool Create(uint32_t width, uint32_t height, uint32_t mipLevels, Format format, bool dynamic,
                const void* initialData, uint32_t rowPitch, Format viewFormat, bool unorderedAccess,
                Format uavFormat);
    // One level, STAGING usage with CPU read and write; no views.
    bool CreateStaging(uint32_t width, uint32_t height, Format format);
    // Initial data, when given, fills subresource 0 with the row pitch.
    bool CreateFromDesc(const Texture2DDesc& desc, const void* initialData, uint32_t rowPitch, Format viewFormat);
    // A render-target texture with one RenderTarget per mip level.
    bool CreateWithMipRenderTargets(uint32_t width, uint32_t height, uint32_t mipLevels, Format format,
                                    Format viewFormat);
    // Adopts the texture, taking over the caller's reference; makes no view.
    bool CreateFromResource(Platform::Gpu::Texture2D* texture);
    // The top level of an image file held in memory.
    bool CreateFromFileInMemory(const void* data, uint32_t size);
    // An image file opened through the file stream; the name becomes the path.
    bool LoadFromFile(const std::string& path);

    // Drops every view and the texture and adopts the given texture and view
    // (either may be null), taking over the caller's references. Always true.
    bool ReplaceResource(Platform::Gpu::Texture2D* texture, Platform::Gpu::ShaderResourceView* view);

    // ---- views (format 0: the texture's own format)
    bool CreateShaderResourceView(Format viewFormat);
    bool CreateLevelShaderView(uint32_t level, Format viewFormat);
    bool CreateUnorderedAccessView(Format uavFormat);
    bool ClearUnorderedAccessView(uint32_t value);
    bool ClearUnorderedAccessViewFloat(float r, float g, float b, float a);

    // ---- CPU access
    // Maps for writing (WRITE_DISCARD for dynamic textures).
    bool Lock(uint32_t subresource, void** data, uint32_t* rowPitch);
    // Maps for reading; without waiting, false (and no record) while the GPU
    // is not done: poll again later.
    bool LockRead(uint32_t subresource, void** data, uint32_t* rowPitch, bool wait);
    bool Unlock(uint32_t subresource);

    // Gives a single-level texture a mip chain of at most maxLevels levels,
    // box-filtered on the GPU (GenerateMipMaps).
    void GenerateMips(uint32_t maxLevels);
    // Loads the source's levels into this texture, scaled and converted.
    bool LoadFromTexture(Texture* source);

    // ---- accessors
    Platform::Gpu::Texture2D* GetTexture() const { return m_texture; }
    Platform::Gpu::ShaderResourceView* GetShaderResourceView() const { return m_textureView; }
    Platform::Gpu::ShaderResourceView* GetMultisampleView() const { return m_multisampleView; }
    Platform::Gpu::UnorderedAccessView* GetUnorderedAccessView() const { return m_unorderedAccessView; }
    const Texture2DDesc& GetDesc() const { return m_desc; }
    uint32_t GetWidth() const { return m_desc.Width; }
    uint32_t GetHeight() const { return m_desc.Height; }
    Format GetFormat() const { return m_desc.Format; }
    Format GetViewFormat() const { return m_viewFormat; }
    Format GetUAVFormat() const { return m_uavFormat; }
    uint32_t GetLevelShaderViewCount() const { return uint32_t(m_levelShaderViews.GetCount()); }
    // Null for an index out of range.
    Platform::Gpu::ShaderResourceView* GetLevelShaderView(uint32_t level) const;
    uint32_t GetLevelRenderTargetCount() const { return uint32_t(m_levelRenderTargetViews.GetCount()); }
    RenderTarget* GetLevelRenderTarget(uint32_t level) const;

private:
    // Reads the description back from m_texture.
    void ReadDesc();
    // Releases and empties the level views and level render targets.
    void ReleaseLevels();
    // The ".png" and ".exr" branches of LoadFromFile.
    bool CreateFromPng(Core::Stream& stream);
    bool CreateFromExr(Core::MemStream& stream);

    Platform::Gpu::Texture2D* m_texture = nullptr;
    Platform::Gpu::ShaderResourceView* m_textureView = nullptr;
    Platform::Gpu::ShaderResourceView* m_multisampleView = nullptr;
    Platform::Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Texture2DDesc m_desc;
    Format m_viewFormat = Platform::Gpu::FORMAT_UNKNOWN;
    Format m_uavFormat = Platform::Gpu::FORMAT_UNKNOWN;
    DynamicArray<Platform::Gpu::ShaderResourceView*> m_levelShaderViews;
    DynamicArray<RenderTarget*> m_levelRenderTargetViews;
    GenerateMipMaps* m_generateMipMaps = nullptr; // made by the first GenerateMips
};

} // namespace Tessarine::D3D11
