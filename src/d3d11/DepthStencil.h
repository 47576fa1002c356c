#pragma once
// A depth target that later passes can read: its texture is typeless, so
// the same memory carries a depth-stencil view, a read-only-depth view
// (bound while shaders read the same depth) and a shader-resource view.
// The depth format asked for is kept in the view description; that is the
// format the render-target cache matches on.
//
// Created in a second step after construction (a second Create is refused
// with a record). Follows the render device from construction to
// destruction but keeps its objects through device loss and reset.
// Reference-counted; main thread only.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::Platform::Gpu {
class DepthStencilView;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {

class Texture;

class DepthStencil : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    using Format = Platform::Gpu::Format;

    DepthStencil();
    ~DepthStencil() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // D24_UNORM_S8_UINT is stored as R24G8_TYPELESS and read as
    // R24_UNORM_X8_TYPELESS; any other format (D32_FLOAT as a rule) as
    // R32_TYPELESS, read as R32_FLOAT.
    bool Create(uint32_t width, uint32_t height, Format depthFormat, uint32_t sampleCount);
    // Adopts the view of a depth texture array's slices (adds a reference);
    // makes no texture and no read-only view.
    bool Create(Platform::Gpu::DepthStencilView* view, const Platform::Gpu::Texture2DDesc& desc);

    // Depth to the value, stencil to 0.
    void Clear(float depth);

    Texture* GetTexture() const { return m_texture; }
    Platform::Gpu::DepthStencilView* GetView() const { return m_view; }
    Platform::Gpu::DepthStencilView* GetReadOnlyView() const { return m_readOnlyView; }
    const Platform::Gpu::Texture2DDesc& GetDesc() const { return m_desc; }
    const Platform::Gpu::DepthStencilViewDesc& GetViewDesc() const { return m_viewDesc; }
    uint32_t GetWidth() const { return m_desc.Width; }
    uint32_t GetHeight() const { return m_desc.Height; }
    // The depth format asked for.
    Format GetFormat() const { return m_viewDesc.Format; }
    uint32_t GetSampleCount() const { return m_desc.SampleDesc.Count; }

private:
    Texture* m_texture = nullptr;
    Platform::Gpu::DepthStencilView* m_view = nullptr;
    Platform::Gpu::DepthStencilView* m_readOnlyView = nullptr;
    Platform::Gpu::Texture2DDesc m_desc;
    Platform::Gpu::DepthStencilViewDesc m_viewDesc;
};

} // namespace Tessarine::D3D11
