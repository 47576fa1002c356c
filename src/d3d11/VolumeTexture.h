#pragma once
// A three-dimensional GPU texture for volumetric data: meshing volumes,
// colour look-up volumes and the volumes borrowed from the render-target
// cache. Same lifecycle as Texture (create once, reference counted, never a
// device listener); the destructor reports a device texture that is still
// referenced elsewhere. Successful creations are logged.

#include "core/renderer/BaseTexture.h"
#include "core/system/DynamicArray.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class RenderTargetView;
class ShaderResourceView;
class Texture3D;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class RenderTarget;

class VolumeTexture : public Core::BaseTexture {
public:
    using Format = Platform::Gpu::Format;
    using Texture3DDesc = Platform::Gpu::Texture3DDesc;

    VolumeTexture();
    ~VolumeTexture() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}
    int32_t GetDimensionKind() override { return kDimensionVolume; }

    // DEFAULT usage when both initial data and a row pitch are given, else
    // DYNAMIC with CPU write; unordered access forces DEFAULT and adds a UAV
    // of the whole volume and one per level. The sixth value is not read.
    bool Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, Format format,
                uint32_t unused, const void* initialData, uint32_t rowPitch, Format viewFormat,
                bool unorderedAccess);
    // A volume that is drawn into: a render target over the whole volume and,
    // with more than one level, one per level.
    bool CreateWithRenderTargets(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, Format format,
                                 Format viewFormat);
    // Initial data, when given, fills the top level (slice pitch = row pitch
    // x height).
    bool CreateFromDesc(const Texture3DDesc& desc, const void* initialData, uint32_t rowPitch, Format viewFormat);

    bool CreateShaderResourceView(Format viewFormat);
    bool CreateLevelShaderView(uint32_t level, Format viewFormat);

    // With a UAV: cleared to the value; else, with a render target: cleared
    // to the value read as a packed 0xAARRGGBB colour.
    void ClearUnorderedAccessView(uint32_t value);
    void ClearUnorderedAccessViewFloat(float value);

    // ---- accessors (null for indices out of range)
    Platform::Gpu::Texture3D* GetTexture() const { return m_texture; }
    Platform::Gpu::ShaderResourceView* GetShaderResourceView() const { return m_textureView; }
    Platform::Gpu::RenderTargetView* GetRenderTargetView() const { return m_renderTargetView; }
    Platform::Gpu::UnorderedAccessView* GetUnorderedAccessView() const { return m_unorderedAccessView; }
    const Texture3DDesc& GetDesc() const { return m_desc; }
    const Platform::Gpu::RenderTargetViewDesc& GetRenderTargetViewDesc() const { return m_renderTargetViewDesc; }
    RenderTarget* GetRenderTarget() const { return m_renderTarget; }
    uint32_t GetLevelShaderViewCount() const { return uint32_t(m_levelShaderViews.GetCount()); }
    Platform::Gpu::ShaderResourceView* GetLevelShaderView(uint32_t level) const;
    uint32_t GetLevelUnorderedAccessViewCount() const { return uint32_t(m_levelUnorderedAccessViews.GetCount()); }
    Platform::Gpu::UnorderedAccessView* GetLevelUnorderedAccessView(uint32_t level) const;
    uint32_t GetLevelRenderTargetCount() const { return uint32_t(m_levelRenderTargetViews.GetCount()); }
    RenderTarget* GetLevelRenderTarget(uint32_t level) const;

private:
    Platform::Gpu::Texture3D* m_texture = nullptr;
    Platform::Gpu::ShaderResourceView* m_textureView = nullptr;
    Platform::Gpu::RenderTargetView* m_renderTargetView = nullptr;
    Platform::Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    Texture3DDesc m_desc;
    Platform::Gpu::RenderTargetViewDesc m_renderTargetViewDesc;
    RenderTarget* m_renderTarget = nullptr;
    DynamicArray<Platform::Gpu::ShaderResourceView*> m_levelShaderViews;
    DynamicArray<Platform::Gpu::UnorderedAccessView*> m_levelUnorderedAccessViews;
    DynamicArray<RenderTarget*> m_levelRenderTargetViews;
};

} // namespace Tessarine::D3D11
