#pragma once
// A 2D texture of several slices: colour arrays written by shaders, cube
// maps (six slices per cube, cube arrays from twelve slices) and depth arrays.
// Colour arrays get render targets over all slices, per slice and per level;
// depth arrays get depth stencils over all slices and per slice; arrays with
// unordered access get one UAV and no targets. Same lifecycle as Texture
// (create once, reference counted, never a device listener); the destructor
// reports a device texture that is still referenced elsewhere. Successful
// creations are logged.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/DynamicArray.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class DepthStencilView;
class RenderTargetView;
class ShaderResourceView;
class Texture2D;
class UnorderedAccessView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class DepthStencil;
class RenderTarget;

class TextureArray : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    using Format = Platform::Gpu::Format;
    using Texture2DDesc = Platform::Gpu::Texture2DDesc;

    TextureArray();
    ~TextureArray() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    void OnEndFrame() override {}

    // Extra misc and bind flags are added to the description's own.
    bool Create(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t mipLevels, Format format,
                Format viewFormat, bool cube, bool unorderedAccess, uint32_t miscFlags, uint32_t bindFlags);
    // A depth array of one level; shader-readable when srvFormat is not 0.
    // The fourth value is not read.
    bool CreateDepth(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t unused, Format format,
                     Format dsvFormat, Format srvFormat, bool cube, uint32_t sampleCount);
    // A 1x1 R8G8B8A8_UNORM cube whose six faces hold the same four bytes.
    // Only the seventh (initial data) and ninth (view format) values are read.
    bool CreateSolidCube(uint32_t, uint32_t, uint32_t, uint32_t, Format, uint32_t, const void* initialData,
                         uint32_t, Format viewFormat, uint32_t);
    // Initial data, when given, fills the top level of every slice.
    bool CreateFromDesc(const Texture2DDesc& desc, const void* initialData, uint32_t rowPitch, Format viewFormat);

    bool CreateShaderResourceView(Format viewFormat);
    // The views of one level: one of the whole view's kind, one 2D array.
    bool CreateLevelShaderViews(uint32_t level, Format viewFormat);
    bool ClearUnorderedAccessView(uint32_t value);

    // ---- accessors (null for indices out of range)
    Platform::Gpu::Texture2D* GetTexture() const { return m_texture; }
    Platform::Gpu::ShaderResourceView* GetShaderResourceView() const { return m_textureView; }
    Platform::Gpu::RenderTargetView* GetRenderTargetView() const { return m_renderTargetView; }
    Platform::Gpu::DepthStencilView* GetDepthStencilView() const { return m_depthStencilView; }
    Platform::Gpu::UnorderedAccessView* GetUnorderedAccessView() const { return m_unorderedAccessView; }
    const Texture2DDesc& GetDesc() const { return m_desc; }
    // As requested: its format is the array's view format.
    const Platform::Gpu::ShaderResourceViewDesc& GetShaderResourceViewDesc() const { return m_shaderResourceViewDesc; }
    const Platform::Gpu::RenderTargetViewDesc& GetRenderTargetViewDesc() const { return m_renderTargetViewDesc; }
    const Platform::Gpu::DepthStencilViewDesc& GetDepthStencilViewDesc() const { return m_depthStencilViewDesc; }
    RenderTarget* GetRenderTarget() const { return m_renderTarget; }
    DepthStencil* GetDepthStencil() const { return m_depthStencil; }
    uint32_t GetSliceRenderTargetCount() const { return uint32_t(m_sliceRenderTargets.GetCount()); }
    RenderTarget* GetSliceRenderTarget(uint32_t slice) const;
    uint32_t GetSliceDepthStencilCount() const { return uint32_t(m_sliceDepthStencils.GetCount()); }
    DepthStencil* GetSliceDepthStencil(uint32_t slice) const;
    uint32_t GetLevelShaderViewCount() const { return uint32_t(m_levelShaderViews.GetCount()); }
    Platform::Gpu::ShaderResourceView* GetLevelShaderView(uint32_t level) const;
    uint32_t GetLevelArrayShaderViewCount() const { return uint32_t(m_levelArrayShaderViews.GetCount()); }
    Platform::Gpu::ShaderResourceView* GetLevelArrayShaderView(uint32_t level) const;
    uint32_t GetLevelRenderTargetCount() const { return uint32_t(m_levelRenderTargetViews.GetCount()); }
    RenderTarget* GetLevelRenderTarget(uint32_t level) const;
    // One slice of one level (arrays of more than one level).
    RenderTarget* GetLevelSliceRenderTarget(uint32_t level, uint32_t slice) const;

private:
    // The whole view's kind and its range members for this texture.
    void DescribeWholeView(Platform::Gpu::ShaderResourceViewDesc& desc) const;

    Platform::Gpu::Texture2D* m_texture = nullptr;
    Platform::Gpu::ShaderResourceView* m_textureView = nullptr;
    Platform::Gpu::RenderTargetView* m_renderTargetView = nullptr;
    Platform::Gpu::DepthStencilView* m_depthStencilView = nullptr;
    Platform::Gpu::UnorderedAccessView* m_unorderedAccessView = nullptr;
    DynamicArray<RenderTarget*> m_sliceRenderTargets;
    DynamicArray<DepthStencil*> m_sliceDepthStencils;
    Texture2DDesc m_desc;
    Platform::Gpu::ShaderResourceViewDesc m_shaderResourceViewDesc;
    Platform::Gpu::RenderTargetViewDesc m_renderTargetViewDesc;
    Platform::Gpu::DepthStencilViewDesc m_depthStencilViewDesc;
    RenderTarget* m_renderTarget = nullptr;
    DepthStencil* m_depthStencil = nullptr;
    DynamicArray<Platform::Gpu::ShaderResourceView*> m_levelShaderViews;
    DynamicArray<Platform::Gpu::ShaderResourceView*> m_levelArrayShaderViews;
    DynamicArray<RenderTarget*> m_levelRenderTargetViews;
    DynamicArray<RenderTarget*> m_levelSliceRenderTargets; // level x slices + slice
};

} // namespace Tessarine::D3D11
